// zemr slice: the slicer's argument vector, as printed and as started.
#include "CliTestSupport.h"
#include "WindowsCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace clitest;

namespace fs = std::filesystem;

// Where the library expects the slicer script below the program directory.
fs::path SlicerScript(const Sandbox& sandbox) {
    return sandbox.ProgramDir() / "skein_engines" / "skeinforge-50" / "skeinforge_application" /
           "skeinforge.py";
}

void InstallSlicerScript(const Sandbox& sandbox) {
    fs::create_directories(SlicerScript(sandbox).parent_path());
    sandbox.WriteFile(fs::relative(SlicerScript(sandbox), sandbox.Root()).string(), "# slicer\n");
}

bool Holds(const std::vector<std::string>& args, const std::string& arg) {
    return std::find(args.begin(), args.end(), arg) != args.end();
}

TEST(CliSlice, RunStartsTheInterpreterWithTheArgumentsPrintedByArgs) {
    Sandbox sandbox;
    InstallSlicerScript(sandbox);
    const std::string recorder = sandbox.InstallRecorder();
    const std::string model = (sandbox.Root() / "model with space.stl").string();
    const std::vector<std::string> common = {
        "slice",     SamplePath("cube.stl"), "-o", model, "--no-raft", "--layer-height", "0.3",
        "--profile", "My \"odd\" profile"};

    std::vector<std::string> printArgs = common;
    printArgs.emplace_back("--args");
    const RunResult printed = sandbox.Run(printArgs);
    std::vector<std::string> runArgs = common;
    runArgs.insert(runArgs.end(), {"--run", "--python", recorder});
    const RunResult ran = sandbox.Run(runArgs);

    ASSERT_EQ(printed.status, 0) << printed.err;
    ASSERT_EQ(ran.status, 0) << ran.err;
    const auto expected = SplitLines(printed.out);
    const auto recorded = SplitLines(ReadFile(recorder + ".args"));
    ASSERT_FALSE(expected.empty());
    // The interpreter sees every argument after its own name, unchanged.
    EXPECT_EQ(recorded, std::vector<std::string>(expected.begin() + 1, expected.end()));
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back(), model);
    EXPECT_EQ(recorded[1], SlicerScript(sandbox).string());
    EXPECT_TRUE(Holds(recorded, "raft.csv:Add Raft, Elevate Nozzle, Orbit:=false"));
    EXPECT_TRUE(Holds(recorded, "carve.csv:Layer Height (mm):=0.3"));
    // The profile's quotes reach the slicer as part of its path, not as argument breaks.
    const std::string profile = "My \"odd\" profile";
    EXPECT_NE(std::find_if(recorded.begin(), recorded.end(),
                           [&](const std::string& a) { return a.ends_with(profile); }),
              recorded.end());
}

TEST(CliSlice, CommandLineEndsWithTheQuotedModelFile) {
    Sandbox sandbox;
    const std::string model = (sandbox.Root() / "plate.stl").string();
    const RunResult run = sandbox.Run({"slice", SamplePath("cube.stl"), "-o", model});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = SplitLines(run.out);
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.back();
    EXPECT_EQ(line.substr(line.size() - model.size() - 2), "\"" + model + "\"");
    EXPECT_NE(line.find(" -u \""), std::string::npos) << line;
}

// The line split by the Windows argument rules, its bytes taken as code units.
std::vector<std::string> SplitWindowsLine(const std::string& line) {
    std::u16string units;
    for (const char c : line) {
        units += static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    std::vector<std::string> args;
    for (const std::u16string& arg : SplitWindowsCommandLine(units)) {
        std::string bytes;
        for (const char16_t unit : arg) {
            bytes += static_cast<char>(unit);
        }
        args.push_back(bytes);
    }
    return args;
}

TEST(CliSlice, PrintedCommandLineSplitsIntoTheArgumentsOfArgs) {
    Sandbox sandbox;
    // Quotes and backslashes in the profile; a space in the model's path
    // (a file name on Windows can hold no quote).
    const std::string model = (sandbox.Root() / "odd name.stl").string();
    const std::vector<std::string> common = {
        "slice", SamplePath("cube.stl"), "-o", model, "--profile", "a \\\"b\\", "--infill", "35"};
    std::vector<std::string> withArgs = common;
    withArgs.emplace_back("--args");

    const RunResult line = sandbox.Run(common);
    const RunResult args = sandbox.Run(withArgs);

    ASSERT_EQ(line.status, 0) << line.err;
    ASSERT_EQ(args.status, 0) << args.err;
    const auto lines = SplitLines(line.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(SplitWindowsLine(lines.back()), SplitLines(args.out));
}

struct MissingPieceCase {
    const char* name;
    bool installScript;
    bool installInterpreter;
    const char* message;
};

class CliSliceMissing : public testing::TestWithParam<MissingPieceCase> {};

TEST_P(CliSliceMissing, RunSaysWhichPieceIsMissing) {
    const MissingPieceCase& c = GetParam();
    Sandbox sandbox;
    if (c.installScript) {
        InstallSlicerScript(sandbox);
    }
    const std::string interpreter = c.installInterpreter
                                        ? sandbox.InstallRecorder()
                                        : (sandbox.Root() / "no-such-python").string();

    const fs::path model = sandbox.Root() / "m.stl";

    const RunResult run = sandbox.Run(
        {"slice", SamplePath("cube.stl"), "-o", model.string(), "--run", "--python", interpreter});

    EXPECT_EQ(run.status, 1);
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(interpreter + ".args"));
    // Nothing is merged or written when the slicer cannot be started.
    EXPECT_FALSE(fs::exists(model));
}

INSTANTIATE_TEST_SUITE_P(Pieces, CliSliceMissing,
                         testing::Values(MissingPieceCase{"Interpreter", true, false,
                                                          "interpreter"},
                                         MissingPieceCase{"Script", false, true, "slicer script"}),
                         [](const testing::TestParamInfo<MissingPieceCase>& info) {
                             return std::string(info.param.name);
                         });

// The printed line and the --args lines cannot carry a line break; --run
// passes the vector without printing it.
struct LineBreakCase {
    const char* name;
    const char* profile;
    const char* modelName; // below the sandbox; --in-place writes the merged model over it
    const char* message;
};

class CliSliceLineBreak : public testing::TestWithParam<LineBreakCase> {};

TEST_P(CliSliceLineBreak, PrintingRefusesWhatRunPasses) {
    const LineBreakCase& c = GetParam();
#ifdef _WIN32
    if (std::string(c.modelName).find_first_of("\r\n") != std::string::npos) {
        GTEST_SKIP() << "a Windows file name holds no line break";
    }
#endif
    Sandbox sandbox;
    InstallSlicerScript(sandbox);
    const std::string recorder = sandbox.InstallRecorder();
    const std::string model = sandbox.WriteFile(c.modelName, ReadFile(SamplePath("cube.stl")));
    const std::vector<std::string> common = {"slice", model, "--in-place", "--profile", c.profile};

    std::vector<std::string> withArgs = common;
    withArgs.emplace_back("--args");
    std::vector<std::string> withRun = common;
    withRun.insert(withRun.end(), {"--run", "--python", recorder});
    const RunResult line = sandbox.Run(common);
    const RunResult args = sandbox.Run(withArgs);
    const RunResult ran = sandbox.Run(withRun);

    for (const RunResult* printed : {&line, &args}) {
        EXPECT_EQ(printed->status, 2) << printed->out;
        const auto lines = SplitLines(printed->err);
        ASSERT_EQ(lines.size(), 1u) << printed->err;
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    }
    EXPECT_EQ(ran.status, 0) << ran.err;
    const std::string recorded = ReadFile(recorder + ".args");
    EXPECT_NE(recorded.find(std::string(c.profile) + "\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(model + "\n"), std::string::npos) << recorded;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSliceLineBreak,
    testing::Values(LineBreakCase{"Profile", "two\nlines", "m.stl", "--profile"},
                    LineBreakCase{"ModelFile", "MINI", "m\n.stl", "model file"},
                    LineBreakCase{"CarriageReturnInModelFile", "MINI", "m\r.stl", "model file"}),
    [](const testing::TestParamInfo<LineBreakCase>& info) { return std::string(info.param.name); });

} // namespace
