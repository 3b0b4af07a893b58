/*
 * Checks text conversion between narrow ANSI strings and CString in both directions, and the
 * directory reported for the running program. Literals go in and are compared with expected
 * literals, so the tests share no state and can run in any order. For non-ASCII text the expected
 * bytes are picked at compile time, since the narrow form depends on the platform while the wide
 * form does not.
 */
#include <modelop/ZEMRTextConversion.h>

#include <platform/Module.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextConversionTest, EmptyAndNullTextGiveEmptyStrings) {
    EXPECT_TRUE(ZEMRCAD::MultiByteToWideChar_ZEMR("").IsEmpty());
    EXPECT_TRUE(ZEMRCAD::MultiByteToWideChar_ZEMR(nullptr).IsEmpty());
    EXPECT_EQ(ZEMRCAD::WideCharToMultiByte_ZEMR(CString()), "");
}

TEST(TextConversionTest, AsciiTextGoesBothWaysUnchanged) {
    const char* texts[] = {"a", "C:\\models\\cube.stl", "/var/tmp/x y.stl", "PrintModel 123"};
    for (const char* text : texts) {
        const CString wide = ZEMRCAD::MultiByteToWideChar_ZEMR(text);
        EXPECT_EQ(wide.GetLength(), static_cast<int>(std::string(text).size())) << text;
        EXPECT_EQ(ZEMRCAD::WideCharToMultiByte_ZEMR(wide), text);
    }
}

TEST(TextConversionTest, WideStringWithEmbeddedNulEndsAtTheNul) {
    const char16_t units[] = {u'a', u'b', u'\0', u'c', u'd'};
    // The explicit length puts all five units into the CString, the NUL included, yet the narrow
    // result stops after two: "c" and "d" are dropped.
    const CString wide(units, 5);

    EXPECT_EQ(ZEMRCAD::WideCharToMultiByte_ZEMR(wide), "ab");
}

TEST(TextConversionTest, CharacterWithoutAnsiFormBecomesTheDefaultCharacter) {
    // 0xD800 opens a surrogate pair, but 'y' cannot close it, so the unit forms no character.
    // Exactly one '?' takes its place and both neighbours stay.
    const char16_t units[] = {u'x', char16_t(0xD800), u'y'};

    EXPECT_EQ(ZEMRCAD::WideCharToMultiByte_ZEMR(CString(units, 3)), "x?y");
}

// The ANSI code page is UTF-8 on Linux and 1252 on the Windows leg.
TEST(TextConversionTest, NonAsciiTextUsesTheAnsiCodePage) {
#ifdef _WIN32
    const std::string cafe = "caf\xE9";
    const std::string han = "?"; // not in code page 1252: the default character
#else
    const std::string cafe = "caf\xC3\xA9";
    const std::string han = "\xE4\xB8\xAD";
#endif
    EXPECT_EQ(ZEMRCAD::WideCharToMultiByte_ZEMR(CString(u"caf\u00E9")), cafe);
    EXPECT_TRUE(ZEMRCAD::MultiByteToWideChar_ZEMR(cafe.c_str()) == CString(u"caf\u00E9"));
    EXPECT_EQ(ZEMRCAD::WideCharToMultiByte_ZEMR(CString(u"\u4E2D")), han);
}

TEST(TextConversionTest, ProgramDirectoryEndsInTheSeparatorAndPrefixesTheProgram) {
    const CString dir = ZEMRCAD::getFileDirPath();
    const CString program = platform::ProgramFilePath();

    ASSERT_GT(dir.GetLength(), 0);
    EXPECT_EQ(dir.GetString()[dir.GetLength() - 1], platform::kPathSeparator);
    ASSERT_FALSE(program.IsEmpty());
    // Together with the loop below, this shows the directory is cut at the last separator: it is a
    // prefix of the program path, and no separator is left in the remainder.
    EXPECT_TRUE(CString(program.GetString(), dir.GetLength()) == dir);
    for (int i = dir.GetLength(); i < program.GetLength(); ++i) {
        EXPECT_NE(program.GetString()[i], platform::kPathSeparator);
    }
}

} // namespace
