/*
 * Checks that singleton accessors hand out a single instance even when their first calls come from
 * many threads at once. Each accessor is wrapped as a function returning an untyped address, so
 * one parameterized test serves unrelated classes. The threads meet at a latch, call the accessor
 * and store what they got; once all are joined, the main thread compares the addresses.
 */
#include <common/ZEMRMachine.h>
#include <common/ZEMRMachineControl.h>
#include <common/ZEMRMultiLanguageIni.h>
#include <common/ZEMRSkfParameterCmdLines.h>
#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBEntityReset.h>
#include <fileio/ZEMRFileIni.h>
#include <fileio/ZEMRPrintMode.h>
#include <modelop/ZEMRModelEdit.h>

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 16;

struct AccessorCase {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the list below capture nothing
    // and so convert to it.
    const void* (*instance)();
};

class FirstCallsFromManyThreads : public testing::TestWithParam<AccessorCase> {};

// Each case runs in a process of its own, so its calls are the first. Under
// ThreadSanitizer an unguarded creation shows as a race; anywhere it may give two
// instances.
TEST_P(FirstCallsFromManyThreads, ShareOneInstance) {
    // Holds the threads until the last one has arrived, so that their calls overlap closely. The
    // number must equal the threads started: with fewer arrivals the wait would never end.
    std::latch start(kThreads);
    // Sized before the threads start, with one slot for each, so the writes need no lock and none
    // of them moves the storage.
    std::vector<const void*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&start, &seen, t] {
            start.arrive_and_wait();
            seen[static_cast<std::size_t>(t)] = GetParam().instance();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_NE(seen[0], nullptr);
    for (const void* instance : seen) {
        EXPECT_EQ(instance, seen[0]);
    }
    EXPECT_EQ(GetParam().instance(), seen[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Accessors, FirstCallsFromManyThreads,
    testing::Values(
        AccessorCase{"ModelEdit",
                     []() -> const void* { return ZEMRModelEdit::GetModelEditObject(); }},
        AccessorCase{"PrintMode",
                     []() -> const void* { return ZEMRPrintMode::GetLoadModeObject(); }},
        AccessorCase{"FileIni", []() -> const void* { return ZEMRFileIni::GetFileIniObject(); }},
        AccessorCase{"SkfParameterCmdLines",
                     []() -> const void* { return ZEMRSkfParameterCmdLines::getInstance(); }},
        AccessorCase{"EntityDatabase",
                     []() -> const void* { return ZEMDBEntityDatabase::GetInterFace(); }},
        AccessorCase{"EntityReset",
                     []() -> const void* { return ZEMRDBEntityReset::getInstance(); }},
        AccessorCase{"Machine", []() -> const void* { return ZEMRMachine::GetMachine(); }},
        AccessorCase{"MachineControl",
                     []() -> const void* { return ZEMRMachineControl::GetMachineControl(); }},
        AccessorCase{"MultiLanguageIni",
                     []() -> const void* { return ZEMRMultiLanguageIni::GetFileIniObject(); }}),
    [](const testing::TestParamInfo<AccessorCase>& info) { return info.param.name; });

} // namespace
