// zemr check, gcode and param.
#include "CliTestSupport.h"

#include <common/ZEMRCommon.h>
#include <common/ZEMRMachineControl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace clitest;

struct CheckCase {
    std::vector<std::string> args;
    bool passes;
};

class CliCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(CliCheck, ExitStatusTellsWhetherTheCheckPassed) {
    const CheckCase& c = GetParam();
    Sandbox sandbox;
    std::vector<std::string> args = {"check", "--json"};
    args.insert(args.end(), c.args.begin(), c.args.end());

    const RunResult run = sandbox.Run(args);

    // A check that does not pass ends with 1 but still prints its JSON, so the output is parsed in
    // both cases.
    EXPECT_EQ(run.status, c.passes ? 0 : 1) << run.out << run.err;
    Json json;
    ASSERT_TRUE(ParseJson(run.out, json)) << run.out;
    EXPECT_EQ(json["passes"].boolean, c.passes);
}

// The cases sit on both sides of a limit. At temperature 250, height 140 passes and 130 does not;
// at height 140, temperature 250 passes and 100 does not; at height 148, a third value of 100
// passes and 100.5 does not.
INSTANTIATE_TEST_SUITE_P(
    Values, CliCheck,
    testing::Values(CheckCase{{"--height", "140"}, true}, CheckCase{{"--height", "150"}, false},
                    CheckCase{{"--height", "140", "--temperature", "250"}, true},
                    CheckCase{{"--height", "140", "--temperature", "100"}, false},
                    CheckCase{{"--height", "130", "--temperature", "250"}, false},
                    CheckCase{{"--height", "148", "--third", "100"}, true},
                    CheckCase{{"--height", "148", "--third", "100.5"}, false}));

std::string Hex(const Package& package) {
    std::string hex;
    for (int i = 0; i < package.Length; ++i) {
        // Room for the space, two digits and the closing zero. Without the cast to unsigned char
        // below, a byte of 0x80 held in a signed char would be widened to ffffff80 and cut to fit.
        char byte[4];
        std::snprintf(byte, sizeof byte, "%s%02x", i ? " " : "",
                      static_cast<unsigned char>(package.Data[i]));
        hex += byte;
    }
    return hex;
}

TEST(CliGcode, PrintsThePacketOfEveryLineInOrder) {
    Sandbox sandbox;
    const std::vector<std::string> lines = {"G28", "G1 X10 Y20 F3000", "M104 S210"};
    // The first line ends in CR LF and an empty line follows it, yet three packets are expected:
    // the CR must not get into the first, and the empty line must give none.
    const std::string path =
        sandbox.WriteFile("job.gcode", lines[0] + "\r\n\n" + lines[1] + "\n" + lines[2] + "\n");

    const RunResult run = sandbox.Run({"gcode", path});

    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> expected;
    expected.reserve(lines.size());
    for (const std::string& line : lines) {
        expected.push_back(Hex(ZEMRCAD::GetPack(line)));
    }
    EXPECT_EQ(SplitLines(run.out), expected);
}

TEST(CliParam, SetValueIsReadBackFromTheProgramsParameterFile) {
    Sandbox sandbox;
    const RunResult set = sandbox.Run({"param", "set", "PLATFORM", "Width", "180"});
    // Read in another letter case than it was written in, so section and key names must match
    // regardless of case.
    const RunResult get = sandbox.Run({"param", "get", "platform", "WIDTH"});
    const RunResult missing = sandbox.Run({"param", "get", "PLATFORM", "Colour"});

    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(SplitLines(get.out), std::vector<std::string>{"180"});
    // A key that was not set prints one empty line.
    EXPECT_EQ(SplitLines(missing.out), std::vector<std::string>{""});
    EXPECT_TRUE(std::filesystem::exists(sandbox.ProgramDir() / "ini" / "PrintParameter.ini"));
}

TEST(CliParam, SampleParameterFileReadsBackEveryValueItHolds) {
    Sandbox sandbox;
    const auto sample = std::filesystem::path(ZEMR_EXAMPLES_DIR) / "PrintParameter.ini";
    // copy_file does not create the directory it copies into.
    std::filesystem::create_directories(sandbox.ProgramDir() / "ini");
    std::filesystem::copy_file(sample, sandbox.ProgramDir() / "ini" / "PrintParameter.ini");

    std::string section;
    int checked = 0;
    for (const std::string& line : SplitLines(ReadFile(sample))) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            // In "[PLATFORM]" the closing bracket is found at 9, so 8 characters are taken from
            // position 1.
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const auto equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        const RunResult get = sandbox.Run({"param", "get", section, line.substr(0, equals)});
        // Only the first '=' divides key from value, so a value may hold more of them, and its
        // text must come back unchanged, spaces included.
        EXPECT_EQ(SplitLines(get.out), std::vector<std::string>{line.substr(equals + 1)}) << line;
        ++checked;
    }
    // A sample without values would otherwise pass with nothing compared.
    EXPECT_GT(checked, 0);
}

TEST(CliParam, PlatformWidthFromTheParameterFileDecidesWhatIsOnThePlatform) {
    Sandbox sandbox;
    ASSERT_EQ(sandbox.Run({"param", "set", "PLATFORM", "Width", "30"}).status, 0);
    // The bracket is 40 wide: it cannot lie on a platform 30 wide.
    const RunResult run = sandbox.Run({"plate", SamplePath("bracket.stl"), "--center", "-o",
                                       (sandbox.Root() / "b.stl").string(), "--json"});
    // A model that does not fit is reported in the JSON and does not make the command fail.
    ASSERT_EQ(run.status, 0) << run.err;
    Json json;
    ASSERT_TRUE(ParseJson(run.out, json)) << run.out;
    EXPECT_FALSE(json["models"][0]["inPlatform"].boolean);
}

} // namespace
