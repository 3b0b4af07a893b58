/*
 * Checks the conversions between ANSI bytes and UTF-16 at two levels: calls that fill a caller's
 * buffer, and calls that convert a whole string. ToWide and ToAnsi wrap the buffer calls in the
 * usual two passes, one to measure and one to write, and the parameterized suites run tables of
 * cases through them. The tables differ by platform: UTF-8 with escapes for malformed bytes
 * outside Windows, code page 1252 on Windows. The tests at the end hold on both and cover length,
 * buffer size and terminator rules.
 */
#include <platform/CodePage.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string ToWide(const std::string& bytes) {
    const int length = static_cast<int>(bytes.size());
    // A null output with size 0 only measures. "caf\xC3\xA9" is 5 bytes but needs 4 units, so the
    // byte count cannot stand in for the result size.
    const int needed = platform::AnsiToWide(bytes.data(), length, nullptr, 0);
    std::u16string out(static_cast<std::size_t>(needed), u'\0');
    const int written = platform::AnsiToWide(bytes.data(), length, out.data(), needed);
    // The measuring and the writing pass must agree; otherwise the string would have a wrong
    // length or unwritten units at its end.
    EXPECT_EQ(written, needed);
    return out;
}

std::string ToAnsi(const std::u16string& units) {
    const int length = static_cast<int>(units.size());
    const int needed = platform::WideToAnsi(units.data(), length, nullptr, 0);
    std::string out(static_cast<std::size_t>(needed), '\0');
    const int written = platform::WideToAnsi(units.data(), length, out.data(), needed);
    EXPECT_EQ(written, needed);
    return out;
}

// Cases of one conversion, named for the test output.
struct AnsiCase {
    const char* name;
    std::string bytes;
    std::u16string units;
};

class AnsiToWideCases : public testing::TestWithParam<AnsiCase> {};

struct WideCase {
    const char* name;
    std::u16string units;
    std::string bytes;
};

class WideToAnsiCases : public testing::TestWithParam<WideCase> {};

#ifndef _WIN32

// Elsewhere the ANSI code page is UTF-8, converted by the platform layer itself.

TEST_P(AnsiToWideCases, DecodesUtf8AndEscapesEveryOtherByte) {
    EXPECT_EQ(ToWide(GetParam().bytes), GetParam().units);
}

// The unit that stands for a byte that is not part of well-formed UTF-8.
constexpr char16_t Escaped(unsigned char byte) {
    // Bytes 0x80 to 0xFF land on 0xDC80 to 0xDCFF, for example 0xFE on 0xDCFE. These are low
    // surrogates, which well-formed text never holds on their own, so an escape cannot be mistaken
    // for a decoded character.
    return static_cast<char16_t>(0xDC00 + byte);
}

// A malformed sequence is escaped byte by byte, and reading resumes at the first byte that can
// start a character: in "\xE2\xC3\xA9" only 0xE2 is escaped, and C3 A9 still gives U+00E9.
// "EncodedEscapeUnit" would decode to 0xDC80, the very unit that stands for byte 0x80; accepting
// it would turn three bytes into one on the way back. "AboveUnicode" would be 0x110000, one past
// the last code point.
INSTANTIATE_TEST_SUITE_P(
    Utf8, AnsiToWideCases,
    testing::Values(
        AnsiCase{"Ascii", "abc", u"abc"}, AnsiCase{"TwoByte", "caf\xC3\xA9", u"caf\u00E9"},
        AnsiCase{"ThreeByte", "\xE2\x82\xAC", u"\u20AC"},
        AnsiCase{"FourByteIsPair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        AnsiCase{"Latin1Byte", "v\xFE.stl",
                 std::u16string{u'v', Escaped(0xFE), u'.', u's', u't', u'l'}},
        AnsiCase{"LoneContinuation", "a\x80z", std::u16string{u'a', Escaped(0x80), u'z'}},
        AnsiCase{"CutSequenceThenAscii", "\xC3(", std::u16string{Escaped(0xC3), u'('}},
        AnsiCase{"CutSequenceThenValid", "\xE2\xC3\xA9", std::u16string{Escaped(0xE2), u'\u00E9'}},
        AnsiCase{"TruncatedAtEnd", "ab\xE2\x82",
                 std::u16string{u'a', u'b', Escaped(0xE2), Escaped(0x82)}},
        AnsiCase{"Overlong", "\xC0\xAF", std::u16string{Escaped(0xC0), Escaped(0xAF)}},
        AnsiCase{"EncodedSurrogate", "\xED\xA0\x80",
                 std::u16string{Escaped(0xED), Escaped(0xA0), Escaped(0x80)}},
        AnsiCase{"EncodedEscapeUnit", "\xED\xB2\x80",
                 std::u16string{Escaped(0xED), Escaped(0xB2), Escaped(0x80)}},
        AnsiCase{"AboveUnicode", "\xF4\x90\x80\x80",
                 std::u16string{Escaped(0xF4), Escaped(0x90), Escaped(0x80), Escaped(0x80)}}),
    [](const testing::TestParamInfo<AnsiCase>& info) { return info.param.name; });

TEST_P(WideToAnsiCases, EncodesUtf8AndGivesEscapedBytesBack) {
    EXPECT_EQ(ToAnsi(GetParam().units), GetParam().bytes);
}

// 0xDC7F and 0xDD00 lie just outside the escape range 0xDC80 to 0xDCFF, so they become '?' and not
// bytes. Pairing goes before escaping: 0xD83D followed by 0xDCFE is the valid pair for U+1F4FE and
// gives its four UTF-8 bytes, not '?' and 0xFE.
INSTANTIATE_TEST_SUITE_P(
    Utf8, WideToAnsiCases,
    testing::Values(
        WideCase{"Ascii", u"abc", "abc"}, WideCase{"Latin", u"caf\u00E9", "caf\xC3\xA9"},
        WideCase{"Euro", u"\u20AC", "\xE2\x82\xAC"},
        WideCase{"Pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        WideCase{"EscapedBytes", std::u16string{u'v', Escaped(0xFE), Escaped(0x80)}, "v\xFE\x80"},
        WideCase{"LoneHigh", std::u16string(1, char16_t(0xD800)), "?"},
        WideCase{"LoneLowBelowEscapes", std::u16string{u'a', char16_t(0xDC7F), u'b'}, "a?b"},
        WideCase{"LoneLowAboveEscapes", std::u16string{char16_t(0xDD00)}, "?"},
        WideCase{"HighThenAscii", std::u16string{char16_t(0xD83D), u'x'}, "?x"},
        WideCase{"HighThenEscape", std::u16string{char16_t(0xD83D), Escaped(0xFE)},
                 "\xF0\x9F\x93\xBE"}),
    [](const testing::TestParamInfo<WideCase>& info) { return info.param.name; });

TEST(CodePage, EveryByteStringGoesThroughWideTextUnchanged) {
    std::string everyByte;
    // In rising order each lead byte is followed by a higher byte, which is no continuation, so no
    // multi-byte sequence is ever completed and all bytes from 0x80 up must survive as escapes.
    for (int byte = 1; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    const std::string cases[] = {everyByte,      "v\xFE.stl",     "\xC3",
                                 "\xF0\x9F\x98", "\xED\xB2\x80x", "caf\xC3\xA9\xE9"};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(ToAnsi(ToWide(bytes)), bytes);
        // The whole-string calls must keep the same promise as the buffer calls, with a CString
        // carrying the escapes in between.
        EXPECT_EQ(platform::WideToAnsiString(platform::AnsiToWideString(bytes)), bytes);
    }
}

#else

// On Windows the conversions are the system's, in its ANSI code page. The
// Windows leg runs under wine with an en-US locale, whose ANSI code page is 1252.

TEST_P(AnsiToWideCases, DecodesCodePage1252) {
    EXPECT_EQ(ToWide(GetParam().bytes), GetParam().units);
}

// Each byte is one character here, so C3 A9, a single letter in UTF-8, gives two. 0x81 has no
// character assigned in this code page and comes out as the unit with the same value.
INSTANTIATE_TEST_SUITE_P(
    CodePage1252, AnsiToWideCases,
    testing::Values(AnsiCase{"Ascii", "abc", u"abc"}, AnsiCase{"Latin", "caf\xE9", u"caf\u00E9"},
                    AnsiCase{"Euro", "\x80", u"\u20AC"}, AnsiCase{"Quote", "\x92", u"\u2019"},
                    AnsiCase{"UndefinedPassesThrough", "a\x81z", u"a\u0081z"},
                    AnsiCase{"Utf8BytesAreTwoCharacters", "\xC3\xA9", u"\u00C3\u00A9"}),
    [](const testing::TestParamInfo<AnsiCase>& info) { return info.param.name; });

TEST_P(WideToAnsiCases, EncodesCodePage1252WithBestFitAndDefaultCharacter) {
    EXPECT_EQ(ToAnsi(GetParam().units), GetParam().bytes);
}

// U+0100 is not in the code page but has a near match, so it becomes "A"; U+4E2D has none and
// becomes '?'. Replacement works per unit, which is why a surrogate pair gives two question marks.
INSTANTIATE_TEST_SUITE_P(
    CodePage1252, WideToAnsiCases,
    testing::Values(WideCase{"Ascii", u"abc", "abc"}, WideCase{"Latin", u"caf\u00E9", "caf\xE9"},
                    WideCase{"Euro", u"\u20AC", "\x80"}, WideCase{"BestFit", u"\u0100", "A"},
                    WideCase{"OutsideCodePage", u"\u4E2D", "?"},
                    WideCase{"LoneHigh", std::u16string(1, char16_t(0xD800)), "?"},
                    WideCase{"PairIsTwoDefaults", u"\U0001F600", "??"}),
    [](const testing::TestParamInfo<WideCase>& info) { return info.param.name; });

#endif

TEST(CodePage, MinusOneLengthConvertsAndCountsTheTerminator) {
    char16_t out[8] = {};
    // The 3 is two letters plus the terminator, which a length of -1 makes part of the text.
    EXPECT_EQ(platform::AnsiToWide("ab", -1, nullptr, 0), 3);
    EXPECT_EQ(platform::AnsiToWide("ab", -1, out, 8), 3);
    EXPECT_EQ(std::u16string(out), u"ab");

    // The '#' filler makes a missing terminator visible: the buffer would then read "ab##".
    char bytes[8] = {'#', '#', '#', '#'};
    EXPECT_EQ(platform::WideToAnsi(u"ab", -1, bytes, 8), 3);
    EXPECT_EQ(std::string(bytes), "ab");
}

TEST(CodePage, TooSmallOutputGivesZero) {
    char16_t out[2] = {};
    // The result is 0, not the number of units that fitted. Since an input of length 0 also gives
    // 0, a caller must look at its input length to tell failure from empty text.
    EXPECT_EQ(platform::AnsiToWide("abcdef", 6, out, 2), 0);
    char bytes[2] = {};
    EXPECT_EQ(platform::WideToAnsi(u"abcdef", 6, bytes, 2), 0);
}

TEST(CodePage, ZeroLengthConvertsNothing) {
    EXPECT_EQ(platform::AnsiToWide("abc", 0, nullptr, 0), 0);
    EXPECT_EQ(platform::WideToAnsi(u"abc", 0, nullptr, 0), 0);
}

TEST(CodePage, AsciiRoundTrips) {
    const std::string text = "C:/Models/part_01.stl";
    char16_t wide[64] = {};
    const int units = platform::AnsiToWide(text.data(), static_cast<int>(text.size()), wide, 64);
    ASSERT_EQ(units, static_cast<int>(text.size()));
    char back[64] = {};
    // ASCII takes one byte per unit, so the same count serves as input length and expected result.
    // A given length adds no terminator to the count, hence the explicit length when the string is
    // rebuilt.
    ASSERT_EQ(platform::WideToAnsi(wide, units, back, 64), units);
    EXPECT_EQ(std::string(back, static_cast<std::size_t>(units)), text);
}

TEST(CodePage, WholeStringConvertsNulsIncluded) {
    EXPECT_EQ(platform::WideToAnsiString(CString()), "");
    // The length comes from the CString and not from a search for the terminator, so the NUL and
    // the "b" behind it are converted too.
    EXPECT_EQ(platform::WideToAnsiString(CString(u"a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(platform::WideToAnsiString(CString(u"caf\u00E9")),
              ToAnsi(std::u16string(u"caf\u00E9")));
}

} // namespace
