#include "TempDirectory.h"

#include <fileio/ZEMRFileIniBase.h>
#include <fileio/ZEMRPrintSettings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Kind = ZEMRPrintSettings::Problem::Kind;

class TestIni : public ZEMRFileIniBase {
public:
    explicit TestIni(const std::string& path) { m_filePath = path; }
};

struct SettingsCase {
    const char* name;
    const char* platform; // the lines of section PLATFORM
    double width, depth, height, spacing;
    std::vector<Kind> problems; // in the order Width, Depth, Height, Spacing
};

class PrintSettingsCases : public testing::TestWithParam<SettingsCase> {};

TEST_P(PrintSettingsCases, ValuesUsedAndProblemsFound) {
    const SettingsCase& c = GetParam();
    TempDirectory dir;
    const std::string path = dir.File("PrintParameter.ini");
    TempDirectory::Write(path, std::string("[PLATFORM]\n") + c.platform + "[LONGINFO]\nWidth=7\n");
    TestIni ini(path);

    const ZEMRPrintSettings settings = ZEMRPrintSettings::Read(ini);

    EXPECT_EQ(settings.width, c.width);
    EXPECT_EQ(settings.depth, c.depth);
    EXPECT_EQ(settings.height, c.height);
    EXPECT_EQ(settings.spacing, c.spacing);
    std::vector<Kind> kinds;
    for (const ZEMRPrintSettings::Problem& problem : settings.problems) {
        kinds.push_back(problem.kind);
    }
    EXPECT_EQ(kinds, c.problems);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, PrintSettingsCases,
    testing::Values(
        SettingsCase{
            "AllSet", "Width=180\nDepth=150.5\nHeight=148\nSpacing=2\n", 180, 150.5, 148, 2, {}},
        SettingsCase{"NoneSet", "", 200, 200, 200, 5, {}},
        SettingsCase{"KeysInAnyCase", "width=120\nDEPTH=90\n", 120, 90, 200, 5, {}},
        SettingsCase{"LeadingNumberIsUsedAndTheRestNamed",
                     "Width=12 mm\n",
                     12,
                     200,
                     200,
                     5,
                     {Kind::NotANumber}},
        SettingsCase{"TextGivesTheDefault", "Depth=abc\n", 200, 200, 200, 5, {Kind::NotANumber}},
        SettingsCase{"SideNotAboveZero",
                     "Width=-50\nHeight=0\n",
                     200,
                     200,
                     200,
                     5,
                     {Kind::NotAboveZero, Kind::NotAboveZero}},
        SettingsCase{"SpacingZeroIsUsed", "Spacing=0\n", 200, 200, 200, 0, {}},
        SettingsCase{"SpacingBelowZero", "Spacing=-5\n", 200, 200, 200, 5, {Kind::BelowZero}},
        SettingsCase{
            "SpacingNotFinite", "Spacing=1e999\n", 200, 200, 200, 5, {Kind::NotAFiniteNumber}},
        SettingsCase{"SpacingWiderThanTheNarrowerSide",
                     "Width=300\nDepth=50\nSpacing=60\n",
                     300,
                     50,
                     200,
                     60,
                     {Kind::WiderThanPlatform}},
        SettingsCase{"SideBeyondTheLargestPlatform",
                     "Width=20000\nHeight=10000\n",
                     200,
                     200,
                     10000,
                     5,
                     {Kind::BeyondLargest}},
        SettingsCase{"InfiniteSide", "Depth=1e999\n", 200, 200, 200, 5, {Kind::BeyondLargest}},
        SettingsCase{"EveryProblemInKeyOrder",
                     "Spacing=x\nHeight=y\nWidth=-1\n",
                     200,
                     200,
                     200,
                     5,
                     {Kind::NotAboveZero, Kind::NotANumber, Kind::NotAFiniteNumber}}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

TEST(PrintSettings, ProblemNamesKeyTextAndValueUsed) {
    TempDirectory dir;
    const std::string path = dir.File("PrintParameter.ini");
    TempDirectory::Write(path, "[PLATFORM]\nWidth=80\nDepth=100\nSpacing= 90 \n");
    TestIni ini(path);

    const ZEMRPrintSettings settings = ZEMRPrintSettings::Read(ini);

    ASSERT_EQ(settings.problems.size(), 1u);
    const ZEMRPrintSettings::Problem& problem = settings.problems.front();
    EXPECT_EQ(problem.key, "Spacing");
    EXPECT_EQ(problem.text, "90");
    EXPECT_EQ(problem.used, 90.0);
    EXPECT_EQ(problem.limit, 80.0);
}

TEST(PrintSettings, ValueAloneIsCheckedAsTheFileWouldBeRead) {
    struct Case {
        const char* key;
        const char* text;
        std::vector<Kind> problems;
    } const cases[] = {
        {"Width", "180.5", {}},
        {"width", "abc", {Kind::NotANumber}},
        {"HEIGHT", "0", {Kind::NotAboveZero}},
        {"Depth", "1e22", {Kind::BeyondLargest}},
        {"Spacing", "-1", {Kind::BelowZero}},
        // Wider than the platform depends on the other settings: not told.
        {"Spacing", "500", {}},
        {"Label", "abc", {}},
    };
    for (const Case& c : cases) {
        std::vector<Kind> kinds;
        for (const ZEMRPrintSettings::Problem& problem :
             ZEMRPrintSettings::CheckValue(c.key, c.text)) {
            kinds.push_back(problem.kind);
        }
        EXPECT_EQ(kinds, c.problems) << c.key << "=" << c.text;
        EXPECT_EQ(ZEMRPrintSettings::IsSetting(c.key), std::string(c.key) != "Label") << c.key;
    }
}

TEST(PrintSettings, MissingFileGivesTheDefaultsAndIsNotCreated) {
    TempDirectory dir;
    TestIni ini(dir.File("missing.ini"));

    const ZEMRPrintSettings settings = ZEMRPrintSettings::Read(ini);

    EXPECT_EQ(settings.width, ZEMRPrintSettings::kDefaultPlatformSide);
    EXPECT_EQ(settings.spacing, ZEMRPrintSettings::kDefaultSpacing);
    EXPECT_TRUE(settings.problems.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing.ini")));
}

} // namespace
