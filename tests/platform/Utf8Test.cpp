/*
 * Pins how text moves between UTF-8, UTF-16 and the ANSI code page, above all what happens to
 * malformed input. The decoder is tested first, one sequence at a time, then the functions that
 * handle whole strings. Text for display gets U+FFFD for what cannot be decoded, whereas file
 * names must survive a round trip without loss. What the ANSI code page means differs by platform,
 * so those tests are split by _WIN32.
 */
#include <platform/CString.h>
#include <platform/CodePage.h>
#include <platform/Utf8.h>

#include <gtest/gtest.h>

#include <string>

#include "TempDirectory.h"

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::size_t length; // 0: no well-formed sequence at the start
    char32_t codePoint;
};

class DecodeUtf8Cases : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeUtf8Cases, GivesLengthAndCodePointOfTheFirstSequence) {
    const DecodeCase& testCase = GetParam();
    // A marker that no case decodes to: if it is still there after a failure, the decoder left the
    // output alone.
    char32_t codePoint = U'#';
    EXPECT_EQ(platform::DecodeUtf8(testCase.bytes.data(), testCase.bytes.size(), codePoint),
              testCase.length);
    EXPECT_EQ(codePoint, testCase.length == 0 ? U'#' : testCase.codePoint);
}

// The cases sit on both sides of each limit. C1 BF would give 0x7F, E0 9F BF 0x7FF and F0 8F BF BF
// 0xFFFF, all of which fit a shorter form, so they are refused. ED A0 80 would be the surrogate
// 0xD800, one past the accepted 0xD7FF, and F4 90 80 80 would be 0x110000. A NUL byte is a
// character of length 1, unlike empty input, which gives 0.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecodeUtf8Cases,
    testing::Values(DecodeCase{"Empty", "", 0, 0}, DecodeCase{"Ascii", "az", 1, U'a'},
                    DecodeCase{"Nul", std::string(1, '\0'), 1, 0},
                    DecodeCase{"TwoBytes", "\xC3\xA9z", 2, U'\u00E9'},
                    DecodeCase{"LowestTwoBytes", "\xC2\x80", 2, 0x80},
                    DecodeCase{"ThreeBytes", "\xE2\x82\xAC", 3, U'\u20AC'},
                    DecodeCase{"LastBeforeSurrogates", "\xED\x9F\xBF", 3, 0xD7FF},
                    DecodeCase{"FourBytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
                    DecodeCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
                    DecodeCase{"StrayContinuation", "\x80", 0, 0},
                    DecodeCase{"OverlongTwoBytes", "\xC1\xBF", 0, 0},
                    DecodeCase{"OverlongThreeBytes", "\xE0\x9F\xBF", 0, 0},
                    DecodeCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0, 0},
                    DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", 0, 0},
                    DecodeCase{"AboveUnicode", "\xF4\x90\x80\x80", 0, 0},
                    DecodeCase{"InvalidLead", "\xFF", 0, 0},
                    DecodeCase{"CutByEnd", "\xE2\x82", 0, 0},
                    DecodeCase{"CutByAscii", "\xE2\x82z", 0, 0}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

// Replacement goes byte by byte: the cut sequence E2 82 yields two U+FFFD, not one. After a bad
// byte decoding resumes at the very next one, so in E2 C3 A9 only E2 is lost and C3 A9 is kept.
TEST(ValidUtf8, KeepsWellFormedTextAndReplacesEachOtherByte) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"v\xFE.stl", std::string("v") + kReplacement + ".stl"},
        {"cut\xE2\x82.stl", std::string("cut") + kReplacement + kReplacement + ".stl"},
        {"\xE2\xC3\xA9", std::string(kReplacement) + "\xC3\xA9"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.in);
        EXPECT_EQ(platform::ValidUtf8(testCase.in), testCase.out);
    }
}

// A high surrogate counts only when a low one follows it, so DC00 D800, the pair in reverse order,
// gives two replacements.
TEST(Utf16ToUtf8, ShowsEveryUnpairedSurrogateAsReplacement) {
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"caf\u00E9 \U0001F600", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {std::u16string{u'v', char16_t(0xDCFE), u'x'}, std::string("v") + kReplacement + "x"},
        {std::u16string{char16_t(0xD800)}, kReplacement},
        {std::u16string{char16_t(0xDC00), char16_t(0xD800)},
         std::string(kReplacement) + kReplacement},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(platform::Utf16ToUtf8(testCase.in), testCase.out);
    }
}

#ifndef _WIN32

TEST(AnsiToDisplayUtf8, ShowsBytesThatAreNotUtf8AsReplacement) {
    EXPECT_EQ(platform::AnsiToDisplayUtf8("caf\xC3\xA9.stl"), "caf\xC3\xA9.stl");
    EXPECT_EQ(platform::AnsiToDisplayUtf8("v\xFE\xFF.stl"),
              std::string("v") + kReplacement + kReplacement + ".stl");
}

// The name of a file that is not UTF-8 reaches the same file after a trip through the
// wide strings of the interfaces, and not one whose name has U+FFFD in its place.
TEST(AnsiToWideString, NameNotInUtf8StillNamesItsFile) {
    TempDirectory dir;
    const std::string name = dir.File("v\xFE.stl");
    TempDirectory::Write(name, "mine");
    // A decoy under the name that a lossy conversion would produce: if FE became U+FFFD on the
    // way, the read below would return "unrelated".
    TempDirectory::Write(dir.File("v\xEF\xBF\xBD.stl"), "unrelated");

    const CString wide = platform::AnsiToWideString(name);
    EXPECT_EQ(TempDirectory::Read(platform::WideToAnsiString(wide)), "mine");
}

#else

// Expects a code page such as 1252, where E9 is U+00E9 and 80 is the euro sign.
TEST(AnsiToDisplayUtf8, DecodesTheAnsiCodePage) {
    EXPECT_EQ(platform::AnsiToDisplayUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
}

#endif

} // namespace
