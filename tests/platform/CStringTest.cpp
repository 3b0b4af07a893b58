/*
 * Pins down how CString builds, joins and compares UTF-16 text. Lengths count units, a NUL inside
 * the text survives when the length is given, and a terminator follows the last unit.
 */
#include "CStringUnits.h"

#include <platform/CString.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CString, DefaultIsEmptyAndTerminated) {
    const CString text;
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(text.GetLength(), 0);
    ASSERT_NE(text.GetString(), nullptr);
    EXPECT_EQ(text.GetString()[0], u'\0');
}

TEST(CString, PointerConstructorStopsAtFirstNul) {
    const char16_t units[] = {u'a', u'b', u'\0', u'c', u'\0'};
    // With no length given, the first NUL ends the text, so the 'c' at index 3 is not taken.
    const CString text(units);
    EXPECT_EQ(Units(text), u"ab");
}

TEST(CString, LengthConstructorKeepsEmbeddedNuls) {
    const char16_t units[] = {u'a', u'\0', u'c'};
    const CString text(units, 3);
    EXPECT_EQ(text.GetLength(), 3);
    EXPECT_EQ(Units(text), std::u16string(units, 3));
    // Index 3 is one past the text. The source array has no terminator, so the CString must have
    // added this one.
    EXPECT_EQ(text.GetString()[3], u'\0');
}

TEST(CString, NullOrNonPositiveLengthGivesEmpty) {
    EXPECT_TRUE(CString(nullptr).IsEmpty());
    EXPECT_TRUE(CString(u"abc", 0).IsEmpty());
    EXPECT_TRUE(CString(u"abc", -2).IsEmpty());
}

TEST(CString, ConcatenationWithEveryOperandKind) {
    CString text(u"ab");
    text += CString(u"cd");
    text += u"ef";
    text += u'g';
    EXPECT_EQ(Units(text), u"abcdefg");

    EXPECT_EQ(Units(CString(u"x") + CString(u"y")), u"xy");
    EXPECT_EQ(Units(CString(u"x") + u"yz"), u"xyz");
    EXPECT_EQ(Units(u"wx" + CString(u"y")), u"wxy");
    EXPECT_EQ(Units(CString(u"x") + u'!'), u"x!");
    EXPECT_EQ(Units(u'!' + CString(u"x")), u"!x");
}

TEST(CString, ComparisonIsUnitByUnit) {
    EXPECT_TRUE(CString(u"abc") == CString(u"abc"));
    EXPECT_FALSE(CString(u"abc") == CString(u"abC"));
    EXPECT_TRUE(CString(u"abc") != CString(u"ab"));
    EXPECT_TRUE(CString(u"abc") == u"abc");
    // A comparison that stopped at the NUL would call these two equal.
    EXPECT_TRUE(CString(u"a\0b", 3) != CString(u"a"));
}

} // namespace
