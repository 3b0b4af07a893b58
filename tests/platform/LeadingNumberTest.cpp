/*
 * Checks how ReadLeadingNumber takes a number from the start of a text under the rules Integer,
 * Decimal and DecimalWord, for narrow and for UTF-16 text. Each table row gives a text, the
 * expected value and the number of characters used up; ExpectRead makes the comparison for all the
 * tables. The last test goes without a table and compares random decimal texts with strtod.
 */
#include <platform/LeadingNumber.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace {

using platform::NumberRule;
using platform::ReadLeadingNumber;

constexpr double kInf = std::numeric_limits<double>::infinity();
// A double holds each 32-bit int exactly, so the clamped limits can be compared without tolerance.
constexpr double kIntMax = std::numeric_limits<int>::max();
constexpr double kIntMin = std::numeric_limits<int>::min();

template <class Text>
struct NumberCase {
    const char* name;
    Text text;
    double value;
    // Counts everything up to the end of the number, skipped space and sign included: "  42abc"
    // gives 4. Space with no number behind it counts as 0.
    std::size_t length; // 0: the text begins with no number
};

template <class Text>
void ExpectRead(const NumberCase<Text>& c, NumberRule rule) {
    const platform::LeadingNumber read = ReadLeadingNumber(c.text, rule);
    EXPECT_EQ(read.value, c.value);
    // 0.0 == -0.0 is true, so the check above cannot see a wrong sign. "-0" must give plain zero
    // as an Integer but negative zero as a Decimal.
    EXPECT_EQ(std::signbit(read.value), std::signbit(c.value)) << "sign of " << read.value;
    EXPECT_EQ(read.length, c.length);
}

template <class Text>
std::string CaseName(const testing::TestParamInfo<NumberCase<Text>>& info) {
    return info.param.name;
}

using Narrow = NumberCase<std::string>;
using Wide = NumberCase<std::u16string>;

class IntegerText : public testing::TestWithParam<Narrow> {};

TEST_P(IntegerText, ReadsAsStrtolClampedToInt) {
    ExpectRead(GetParam(), NumberRule::Integer);
}

// Out-of-range values clamp, but all their digits are still used up: "2147483648" gives 2147483647
// with length 10. Range cannot be judged by digit count, as the 25 characters of "LeadingZeros"
// are just 42. In "\xA0\x35" the 5 is written as \x35 because a hex escape would swallow a plain 5
// that follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerText,
    testing::Values(Narrow{"Plain", "42", 42, 2}, Narrow{"SpaceAndUnit", "  42abc", 42, 4},
                    Narrow{"Negative", "-5", -5, 2}, Narrow{"Plus", "+8", 8, 2},
                    Narrow{"EveryCSpace", " \t\n\v\f\r7", 7, 7},
                    Narrow{"StopsAtPoint", "2.9", 2, 1}, Narrow{"HexIsItsZero", "0x10", 0, 1},
                    Narrow{"Text", "abc", 0, 0}, Narrow{"Empty", "", 0, 0},
                    Narrow{"SpaceAfterSign", "+ 3", 0, 0}, Narrow{"TwoSigns", "+-5", 0, 0},
                    Narrow{"NarrowNoBreakSpaceIsNoSpace", "\xA0\x35", 0, 0},
                    Narrow{"Largest", "2147483647", kIntMax, 10},
                    Narrow{"Smallest", "-2147483648", kIntMin, 11},
                    Narrow{"JustAbove", "2147483648", kIntMax, 10},
                    Narrow{"JustBelow", "-2147483649", kIntMin, 11},
                    Narrow{"FarAbove", "99999999999999999999999", kIntMax, 23},
                    Narrow{"LeadingZeros", "0000000000000000000000042", 42, 25},
                    Narrow{"NegativeZero", "-0", 0, 2}),
    CaseName<std::string>);

class DecimalText : public testing::TestWithParam<Narrow> {};

TEST_P(DecimalText, ReadsAsTheOlderRuntimesStrtod) {
    ExpectRead(GetParam(), NumberRule::Decimal);
}

// Enough zeros to leave the range of double by digits alone: a 1 before them makes 1e400, and a 1
// after them behind "0." makes 1e-401.
const std::string kFourHundredZeros(400, '0');

// An exponent counts only if it has a digit: "1e+" and "5E-.25" fall back to the number before the
// letter, with length 1. Digits and exponent are weighed together, so 1e400 with "e-10" is 1e390
// and still infinite, and 1e-401 with "e10" is 1e-391 and still zero. The exponents of twenty
// nines exceed 64 bits and must saturate instead of wrapping. Underflow keeps the sign, and a zero
// stays zero whatever its exponent. Hex, "inf" and "nan", which the current C strtod accepts, are
// not read as such.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalText,
    testing::Values(
        Narrow{"Fraction", "2.9", 2.9, 3}, Narrow{"Unit", "12 mm", 12, 2},
        Narrow{"SpaceSignAndText", "  -7x", -7, 4}, Narrow{"Plus", "+8", 8, 2},
        Narrow{"EveryCSpace", " \t\n\v\f\r7", 7, 7}, Narrow{"Exponent", "-.5e+2x", -50, 6},
        Narrow{"UpperExponent", "1E3", 1000, 3}, Narrow{"NoExponentDigit", "1e", 1, 1},
        Narrow{"NoExponentDigitAfterSign", "1e+", 1, 1},
        Narrow{"ExponentThenPoint", "5E-.25", 5, 1}, Narrow{"TrailingPoint", "5.", 5, 2},
        Narrow{"LeadingPoint", ".5", 0.5, 2}, Narrow{"PointOnly", ".", 0, 0},
        Narrow{"Comma", "1,5", 1, 1}, Narrow{"SpaceAfterSign", "+ 3", 0, 0},
        Narrow{"TwoSigns", "+-5", 0, 0}, Narrow{"HexIsItsZero", "0x1A", 0, 1},
        Narrow{"Inf", "inf", 0, 0}, Narrow{"NegativeInfinity", "-infinity", 0, 0},
        Narrow{"Nan", "nan", 0, 0}, Narrow{"Empty", "", 0, 0},
        Narrow{"NarrowNoBreakSpaceIsNoSpace", "\xA0\x35", 0, 0},
        Narrow{"NegativeZero", "-0", -0.0, 2},
        Narrow{"SixteenDigits", "123.4567890123456", 123.4567890123456, 17},
        Narrow{"TwentyDigits", "0.12345678901234567890", 0.12345678901234567890, 22},
        Narrow{"Overflow", "1e400", kInf, 5}, Narrow{"NegativeOverflow", "-1e400", -kInf, 6},
        Narrow{"OverflowByDigits", "1" + kFourHundredZeros, kInf, 401},
        Narrow{"OverflowDespiteNegativeExponent", "1" + kFourHundredZeros + "e-10", kInf, 405},
        Narrow{"HugeExponent", "1e99999999999999999999", kInf, 22},
        Narrow{"Underflow", "1e-400", 0, 6}, Narrow{"NegativeUnderflow", "-1e-400", -0.0, 7},
        Narrow{"UnderflowByDigits", "0." + kFourHundredZeros + "1", 0, 403},
        Narrow{"UnderflowDespitePositiveExponent", "0." + kFourHundredZeros + "1e10", 0, 406},
        Narrow{"HugeNegativeExponent", "1e-99999999999999999999", 0, 23},
        Narrow{"Subnormal", "1e-310", 1e-310, 6}, Narrow{"ZeroWithHugeExponent", "0e99999", 0, 7},
        Narrow{"Largest", "1.7976931348623157e308", 1.7976931348623157e308, 22}),
    CaseName<std::string>);

class DecimalWordText : public testing::TestWithParam<Narrow> {};

TEST_P(DecimalWordText, ReadsTheDecimalNumberRightAtTheStart) {
    ExpectRead(GetParam(), NumberRule::DecimalWord);
}

// Unlike Decimal, this rule skips no space, so " 5" has no number at its start. In "-1.5e3Y2" the
// first 6 characters give -1500 and "Y2" is left for the next read; in "5E-.25" the E is left in
// the same way.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalWordText,
                         testing::Values(Narrow{"Whole", "5", 5, 1},
                                         Narrow{"UpToTheNextWord", "-1.5e3Y2", -1500, 6},
                                         Narrow{"ExponentLetterStartsTheNextWord", "5E-.25", 5, 1},
                                         Narrow{"SpaceFirst", " 5", 0, 0},
                                         Narrow{"LetterFirst", "X5", 0, 0},
                                         Narrow{"Plus", "+2", 2, 2}, Narrow{"Empty", "", 0, 0},
                                         Narrow{"Overflow", "1e400", kInf, 5}),
                         CaseName<std::string>);

class WideDecimalText : public testing::TestWithParam<Wide> {};

TEST_P(WideDecimalText, ReadsAsTheOlderRuntimesWcstod) {
    ExpectRead(GetParam(), NumberRule::Decimal);
}

// The no-break space U+00A0 is skipped in wide text and counted in the length, though the narrow
// byte 0xA0 is not; the em space U+2003 is not skipped either. Only ASCII digits count: full-width
// digits start no number, and the Arabic digit U+0661 ends one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WideDecimalText,
    testing::Values(Wide{"SpaceAndUnit", u"  140mm", 140, 5}, Wide{"Blank", u"   ", 0, 0},
                    Wide{"NoBreakSpace", u"\u00A05", 5, 2},
                    Wide{"OtherSpacesAreNoSpace", u"\u20035", 0, 0},
                    Wide{"Exponent", u"-.5e+2x", -50, 6}, Wide{"Comma", u"1,5", 1, 1},
                    Wide{"NoExponentDigit", u"1e", 1, 1}, Wide{"SpaceAfterSign", u"+ 3", 0, 0},
                    Wide{"HexIsItsZero", u"0x1A", 0, 1}, Wide{"Inf", u"inf", 0, 0},
                    Wide{"Nan", u"nan", 0, 0}, Wide{"Overflow", u"1e400", kInf, 5},
                    Wide{"Underflow", u"1e-400", 0, 6},
                    Wide{"TwentyDigits", u"0.12345678901234567890", 0.12345678901234567890, 22},
                    Wide{"FullWidthDigitsAreNoDigits", u"\uFF11\uFF12", 0, 0},
                    Wide{"DigitBeyondAscii", u"1\u0661", 1, 1}),
    CaseName<std::u16string>);

class WideIntegerText : public testing::TestWithParam<Wide> {};

TEST_P(WideIntegerText, ReadsAsWcstolClampedToInt) {
    ExpectRead(GetParam(), NumberRule::Integer);
}

// The length of 4 in the first row is the no-break space, the sign and two digits.
INSTANTIATE_TEST_SUITE_P(Cases, WideIntegerText,
                         testing::Values(Wide{"NoBreakSpaceAndSign", u"\u00A0-12", -12, 4},
                                         Wide{"StopsAtPoint", u"2.9", 2, 1},
                                         Wide{"FarAbove", u"99999999999", kIntMax, 11},
                                         Wide{"Text", u"abc", 0, 0}),
                         CaseName<std::u16string>);

// Random decimal texts of up to 20 digits, with and without an exponent, read as the C
// library reads them: the quick reading of short numbers must round as it does.
TEST(DecimalNumbers, AreCorrectlyRoundedAsTheCLibraryReadsThem) {
    // The fixed seed repeats the same texts on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> digitCount(1, 20);
    // Reaches past both ends of the range of double, roughly 4.9e-324 to 1.8e308, so subnormals,
    // zeros and infinities can turn up as well.
    std::uniform_int_distribution<int> exponent(-330, 310);
    for (int i = 0; i < 20000; ++i) {
        std::string text = (i % 3 == 0) ? "-" : "";
        const int count = digitCount(random);
        // At 0 the text starts with the point; at count the loop below never gets there, and the
        // text has no point at all.
        const int point = std::uniform_int_distribution<int>(0, count)(random);
        for (int d = 0; d < count; ++d) {
            if (d == point) {
                text += '.';
            }
            text += static_cast<char>('0' + digit(random));
        }
        // Signs come every third round and exponents every fourth, so each combination of the two
        // turns up within twelve rounds.
        if (i % 4 == 0) {
            text += "e" + std::to_string(exponent(random));
        }
        const double expected = std::strtod(text.c_str(), nullptr);
        const platform::LeadingNumber read = ReadLeadingNumber(text, NumberRule::Decimal);
        // The comparison is exact, so an error in the last bit fails. The assertion ends the test
        // at the first bad text and prints it.
        ASSERT_EQ(read.value, expected) << text;
        // The text holds nothing but the number, so all of it must be used up.
        ASSERT_EQ(read.length, text.size()) << text;
    }
}

} // namespace
