// zemr follows the conventions of command-line programs: --version, "--",
// --option=value, "-" for the standard streams, strict numbers.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace clitest;

constexpr int kUsage = 2;

TEST(CliConvention, VersionPrintsTheProgramsVersion) {
    Sandbox sandbox;
    const RunResult run = sandbox.Run({"--version"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SplitLines(run.out), std::vector<std::string>{std::string("zemr ") + ZEMR_VERSION});
}

// Each case's arguments with "@cube" standing for a copy of the cube and
// "@out" for a file to write; the case passes when the JSON member named holds
// the value given.
struct OptionFormCase {
    const char* name;
    std::vector<std::string> args;
    const char* member; // a member of the first model, or of the document
    double expected;
};

class CliOptionForm : public testing::TestWithParam<OptionFormCase> {};

TEST_P(CliOptionForm, ValueAttachedWithEqualsIsTheOptionsValue) {
    const OptionFormCase& c = GetParam();
    Sandbox sandbox;
    const std::string cube = sandbox.WriteFile("cube.stl", ReadFile(SamplePath("cube.stl")));
    const std::string out = (sandbox.Root() / "out.stl").string();
    std::vector<std::string> args;
    for (std::string arg : c.args) {
        if (const auto at = arg.find("@out"); at != std::string::npos) {
            arg.replace(at, 4, out);
        }
        args.push_back(arg == "@cube" ? cube : arg);
    }

    const RunResult run = sandbox.Run(args);

    // A check that fails exits with 1.
    ASSERT_EQ(run.status, c.expected == 0 ? 1 : 0) << run.err;
    Json json;
    ASSERT_TRUE(ParseJson(run.out, json)) << run.out;
    if (json.contains("models")) {
        EXPECT_EQ(json.at("output"), out);
        EXPECT_TRUE(std::filesystem::exists(out));
        const Json& model = json.at("models").at(0);
        // The cube is 20 wide: the centre is half way between its bounds.
        const double centre =
            (model.at("min").at(0).get<double>() + model.at("max").at(0).get<double>()) / 2;
        EXPECT_NEAR(std::string(c.member) == "centreX"
                        ? centre
                        : model.at("max").at(2).get<double>() - model.at("min").at(2).get<double>(),
                    c.expected, 1e-4);
    } else {
        EXPECT_EQ(json.at(c.member).get<bool>(), c.expected != 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, CliOptionForm,
    testing::Values(OptionFormCase{"MoveAndOutput",
                                   {"plate", "@cube", "--move=x=12.5", "--output=@out", "--json"},
                                   "centreX",
                                   12.5},
                    OptionFormCase{"ScaleAndSelect",
                                   {"plate", "@cube", "--select=1", "--scale=z=2", "--output",
                                    "@out", "--json"},
                                   "height",
                                   40},
                    OptionFormCase{"CheckHeight", {"check", "--height=140", "--json"}, "passes", 1},
                    OptionFormCase{
                        "CheckHeightFails", {"check", "--height=150", "--json"}, "passes", 0}),
    [](const testing::TestParamInfo<OptionFormCase>& info) {
        return std::string(info.param.name);
    });

// After "--" a name that looks like an option is a file.
TEST(CliConvention, DoubleDashEndsTheOptions) {
    Sandbox sandbox;
    const std::string odd = sandbox.WriteFile("--json", ReadFile(SamplePath("cube.stl")));
    std::filesystem::current_path(sandbox.Root());

    const RunResult run = sandbox.Run({"info", "--", "--json"});
    const RunResult withOption = sandbox.Run({"info", "--json", "--", "--json", odd});

    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(SplitLines(run.out).empty());
    EXPECT_EQ(SplitLines(run.out).front(), "--json") << run.out;
    EXPECT_EQ(withOption.status, 0) << withOption.err;
    Json json;
    ASSERT_TRUE(ParseJson(withOption.out, json)) << withOption.out;
    ASSERT_EQ(json.at("files").size(), 2u);
    EXPECT_EQ(json.at("files").at(0).at("path"), "--json");
    EXPECT_EQ(json.at("files").at(1).at("facets"), 12);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
}

TEST(CliConvention, DashReadsTheModelFromStandardInput) {
    Sandbox sandbox;
    RunResult info, plate;
    if (!sandbox.RunWithInputFrom({"info", "--json", "-"}, SamplePath("cylinder.stl"), info)) {
        GTEST_SKIP() << "no shell to connect standard input";
    }
    const std::string out = (sandbox.Root() / "out.stl").string();
    ASSERT_TRUE(sandbox.RunWithInputFrom({"plate", "-", "--drop", "-o", out, "--json"},
                                         SamplePath("cube.stl"), plate));

    ASSERT_EQ(info.status, 0) << info.err;
    Json json;
    ASSERT_TRUE(ParseJson(info.out, json)) << info.out;
    EXPECT_EQ(json.at("files").at(0).at("path"), "-");
    EXPECT_EQ(json.at("files").at(0).at("format"), "binary");
    ZEMRGePrint cylinder;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(SamplePath("cylinder.stl"), cylinder), 1);
    EXPECT_EQ(json.at("files").at(0).at("facets"), cylinder.GetGePrint().size());

    ASSERT_EQ(plate.status, 0) << plate.err;
    ZEMRGePrint merged;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(out, merged), 1);
    EXPECT_EQ(merged.GetGePrint().size(), 12u);
}

TEST(CliConvention, DashAsOutputWritesTheBinaryModelToStandardOutput) {
    Sandbox sandbox;
    const std::string saved = (sandbox.Root() / "saved.stl").string();
    const RunResult run =
        sandbox.RunWithOutputTo({"plate", SamplePath("cube.stl"), "--json", "-o", "-"}, saved);

    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = ReadFile(saved);
    // A binary STL of the cube's 12 facets, and nothing else.
    EXPECT_EQ(bytes.size(), 84u + 50u * 12u);
    ZEMRGePrint merged;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(saved, merged), 1);
    EXPECT_EQ(merged.GetGePrint().size(), 12u);
    // The report goes to standard error instead.
    Json json;
    ASSERT_TRUE(ParseJson(run.err, json)) << run.err;
    EXPECT_EQ(json.at("output"), "-");
}

// Numbers are whole finite decimals wherever an option takes one.
class CliStrictNumber : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CliStrictNumber, TrailingTextOrANonFiniteValueIsAUsageError) {
    Sandbox sandbox;
    const std::string cube = sandbox.WriteFile("cube.stl", ReadFile(SamplePath("cube.stl")));
    std::vector<std::string> args;
    for (const std::string& arg : GetParam()) {
        args.push_back(arg == "@cube" ? cube : arg);
    }
    const std::string out = (sandbox.Root() / "out.stl").string();
    if (args[0] != "check") {
        args.insert(args.end(), {"-o", out});
    }

    const RunResult run = sandbox.Run(args);

    EXPECT_EQ(run.status, kUsage) << run.out << run.err;
    EXPECT_EQ(SplitLines(run.err).size(), 1u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Values, CliStrictNumber,
    testing::Values(std::vector<std::string>{"check", "--height", "140abc"},
                    std::vector<std::string>{"check", "--height", "140", "--third", "nan"},
                    std::vector<std::string>{"check", "--height", "140", "--temperature", "inf"},
                    std::vector<std::string>{"check", "--height", " 140"},
                    std::vector<std::string>{"plate", "@cube", "--move", "x=5mm"},
                    std::vector<std::string>{"plate", "@cube", "--scale", "all=1e999"},
                    std::vector<std::string>{"slice", "@cube", "--infill", "20%"},
                    std::vector<std::string>{"slice", "@cube", "--layer-height", "infinity"}));

} // namespace

namespace {

using namespace clitest;

// Operands and values are taken as they stand, whatever their characters: a parser's list
// syntax ("[a,b]") must not turn a name the user typed into another file's name.
TEST(CliLiteralOperands, BracketsCommasAndSemicolonsStayPartOfTheName) {
    Sandbox sandbox;
    const std::string cube = ReadFile(SamplePath("cube.stl"));
    const std::string plain = sandbox.WriteFile("b.stl", cube);
    const std::string bracketed = (sandbox.Root() / "[b.stl]").string();
    const std::string listed = (sandbox.Root() / "[b.stl,c.stl]").string();

    const RunResult info = sandbox.Run({"info", bracketed});
    const RunResult inPlace = sandbox.Run({"plate", listed, "--in-place", "--scale", "all=0.5"});
    const RunResult semicolon = sandbox.Run(
        {"info", (sandbox.Root() / "b.stl;x").string(), (sandbox.Root() / "b,x").string()});

    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.err.find(bracketed), std::string::npos) << info.err;
    EXPECT_EQ(inPlace.status, 1) << inPlace.err;
    EXPECT_EQ(ReadFile(plain), cube) << "a file the user did not name was written";
    EXPECT_EQ(semicolon.status, 1);
    EXPECT_EQ(SplitLines(semicolon.err).size(), 2u) << semicolon.err;
}

TEST(CliLiteralOperands, SettingNamesAndValuesAreStoredAsTyped) {
    Sandbox sandbox;
    const RunResult section = sandbox.Run({"param", "set", "[PLATFORM]", "Width", "5"});
    const RunResult value = sandbox.Run({"param", "set", "X", "Y", "[0.4]"});
    const RunResult listValue = sandbox.Run({"param", "set", "X", "Z", "[1,2];3"});
    const RunResult negative = sandbox.Run({"param", "set", "X", "N", "-5"});

    EXPECT_EQ(section.status, 2) << section.err;
    EXPECT_EQ(SplitLines(sandbox.Run({"param", "get", "PLATFORM", "Width"}).out),
              std::vector<std::string>{"200"});
    EXPECT_EQ(value.status, 0) << value.err;
    EXPECT_EQ(SplitLines(sandbox.Run({"param", "get", "X", "Y"}).out),
              std::vector<std::string>{"[0.4]"});
    EXPECT_EQ(listValue.status, 0) << listValue.err;
    EXPECT_EQ(SplitLines(sandbox.Run({"param", "get", "X", "Z"}).out),
              std::vector<std::string>{"[1,2];3"});
    EXPECT_EQ(negative.status, 0) << negative.err;
    EXPECT_EQ(SplitLines(sandbox.Run({"param", "get", "X", "N"}).out),
              std::vector<std::string>{"-5"});
}

TEST(CliLiteralOperands, AfterTheMarkerALeadingDashIsAName) {
    Sandbox sandbox;
    const RunResult run = sandbox.Run({"info", "--", "-[a].stl"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("-[a].stl"), std::string::npos) << run.err;
}

// A slip in a command's or an option's name gets the nearest name zemr knows.
struct TypoCase {
    const char* name;
    std::vector<std::string> args;
    const char* said;
};

class CliTypo : public testing::TestWithParam<TypoCase> {};

TEST_P(CliTypo, NearestNameIsSuggested) {
    Sandbox sandbox;
    const RunResult run = sandbox.Run(GetParam().args);
    EXPECT_EQ(run.status, kUsage);
    EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
    EXPECT_EQ(SplitLines(run.err).size(), 1u) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Slips, CliTypo,
    testing::Values(
        TypoCase{"Command", {"plat", "a.stl"}, "unknown command 'plat' (did you mean plate?)"},
        TypoCase{"SwappedLetters", {"slcie"}, "(did you mean slice?)"},
        TypoCase{
            "ProgramOption", {"--versoin"}, "unknown option --versoin (did you mean --version?)"},
        TypoCase{"CommandOption",
                 {"plate", "a.stl", "--scael", "all=2"},
                 "unknown option --scael (did you mean --scale?)"},
        TypoCase{"BeforeARequiredOption",
                 {"check", "--heigth", "140"},
                 "unknown option --heigth (did you mean --height?)"},
        TypoCase{"WithAValue",
                 {"plate", "a.stl", "--preveiw=p.svg"},
                 "unknown option --preveiw (did you mean --preview?)"},
        TypoCase{"NothingNear", {"frobnicate"}, "unknown command 'frobnicate' (see zemr --help)"},
        TypoCase{
            "NoOperandsTaken", {"check", "--height", "140", "extra"}, "unexpected argument extra"}),
    [](const testing::TestParamInfo<TypoCase>& info) { return std::string(info.param.name); });

} // namespace
