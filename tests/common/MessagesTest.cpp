#include <common/ZEMRMessages.h>
#include <common/ZEMRMultiLanguageIni.h>

#include <platform/CString.h>
#include <platform/CodePage.h>
#include <platform/MessageBox.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ShownBox {
    CString text;
    unsigned type;
    unsigned help;
};

// The text as the platform converts ANSI code page bytes.
CString FromAnsi(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    // The first call has no buffer and returns the number of units needed; the second one fills
    // them in.
    const int needed = platform::AnsiToWide(bytes.data(), length, nullptr, 0);
    // The extra unit keeps the buffer from being empty when there is nothing to convert.
    std::vector<char16_t> units(static_cast<std::size_t>(needed) + 1, u'\0');
    platform::AnsiToWide(bytes.data(), length, units.data(), needed);
    return CString(units.data(), needed);
}

// Captures message boxes and gives the language singleton a file that does
// not exist, so only what a test sets is there.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler points to this fixture, so TearDown has to remove it before the fixture goes
        // away. No real box opens, and the tests never wait for a user.
        platform::SetMessageBoxHandler([this](const CString& text, unsigned type, unsigned help) {
            shown.push_back({text, type, help});
            return 1;
        });
        language->SetLanguageFile(
            (fs::temp_directory_path() / "zemr-no-such-dir" / "no-such-language.ini").string());
    }
    void TearDown() override {
        platform::SetMessageBoxHandler({});
        language->SetLanguageFile(ZEMRMultiLanguageIni::DefaultLanguageFile());
    }

    ZEMRMultiLanguageIni* language = ZEMRMultiLanguageIni::GetFileIniObject();
    std::vector<ShownBox> shown;
};

TEST_F(Messages, TextIsShownWithOkTypeAndNoHelp) {
    ZEMRCAD::MessageBox_ZEMR(CString(u"Print finished"));

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, CString(u"Print finished"));
    EXPECT_EQ(shown[0].type, 0u);
    EXPECT_EQ(shown[0].help, 0u);
}

// Both calls pass the same id and the same text; only the language setting between them differs.
// In Chinese the caller's text is shown, otherwise the one stored under 1201.
TEST_F(Messages, ChineseShowsTheCallersTextOtherLanguagesTheIdsText) {
    language->SetText(1201, "Temperature out of range");

    language->SetChinese(true);
    ZEMRCAD::MessageBox_ZEMR(1201, CString(u"\u6e29\u5ea6\u8d85\u51fa\u8303\u56f4"));
    language->SetChinese(false);
    ZEMRCAD::MessageBox_ZEMR(1201, CString(u"\u6e29\u5ea6\u8d85\u51fa\u8303\u56f4"));

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, CString(u"\u6e29\u5ea6\u8d85\u51fa\u8303\u56f4"));
    EXPECT_EQ(shown[1].text, CString(u"Temperature out of range"));
    EXPECT_EQ(shown[1].type, 0u);
}

// Outside Chinese the caller's text is no fallback: an id without a stored text gives an empty
// box.
TEST_F(Messages, AnIdWithoutTextShowsAnEmptyBox) {
    language->SetChinese(false);

    ZEMRCAD::MessageBox_ZEMR(9999, CString(u"ignored"));

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.IsEmpty());
}

TEST_F(Messages, TextOfAnIdIsConvertedFromTheCodePageUpToTheFirstZero) {
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87";
    // The expected text goes through the platform's own conversion and is not written out here, so
    // the test does not depend on which code page is set.
    language->SetText(11, chinese);
    // The length 5 is given so that the string keeps its zero byte and the "cd" behind it;
    // otherwise the literal would end at "ab" and the test would prove nothing.
    language->SetText(12, std::string("ab\0cd", 5));
    language->SetText(13, "");

    EXPECT_EQ(ZEMRCAD::GetStringMulti_Language(11), FromAnsi(chinese));
    EXPECT_EQ(ZEMRCAD::GetStringMulti_Language(12), CString(u"ab"));
    EXPECT_TRUE(ZEMRCAD::GetStringMulti_Language(13).IsEmpty());
    EXPECT_TRUE(ZEMRCAD::GetStringMulti_Language(14).IsEmpty());
    // Looking up a text, even a missing one, must not open a message box.
    EXPECT_TRUE(shown.empty());
}

struct ValueCase {
    const char16_t* text;
    bool passes;
};

// A temperature and a height that pass, to hold the other value steady.
const CString kGoodHeight(u"143");
const CString kGoodTemperature(u"250");

class HeightText : public ::testing::TestWithParam<ValueCase> {};

// Checks each height three times: alone, together with a good temperature, and in the form that
// takes a third text. That last form must not look at the temperature, so it gets "x", which is no
// number.
TEST_P(HeightText, PassesOnlyWithin138To148AfterRoundingToSingle) {
    const CString height(GetParam().text);
    const int expected = GetParam().passes ? 1 : 0;

    EXPECT_EQ(ZEMRCAD::CheckPrintHeightandTemperature(height, kGoodTemperature, CheckHeight),
              expected);
    EXPECT_EQ(ZEMRCAD::CheckPrintHeightandTemperature(height, kGoodTemperature,
                                                      CheckHeightAndTemperature),
              expected);
    EXPECT_EQ(ZEMRCAD::CheckPrintHeightandTemperature(height, CString(u"x"), CString(u"50")),
              expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, HeightText,
                         ::testing::Values(ValueCase{u"138", true}, ValueCase{u"148", true},
                                           ValueCase{u"137.99", false}, ValueCase{u"148.01", false},
                                           ValueCase{u"148.000001", true},
                                           ValueCase{u"148.0001", false},
                                           ValueCase{u"137.999999", true},
                                           ValueCase{u"  140", true}, ValueCase{u"\t\n143", true},
                                           ValueCase{u"\u00a0140", true}, ValueCase{u"140mm", true},
                                           ValueCase{u"+140", true}, ValueCase{u"1.4e2", true},
                                           ValueCase{u"14e1x", true}, ValueCase{u".14e3", true},
                                           ValueCase{u"-140", false}, ValueCase{u"14 0", false},
                                           ValueCase{u"", false}, ValueCase{u"abc", false},
                                           ValueCase{u"0x8C", false}, ValueCase{u"1e400", false},
                                           ValueCase{u"1e308", false}, ValueCase{u"-1e39", false},
                                           ValueCase{u"- 140", false}, ValueCase{u"140,5", true}));

class TemperatureText : public ::testing::TestWithParam<ValueCase> {};

// The temperature has to give the same result alone and together with a good height.
TEST_P(TemperatureText, PassesOnlyWithin200To300) {
    const CString temperature(GetParam().text);
    const int expected = GetParam().passes ? 1 : 0;

    EXPECT_EQ(ZEMRCAD::CheckPrintHeightandTemperature(kGoodHeight, temperature, CheckTemperature),
              expected);
    EXPECT_EQ(ZEMRCAD::CheckPrintHeightandTemperature(kGoodHeight, temperature,
                                                      CheckHeightAndTemperature),
              expected);
}

// Above 300 the steps of single precision are about 0.00003, so 300.00001 rounds to 300 and
// passes. Below 200 they are half as wide: 199.999999 rounds up to 200, but 199.99999 is already
// nearer to the next lower value and fails.
INSTANTIATE_TEST_SUITE_P(Texts, TemperatureText,
                         ::testing::Values(ValueCase{u"200", true}, ValueCase{u"300", true},
                                           ValueCase{u"199.9", false}, ValueCase{u"300.5", false},
                                           ValueCase{u"245\u00b0C", true}, ValueCase{u"", false},
                                           ValueCase{u"300.00001", true},
                                           ValueCase{u"300.0001", false},
                                           ValueCase{u"199.999999", true},
                                           ValueCase{u"199.99999", false}));

// Checking one value ignores the other, even a bad one. The types 2, 3 and -1 ask for both, so an
// unexpected number leads to the stricter check.
TEST(CheckType, ChoosesWhichValuesMustPass) {
    struct Case {
        int type;
        bool heightPasses;
        bool temperaturePasses;
        int expected;
    };
    const Case cases[] = {
        {CheckHeight, true, false, 1},
        {CheckHeight, false, true, 0},
        {CheckTemperature, false, true, 1},
        {CheckTemperature, true, false, 0},
        {2, true, true, 1},
        {2, true, false, 0},
        {2, false, true, 0},
        {3, true, true, 1},
        {3, false, true, 0},
        {-1, true, true, 1},
        {-1, true, false, 0},
    };
    for (const Case& c : cases) {
        // 140 lies within 138 to 148 and 150 above it; 210 lies within 200 to 300 and 190 below
        // it.
        const CString height(c.heightPasses ? u"140" : u"150");
        const CString temperature(c.temperaturePasses ? u"210" : u"190");

        EXPECT_EQ(ZEMRCAD::CheckPrintHeightandTemperature(
                      height, temperature, static_cast<CheckType_HeightorTemperature>(c.type)),
                  c.expected)
            << "type " << c.type << " height " << c.heightPasses << " temperature "
            << c.temperaturePasses;
    }
}

class ThirdText : public ::testing::TestWithParam<ValueCase> {};

// The temperature is 999, far out of range, to show that this form does not check it. The height
// still counts: with 150 the result is 0 whatever the third text is.
TEST_P(ThirdText, PassesOnlyWithin0To100WithAGoodHeight) {
    const CString third(GetParam().text);

    EXPECT_EQ(ZEMRCAD::CheckPrintHeightandTemperature(kGoodHeight, CString(u"999"), third),
              GetParam().passes ? 1 : 0);
    EXPECT_EQ(ZEMRCAD::CheckPrintHeightandTemperature(CString(u"150"), CString(u"999"), third), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, ThirdText,
                         ::testing::Values(ValueCase{u"", true}, ValueCase{u"0", true},
                                           ValueCase{u"100", true}, ValueCase{u"100.5", false},
                                           ValueCase{u"-0.1", false}, ValueCase{u"none", true},
                                           ValueCase{u" 55%", true}, ValueCase{u"100.000001", true},
                                           ValueCase{u"100.00001", false}, ValueCase{u"-0", true},
                                           ValueCase{u"-0.0000001", false}));

} // namespace
