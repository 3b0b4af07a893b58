// The committed sample models are what the project's generator writes.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>
#include <platform/Process.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace clitest;

namespace fs = std::filesystem;

// Trigonometry may differ in the last bits between C libraries.
constexpr double kCoordinateTolerance = 1e-5;

TEST(CliSamples, CommittedSamplesMatchAFreshRunOfTheGenerator) {
    Sandbox sandbox;
    const fs::path fresh = sandbox.Root() / "samples";
    std::string why;
    ASSERT_EQ(platform::RunProgram({ZEMR_SAMPLES_GENERATOR, fresh.string()}, {}, why), 0) << why;
    const auto committed = SampleModels();
    ASSERT_FALSE(committed.empty());
    std::size_t freshCount = 0;
    for (const auto& entry : fs::directory_iterator(fresh)) {
        freshCount += entry.path().extension() == ".stl" ? 1 : 0;
    }
    EXPECT_EQ(freshCount, committed.size());

    for (const std::string& path : committed) {
        const fs::path regenerated = fresh / fs::path(path).filename();
        SCOPED_TRACE(regenerated.filename().string());
        // Same form: an ASCII file starts with "solid", the binary ones do not.
        EXPECT_EQ(ReadFile(path).rfind("solid", 0) == 0,
                  ReadFile(regenerated).rfind("solid", 0) == 0);
        ZEMRGePrint old, made;
        ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, old), 1);
        ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(regenerated.string(), made), 1);
        const auto& a = old.GetGePrint();
        const auto& b = made.GetGePrint();
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            for (int v = 0; v < 3; ++v) {
                EXPECT_NEAR(a[i].vertex[v].x, b[i].vertex[v].x, kCoordinateTolerance);
                EXPECT_NEAR(a[i].vertex[v].y, b[i].vertex[v].y, kCoordinateTolerance);
                EXPECT_NEAR(a[i].vertex[v].z, b[i].vertex[v].z, kCoordinateTolerance);
            }
        }
    }
}

} // namespace
