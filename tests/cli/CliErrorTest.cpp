// zemr on bad input: one clear line on standard error and the right exit status.
#include "CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

namespace {

using namespace clitest;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

// A binary STL file whose count promises more facets than it holds.
std::string TruncatedBinary() {
    std::string bytes(80, ' ');
    const std::uint32_t count = 10;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
    }
    bytes.append(std::size_t{50} * 2, '\0');
    return bytes;
}

struct BadInputCase {
    const char* name;
    std::vector<std::string>
        args; // "@truncated", "@missing", "@cube" stand for files of the sandbox
    int status;
    std::vector<std::string> messageParts; // texts the error line holds
};

class CliBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P(CliBadInput, FailsWithOneLineNamingTheProblem) {
    const BadInputCase& c = GetParam();
    Sandbox sandbox;
    const std::string truncated = sandbox.WriteFile("truncated.stl", TruncatedBinary());
    const std::string missing = (sandbox.Root() / "missing.stl").string();
    // A copy: a case that wrongly succeeds saves over the file it loaded.
    const std::string cube = sandbox.WriteFile("cube.stl", ReadFile(SamplePath("cube.stl")));
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        args.push_back(arg == "@truncated" ? truncated
                       : arg == "@missing" ? missing
                       : arg == "@cube"    ? cube
                       : arg == "@dir"     ? sandbox.Root().string()
                                           : arg);
    }

    const RunResult run = sandbox.Run(args);

    EXPECT_EQ(run.status, c.status) << run.err;
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    for (std::string part : c.messageParts) {
        part = part == "@truncated" ? truncated : part == "@missing" ? missing : part;
        EXPECT_NE(lines[0].find(part), std::string::npos) << lines[0] << " lacks " << part;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadInput,
    testing::Values(
        BadInputCase{"MissingFile", {"plate", "@missing"}, kFailure, {"@missing"}},
        BadInputCase{"MissingFileInInfo", {"info", "@cube", "@missing"}, kFailure, {"@missing"}},
        BadInputCase{"TruncatedFile", {"plate", "@truncated"}, kFailure, {"@truncated", "10"}},
        BadInputCase{"Directory", {"info", "@dir"}, kFailure, {"directory"}},
        BadInputCase{"UnknownOption", {"plate", "@cube", "--frobnicate"}, kUsage, {"--frobnicate"}},
        BadInputCase{"BadAxis", {"plate", "@cube", "--move", "w=3"}, kUsage, {"axis", "'w'"}},
        BadInputCase{"BadNumber", {"plate", "@cube", "--rotate", "z=ten"}, kUsage, {"'ten'"}},
        BadInputCase{"NotANumberValue", {"plate", "@cube", "--move", "x=nan"}, kUsage, {"'nan'"}},
        BadInputCase{"TwoSigns", {"plate", "@cube", "--move", "x=+-5"}, kUsage, {"'+-5'"}},
        BadInputCase{"NoEquals", {"plate", "@cube", "--scale", "2"}, kUsage, {"AXIS=VALUE"}},
        BadInputCase{"ZeroScale", {"plate", "@cube", "--scale", "all=0"}, kUsage, {"--scale"}},
        BadInputCase{"MissingValue", {"plate", "@cube", "--move"}, kUsage, {"--move"}},
        // A flag takes no value: "--drop=no" must not drop.
        BadInputCase{"FlagWithValue", {"plate", "@cube", "--drop=no"}, kUsage, {"drop"}},
        BadInputCase{"SelectUnknownModel", {"plate", "@cube", "--select", "2"}, kUsage, {"2"}},
        BadInputCase{"SelectGarbage", {"plate", "@cube", "--select", "1,,x"}, kUsage, {"--select"}},
        BadInputCase{"BadReset", {"plate", "@cube", "--reset", "colour"}, kUsage, {"'colour'"}},
        BadInputCase{"NoFile", {"plate", "--drop"}, kUsage, {"no STL file"}},
        BadInputCase{"UnknownCommand", {"explode"}, kUsage, {"'explode'"}},
        BadInputCase{"HelpOnUnknownCommand", {"help", "explode"}, kUsage, {"'explode'"}},
        BadInputCase{"BadSupport", {"slice", "@cube", "--support", "some"}, kUsage, {"'some'"}},
        BadInputCase{"BadLayerHeight",
                     {"slice", "@cube", "--layer-height", "0"},
                     kUsage,
                     {"--layer-height"}},
        BadInputCase{"CheckWithoutHeight", {"check", "--temperature", "210"}, kUsage, {"--height"}},
        BadInputCase{"ParamUnknownAction", {"param", "drop", "A", "B"}, kUsage, {"'drop'"}},
        BadInputCase{"ParamSetWithoutValue", {"param", "set", "A", "B"}, kUsage, {"set"}},
        BadInputCase{"ParamValueWithLeadingBlank",
                     {"param", "set", "A", "B", " 5"},
                     kUsage,
                     {"starts or ends with a blank"}},
        BadInputCase{"ParamValueWithTrailingTab",
                     {"param", "set", "A", "B", "5\t"},
                     kUsage,
                     {"starts or ends with a blank"}},
        BadInputCase{
            "GcodeMissingFile", {"gcode", "@missing"}, kFailure, {"@missing", "does not exist"}},
        BadInputCase{"GcodeDirectory", {"gcode", "@dir"}, kFailure, {"not a regular file"}},
        BadInputCase{"EmptyFileName", {"plate", "@cube", ""}, kUsage, {"empty file name"}},
        BadInputCase{"EmptyFileNameInInfo", {"info", ""}, kUsage, {"empty file name"}},
        BadInputCase{"EmptyFileNameInSlice", {"slice", "", "--args"}, kUsage, {"empty file name"}},
        BadInputCase{"EmptyFileNameInGcode", {"gcode", ""}, kUsage, {"empty file name"}}),
    [](const testing::TestParamInfo<BadInputCase>& info) { return std::string(info.param.name); });

// "zemr" alone prints the whole usage: more than one line, so it is checked apart.
TEST(CliBadInput, NoCommandPrintsUsageAndFails) {
    Sandbox sandbox;
    const RunResult run = sandbox.Run({});
    EXPECT_EQ(run.status, kUsage);
    EXPECT_NE(run.err.find("usage: zemr COMMAND"), std::string::npos) << run.err;
}

TEST(CliBadInput, TruncatedFileWritesNoMergedModel) {
    Sandbox sandbox;
    const std::string truncated = sandbox.WriteFile("t.stl", TruncatedBinary());
    const std::string out = (sandbox.Root() / "out.stl").string();
    const RunResult run = sandbox.Run({"plate", SamplePath("cube.stl"), truncated, "-o", out});
    EXPECT_EQ(run.status, kFailure);
    EXPECT_FALSE(std::filesystem::exists(out));
}

class CliHelp : public testing::TestWithParam<const char*> {};

TEST_P(CliHelp, HelpOfEveryCommandSaysHowToUseIt) {
    Sandbox sandbox;
    const RunResult run = sandbox.Run({GetParam(), "--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(std::string("usage: zemr ") + GetParam(), 0), 0u) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Commands, CliHelp,
                         testing::Values("info", "plate", "slice", "check", "gcode", "param"));

// Output that cannot be written is a failure, not a silent success.
class CliFullOutput : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CliFullOutput, UnwritableStandardOutputFails) {
    const std::filesystem::path full = "/dev/full";
    if (!std::filesystem::exists(full)) {
        GTEST_SKIP() << "no device that is always full";
    }
    Sandbox sandbox;
    std::vector<std::string> args;
    for (const std::string& arg : GetParam()) {
        args.push_back(arg == "@cube" ? SamplePath("cube.stl") : arg);
    }

    const RunResult run = sandbox.RunWithOutputTo(args, full.string());

    EXPECT_EQ(run.status, kFailure);
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find("standard output"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Commands, CliFullOutput,
                         testing::Values(std::vector<std::string>{"info", "@cube"},
                                         std::vector<std::string>{"check", "--height", "140"},
                                         std::vector<std::string>{"plate", "--help"}));

} // namespace
