// zemr slice: the slicer's argument vector, as printed and as started.
#include "CliTestSupport.h"
#include "ScopedEnvironment.h"
#include "WindowsCommandLine.h"

#include <platform/Process.h>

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
    const std::vector<std::string> common = {"slice",
                                             SamplePath("cube.stl"),
                                             "-o",
                                             model,
                                             "--no-raft",
                                             "--layer-height",
                                             "0.3",
                                             "--profile",
                                             "My \"odd\" profile",
                                             "--slicer",
                                             "skeinforge"};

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
    const RunResult run =
        sandbox.Run({"slice", SamplePath("cube.stl"), "-o", model, "--slicer", "skeinforge"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = SplitLines(run.out);
    ASSERT_FALSE(lines.empty());
    const std::string& line = lines.back();
#ifdef _WIN32
    EXPECT_EQ(line.substr(line.size() - model.size() - 2), "\"" + model + "\"");
    EXPECT_NE(line.find(" -u \""), std::string::npos) << line;
#else
    // A POSIX shell reads a path of plain characters as it stands.
    EXPECT_EQ(line.substr(line.size() - model.size() - 1), " " + model);
    EXPECT_NE(line.find(" -u "), std::string::npos) << line;
#endif
}

#ifdef _WIN32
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

#else
// The words a POSIX shell makes of the line, one per line, by the shell itself.
std::vector<std::string> SplitByShell(const Sandbox& sandbox, const std::string& line) {
    const std::string words = (sandbox.Root() / "words.txt").string();
    std::string why;
    const int status = platform::RunProgram({"/bin/sh", "-c", "printf '%s\\n' " + line},
                                            {words, (sandbox.Root() / "sh.err").string()}, why);
    EXPECT_EQ(status, 0) << why << ReadFile(sandbox.Root() / "sh.err");
    return SplitLines(ReadFile(words));
}

#endif

struct PrintedLineCase {
    const char* name;
    const char* profile;
    const char* modelName; // below the sandbox
};

class CliSlicePrintedLine : public testing::TestWithParam<PrintedLineCase> {};

// Pasting the printed line runs what --args lists: on Windows as the Windows
// argument rules split it, elsewhere as a POSIX shell does (nothing expanded).
TEST_P(CliSlicePrintedLine, SplitsIntoTheArgumentsOfArgs) {
    const PrintedLineCase& c = GetParam();
#ifdef _WIN32
    if (std::string(c.modelName).find_first_of("\"*?<>|") != std::string::npos) {
        GTEST_SKIP() << "a Windows file name cannot hold this";
    }
#endif
    Sandbox sandbox;
    const std::string model = (sandbox.Root() / c.modelName).string();
    const std::vector<std::string> common = {
        "slice", SamplePath("cube.stl"), "-o", model, "--profile", c.profile, "--infill", "35"};
    std::vector<std::string> withArgs = common;
    withArgs.emplace_back("--args");

    const RunResult line = sandbox.Run(common);
    const RunResult args = sandbox.Run(withArgs);

    ASSERT_EQ(line.status, 0) << line.err;
    ASSERT_EQ(args.status, 0) << args.err;
    const auto lines = SplitLines(line.out);
    ASSERT_FALSE(lines.empty());
    const auto expected = SplitLines(args.out);
    EXPECT_EQ(expected.back(), model);
#ifdef _WIN32
    EXPECT_EQ(SplitWindowsLine(lines.back()), expected);
#else
    EXPECT_EQ(SplitByShell(sandbox, lines.back()), expected);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliSlicePrintedLine,
    testing::Values(PrintedLineCase{"QuotesAndBackslashes", "a \\\"b\\", "odd name.stl"},
                    PrintedLineCase{"ShellExpansions", "$HOME", "$HOME `date` $(id).stl"},
                    PrintedLineCase{"SingleQuotes", "it's", "it's 'here'.stl"},
                    PrintedLineCase{"GlobAndSemicolon", "*", "a;b*?.stl"}),
    [](const testing::TestParamInfo<PrintedLineCase>& info) {
        return std::string(info.param.name);
    });

TEST(CliSlice, JsonIsOneDocumentWithTheRowsAndTheArguments) {
    Sandbox sandbox;
    const std::string model = (sandbox.Root() / "plate.stl").string();
    const std::vector<std::string> common = {
        "slice", SamplePath("cube.stl"), SamplePath("bar.stl"), "-o", model, "--arrange"};
    std::vector<std::string> withJson = common, withArgs = common;
    withJson.emplace_back("--json");
    withArgs.emplace_back("--args");

    const RunResult json = sandbox.Run(withJson);
    const RunResult args = sandbox.Run(withArgs);

    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(args.status, 0) << args.err;
    Json document;
    ASSERT_TRUE(ParseJson(json.out, document)) << json.out;
    EXPECT_EQ(document.at("models").size(), 2u);
    EXPECT_EQ(document.at("output"), model);
    EXPECT_EQ(document.at("arguments").get<std::vector<std::string>>(), SplitLines(args.out));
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
    const std::vector<std::string> common = {"slice",   model,      "--in-place", "--profile",
                                             c.profile, "--slicer", "skeinforge"};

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

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// True when the arguments hold the run of options in this order, side by side.
bool HoldsInOrder(const std::vector<std::string>& args, const std::vector<std::string>& run) {
    return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}

// The prusa-slicer arguments that slice --args prints for the cube.
std::vector<std::string> PrusaArguments(const Sandbox& sandbox,
                                        const std::vector<std::string>& extra,
                                        RunResult* run = nullptr) {
    std::vector<std::string> args = {
        "slice",    SamplePath("cube.stl"), "-o",    (sandbox.Root() / "m.stl").string(),
        "--slicer", "prusa-slicer",         "--args"};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult result = sandbox.Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    if (run != nullptr) {
        *run = result;
    }
    return SplitLines(result.out);
}

struct PrusaSettingCase {
    const char* name;
    std::vector<std::string> settings;
    std::vector<std::string> options; // side by side in the arguments
};

class CliSlicePrusaSetting : public testing::TestWithParam<PrusaSettingCase> {};

TEST_P(CliSlicePrusaSetting, BecomesTheSlicersOwnOption) {
    const PrusaSettingCase& c = GetParam();
    Sandbox sandbox;
    const auto args = PrusaArguments(sandbox, c.settings);
    EXPECT_TRUE(HoldsInOrder(args, c.options)) << testing::PrintToString(args);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CliSlicePrusaSetting,
    testing::Values(
        PrusaSettingCase{"LayerHeight", {"--layer-height", "0.25"}, {"--layer-height=0.25"}},
        PrusaSettingCase{"Infill", {"--infill", "35"}, {"--fill-density=35%"}},
        PrusaSettingCase{"Shells", {"--shells", "4"}, {"--perimeters=4"}},
        PrusaSettingCase{
            "FeedRate", {"--feed-rate", "45"}, {"--perimeter-speed=45", "--infill-speed=45"}},
        PrusaSettingCase{"Raft", {"--raft"}, {"--raft-layers=2"}},
        PrusaSettingCase{"NoRaft", {"--raft", "--no-raft"}, {"--raft-layers=0"}},
        PrusaSettingCase{"NoSupport", {"--support", "none"}, {"--no-support-material"}},
        PrusaSettingCase{"ExteriorSupport",
                         {"--support", "exterior"},
                         {"--support-material", "--support-material-buildplate-only"}},
        PrusaSettingCase{"SupportEverywhere",
                         {"--support", "everywhere"},
                         {"--support-material", "--no-support-material-buildplate-only"}},
        PrusaSettingCase{"PerimeterFirst",
                         {"--perimeter-first"},
                         {"--external-perimeters-first", "--no-infill-first"}},
        PrusaSettingCase{"LoopsFirst",
                         {"--loops-first"},
                         {"--no-external-perimeters-first", "--no-infill-first"}}),
    [](const testing::TestParamInfo<PrusaSettingCase>& info) {
        return std::string(info.param.name);
    });

TEST(CliSlicePrusa, SettingsNotGivenAreLeftToTheSlicer) {
    Sandbox sandbox;
    const auto args = PrusaArguments(sandbox, {});
    for (const std::string& arg : args) {
        for (const char* option :
             {"--layer-height", "--fill-density", "--perimeters", "--perimeter-speed",
              "--raft-layers", "--support-material", "--external-perimeters-first", "--load"}) {
            EXPECT_FALSE(arg.starts_with(option)) << arg;
        }
    }
}

TEST(CliSlicePrusa, ProfileIsLoadedWhenAConfigFileOfThatNameExists) {
    Sandbox sandbox;
    const std::string config = sandbox.WriteFile("fast.ini", "layer_height = 0.3\n");
    const std::string missing = (sandbox.Root() / "nothing-here").string();

    const auto withFile = PrusaArguments(sandbox, {"--profile", config});
    const auto withIniAdded =
        PrusaArguments(sandbox, {"--profile", (sandbox.Root() / "fast").string()});
    RunResult run;
    const auto withoutFile = PrusaArguments(sandbox, {"--profile", missing}, &run);

    EXPECT_TRUE(HoldsInOrder(withFile, {"--load", config})) << testing::PrintToString(withFile);
    EXPECT_TRUE(HoldsInOrder(withIniAdded, {"--load", config}))
        << testing::PrintToString(withIniAdded);
    EXPECT_EQ(std::find(withoutFile.begin(), withoutFile.end(), "--load"), withoutFile.end());
    // Not loaded, and said so.
    EXPECT_NE(run.err.find("no config file " + missing), std::string::npos) << run.err;
}

TEST(CliSlicePrusa, PlatformBecomesTheBedAndTheModelsStayWhereThePlatePutThem) {
    Sandbox sandbox;
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"Width", "180"}, {"Depth", "120"}, {"Height", "100"}}) {
        ASSERT_EQ(sandbox.Run({"param", "set", "PLATFORM", key, value}).status, 0);
    }
    const std::string model = (sandbox.Root() / "m.stl").string();
    // The cube spans (15, 5) to (35, 25); moved so that its centre is at (-30, 20).
    const auto args = PrusaArguments(sandbox, {"--move", "x=-30", "--move", "y=20"});

    ASSERT_GE(args.size(), 3u);
    EXPECT_TRUE(HoldsInOrder(args, {"--bed-shape=0x0,180x0,180x120,0x120"}));
    EXPECT_TRUE(HoldsInOrder(args, {"--max-print-height=100"}));
    EXPECT_TRUE(HoldsInOrder(args, {"--dont-arrange"}));
    // Lowest corner (-40, 10) plus half the bed.
    EXPECT_TRUE(HoldsInOrder(args, {"--align-xy=50,70"})) << testing::PrintToString(args);
    // The G-code goes beside the model, named after it; the model comes last.
    EXPECT_TRUE(HoldsInOrder(args, {"--output", (sandbox.Root() / "m.gcode").string(), model}));
    EXPECT_EQ(args.back(), model);
}

TEST(CliSlicePrusa, RunStartsTheProgramWithTheArgumentsPrintedByArgs) {
    Sandbox sandbox;
    const std::string recorder = sandbox.InstallRecorder();
    const std::string gcode = (sandbox.Root() / "out with space.gcode").string();
    const std::vector<std::string> settings = {"--layer-height", "0.3", "--gcode", gcode};
    const auto printed = PrusaArguments(sandbox, settings);
    std::vector<std::string> runArgs = {
        "slice",    SamplePath("cube.stl"), "-o",    (sandbox.Root() / "m.stl").string(),
        "--slicer", "prusa-slicer",         "--run", "--slicer-path",
        recorder};
    runArgs.insert(runArgs.end(), settings.begin(), settings.end());

    const RunResult ran = sandbox.Run(runArgs);

    ASSERT_EQ(ran.status, 0) << ran.err;
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed[0], "prusa-slicer");
    EXPECT_EQ(SplitLines(ReadFile(recorder + ".args")),
              std::vector<std::string>(printed.begin() + 1, printed.end()));
    EXPECT_TRUE(HoldsInOrder(printed, {"--output", gcode}));
}

struct SliceUsageCase {
    const char* name;
    std::vector<std::string> args; // after the model and -o
    const char* message;
};

class CliSliceUsage : public testing::TestWithParam<SliceUsageCase> {};

TEST_P(CliSliceUsage, IsRefusedBeforeAnythingIsWritten) {
    const SliceUsageCase& c = GetParam();
    Sandbox sandbox;
    const std::string model = sandbox.WriteFile("in.stl", ReadFile(SamplePath("cube.stl")));
    const fs::path output = sandbox.Root() / "m.stl";
    std::vector<std::string> args = {"slice", model, "-o", output.string()};
    // IN: the model; DEFAULT_GCODE: where the G-code goes when --gcode is not given.
    const std::string defaultGcode = (sandbox.Root() / "m.gcode").string();
    for (const std::string& arg : c.args) {
        args.push_back(arg == "IN" ? model : arg == "DEFAULT_GCODE" ? defaultGcode : arg);
    }

    const RunResult run = sandbox.Run(args);

    EXPECT_EQ(run.status, 2) << run.out;
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(ReadFile(model), ReadFile(SamplePath("cube.stl")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSliceUsage,
    testing::Values(
        SliceUsageCase{"UnknownSlicer", {"--slicer", "cura"}, "unknown slicer 'cura'"},
        SliceUsageCase{"PythonForPrusa",
                       {"--slicer", "prusa-slicer", "--python", "/usr/bin/python3"},
                       "--python does not apply"},
        SliceUsageCase{"SlicerPathForSkeinforge",
                       {"--slicer", "skeinforge", "--slicer-path", "/usr/bin/prusa-slicer"},
                       "--slicer-path does not apply"},
        SliceUsageCase{"GcodeForSkeinforge",
                       {"--slicer", "skeinforge", "--gcode", "out.gcode"},
                       "names its own G-code file"},
        SliceUsageCase{"InfillAboveAHundredPercent",
                       {"--slicer", "prusa-slicer", "--infill", "150"},
                       "--infill"},
        SliceUsageCase{
            "FractionalShells", {"--slicer", "prusa-slicer", "--shells", "1.5"}, "--shells"},
        SliceUsageCase{"GcodeOverTheInput",
                       {"--slicer", "prusa-slicer", "--gcode", "IN"},
                       "names the same file"},
        SliceUsageCase{"DefaultGcodeOverThePreview",
                       {"--slicer", "prusa-slicer", "--gcode", "v.svg", "--preview", "v.svg"},
                       "names the same file"}),
    [](const testing::TestParamInfo<SliceUsageCase>& info) {
        return std::string(info.param.name);
    });

TEST(CliSlicePrusa, MissingProgramIsReportedBeforeAnythingIsWritten) {
    Sandbox sandbox;
    const fs::path output = sandbox.Root() / "m.stl";
    const std::string missing = (sandbox.Root() / "no-such-slicer").string();

    const RunResult run =
        sandbox.Run({"slice", SamplePath("cube.stl"), "-o", output.string(), "--slicer",
                     "prusa-slicer", "--run", "--slicer-path", missing});

    EXPECT_EQ(run.status, 1);
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find(missing), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("--slicer-path"), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(output));
}

} // namespace

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// Without --slicer, slice takes the first slicer that can run: the library's Skeinforge line
// when its interpreter and script are there, then prusa-slicer; it says which on standard
// error, and what to install or pass when none can.
struct ChoiceCase {
    const char* name;
    bool interpreter; // ZEMR_PYTHON names a program that is there
    bool prusaSlicer; // ZEMR_PRUSA_SLICER names a program that is there
    std::vector<std::string> extra;
    int status;
    const char* said;  // on standard error
    const char* first; // the first argument printed by --args, or "" with --run
};

class CliSliceChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(CliSliceChoice, FirstSlicerThatCanRunIsTakenAndNamed) {
    const ChoiceCase& c = GetParam();
    Sandbox sandbox;
    fs::create_directories(sandbox.ProgramDir() / "skein_engines" / "skeinforge-50" /
                           "skeinforge_application");
    sandbox.WriteFile("program/skein_engines/skeinforge-50/skeinforge_application/skeinforge.py",
                      "# slicer\n");
    const std::string recorder = sandbox.InstallRecorder();
    const std::string missing = (sandbox.Root() / "missing-program").string();
    ScopedEnvironment environment;
    environment.Set("ZEMR_PYTHON", c.interpreter ? recorder : missing);
    environment.Set("ZEMR_PRUSA_SLICER", c.prusaSlicer ? recorder : missing);
    const std::string model = (sandbox.Root() / "m.stl").string();
    std::vector<std::string> args = {"slice", SamplePath("cube.stl"), "-o", model};
    args.insert(args.end(), c.extra.begin(), c.extra.end());

    const RunResult run = sandbox.Run(args);

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    if (std::string(c.first).empty()) {
        EXPECT_FALSE(fs::exists(model)) << "nothing is written when no slicer can run";
    } else {
        ASSERT_FALSE(SplitLines(run.out).empty()) << run.err;
        EXPECT_NE(SplitLines(run.out).front().find(c.first), std::string::npos) << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Machines, CliSliceChoice,
    testing::Values(
        ChoiceCase{
            "SkeinforgeCanRun", true, true, {"--args"}, 0, "slicing with skeinforge", "python"},
        ChoiceCase{"OnlyPrusaSlicer",
                   false,
                   true,
                   {"--args"},
                   0,
                   "slicing with prusa-slicer, as the library's skeinforge line cannot run "
                   "here: the Python interpreter",
                   "zemr-record-args"},
        ChoiceCase{"NoneCanRun",
                   false,
                   false,
                   {"--args"},
                   0,
                   "no slicer can run here (the Python interpreter",
                   "python"},
        ChoiceCase{"NoneCanRunAndRunFails",
                   false,
                   false,
                   {"--run"},
                   1,
                   "no slicer can run here: the Python interpreter",
                   ""},
        // The option of one slicer takes it, whatever else can run.
        ChoiceCase{"PythonNamesSkeinforge",
                   false,
                   true,
                   {"--python", "interpreter-path", "--args"},
                   0,
                   "",
                   "python"},
        ChoiceCase{"GcodeNamesPrusaSlicer",
                   true,
                   true,
                   {"--gcode", "x.gcode", "--args"},
                   0,
                   "",
                   "zemr-record-args"}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

} // namespace
