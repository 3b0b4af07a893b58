// The committed sample models are what the project's generator writes.
#include "ArrangementSets.h"
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>
#include <platform/Process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace clitest;

namespace fs = std::filesystem;

// Trigonometry may differ in the last bits between C libraries.
constexpr double kCoordinateTolerance = 1e-5;

// Runs the sample generator into folder: empty when it exits 0, else what went wrong.
std::string Generate(const fs::path& folder) {
    std::string why;
    const int status = platform::RunProgram({ZEMR_SAMPLES_GENERATOR, folder.string()}, {}, why);
    if (status < 0) {
        return why;
    }
    return status == 0 ? "" : "the generator exited with status " + std::to_string(status);
}

TEST(CliSamples, CommittedSamplesMatchAFreshRunOfTheGenerator) {
    Sandbox sandbox;
    const fs::path fresh = sandbox.Root() / "samples";
    ASSERT_EQ(Generate(fresh), "");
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

// A sample written again replaces its file: a second name of that file (a hard
// link) keeps what it held.
TEST(CliSamples, RegeneratedSampleReplacesItsFileAndLeavesAnotherLinkToIt) {
    Sandbox sandbox;
    const fs::path fresh = sandbox.Root() / "samples";
    ASSERT_EQ(Generate(fresh), "");
    const auto committed = SampleModels();
    ASSERT_FALSE(committed.empty());
    const fs::path sample = fresh / fs::path(committed.front()).filename();
    const std::string made = ReadFile(sample);
    const fs::path other = sandbox.WriteFile("other.stl", "someone else's file");
    fs::remove(sample);
    std::error_code error;
    fs::create_hard_link(other, sample, error);
    if (error) {
        GTEST_SKIP() << "no hard links here: " << error.message();
    }

    ASSERT_EQ(Generate(fresh), "");
    EXPECT_EQ(ReadFile(other), "someone else's file");
    EXPECT_EQ(ReadFile(sample), made);
}

// The bounds of each model that zemr reports; their XY box areas summed, and the XY box of
// those on the platform.
struct Reported {
    double ownArea = 0.0;
    double pileArea = 0.0;
    std::size_t onPlatform = 0;
};

Reported Report(const Json& json) {
    Reported r;
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const Json& model : json.at("models")) {
        const Json& min = model.at("min");
        const Json& max = model.at("max");
        r.ownArea += (max.at(0).get<double>() - min.at(0).get<double>()) *
                     (max.at(1).get<double>() - min.at(1).get<double>());
        if (model.at("in_platform").get<bool>()) {
            ++r.onPlatform;
            for (int axis = 0; axis < 2; ++axis) {
                lo[axis] = std::min(lo[axis], min.at(axis).get<double>());
                hi[axis] = std::max(hi[axis], max.at(axis).get<double>());
            }
        }
    }
    r.pileArea = (hi[0] - lo[0]) * (hi[1] - lo[1]);
    return r;
}

TEST(CliSamples, GeneratedSetsPackTighterThanRows) {
    Sandbox sandbox;
    const fs::path sets = sandbox.Root() / "sets";
    std::string why;
    ASSERT_EQ(platform::RunProgram({ZEMR_SAMPLES_GENERATOR, "--sets", sets.string()}, {}, why), 0)
        << why;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(sets)) {
        folders.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    ASSERT_GE(folders.size(), 5u);
    for (const fs::path& folder : folders) {
        SCOPED_TRACE(folder.filename().string());
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        std::vector<ZEMRGePrint> meshes(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(files[i], meshes[i]), 1);
        }
        std::vector<std::string> args = {"plate"};
        args.insert(args.end(), files.begin(), files.end());
        args.insert(args.end(), {"-o", (sandbox.Root() / "m.stl").string(), "--json"});
        Json loaded, arranged;
        const RunResult asLoaded = sandbox.Run(args);
        ASSERT_TRUE(ParseJson(asLoaded.out, loaded)) << asLoaded.err;
        args.emplace_back("--arrange");
        const RunResult packed = sandbox.Run(args);
        ASSERT_TRUE(ParseJson(packed.out, arranged)) << packed.err;

        // A platform of 200 x 200 less margins of 5, at the spacing of 5.
        const arrangement::RowPile rows = arrangement::ArrangeInRows(meshes, 190, 190, 5);
        ASSERT_EQ(rows.placed, files.size()) << "the rows hold the whole set";
        const double own = Report(loaded).ownArea;
        const Reported result = Report(arranged);
        EXPECT_EQ(result.onPlatform, files.size());
        const double ratio = own / result.pileArea;
        const double rowRatio = own / (rows.width * rows.depth);
        const bool alike = folder.filename() == "cubes";
        EXPECT_GE(ratio, (alike ? 1.0 : 1.1) * rowRatio) << "rows pack " << rowRatio;
        if (alike) {
            EXPECT_GE(ratio, 0.661);
        }
    }
}

// Help is printed, and no folder named after an option is made.
class CliSamplesHelp : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CliSamplesHelp, PrintsHelpAndCreatesNothing) {
    Sandbox sandbox;
    const fs::path work = sandbox.Root() / "work";
    fs::create_directories(work);
    std::vector<std::string> args = {ZEMR_SAMPLES_GENERATOR};
    for (const std::string& arg : GetParam()) {
        args.push_back(arg == "@out" ? (work / "out").string() : arg);
    }
    const std::string out = (sandbox.Root() / "help.txt").string();
    std::string why;

    const fs::path before = fs::current_path();
    fs::current_path(work);
    const int status =
        platform::RunProgram(args, {out, (sandbox.Root() / "err.txt").string()}, why);
    fs::current_path(before);

    EXPECT_EQ(status, 0) << why << ReadFile(sandbox.Root() / "err.txt");
    EXPECT_EQ(ReadFile(out).rfind("usage: zemr-samples", 0), 0u) << ReadFile(out);
    EXPECT_TRUE(fs::is_empty(work));
}

INSTANTIATE_TEST_SUITE_P(Forms, CliSamplesHelp,
                         testing::Values(std::vector<std::string>{"--help"},
                                         std::vector<std::string>{"-h"},
                                         std::vector<std::string>{"--help", "@out"},
                                         std::vector<std::string>{"--sets", "--help"}));

} // namespace
