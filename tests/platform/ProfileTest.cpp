#include "TempDirectory.h"

#include <platform/CodePage.h>
#include <platform/Profile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kFixture = "[SEC]\n"
                             "KEY=value\n"
                             "MixedCase=mixed\n"
                             "  key2  =   spaced value   \n"
                             "dq=\"quoted value\"\n"
                             "sq='single quoted'\n"
                             "dqpad=\"  padded  \"\n"
                             "unbalanced=\"unbalanced\n"
                             "inner=a \"b\" c\n"
                             "inline=v ; not a comment?\n"
                             "#hash=2\n"
                             "novalue\n"
                             "dup=first\n"
                             "dup=second\n"
                             "empty=\n"
                             "eq=a=b\n"
                             "[Other]\n"
                             "x=1\n"
                             "[ Spaced ]\n"
                             "s=1\n"
                             "  [Indented]  \n"
                             "i=1\n"
                             "[Trail] junk\n"
                             "t=1\n"
                             "[Unclosed\n"
                             "u=1\n"
                             "[Other]\n"
                             "x=2\n"
                             "y=3\n";

struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileReadCases : public testing::TestWithParam<ReadCase> {
protected:
    TempDirectory dir;
};

TEST_P(ProfileReadCases, ReadsAsWindowsDoes) {
    const std::string path = dir.File("read.ini");
    TempDirectory::Write(path, kFixture);
    char buffer[260] = {};
    const unsigned count = platform::GetPrivateProfileStringA(GetParam().section, GetParam().key,
                                                              "DEF", buffer, 260, path.c_str());
    EXPECT_EQ(std::string(buffer), GetParam().expected);
    EXPECT_EQ(count, std::string(GetParam().expected).size());
}

INSTANTIATE_TEST_SUITE_P(
    Fixture, ProfileReadCases,
    testing::Values(ReadCase{"ExactNames", "SEC", "KEY", "value"},
                    ReadCase{"NamesIgnoreCase", "sec", "mixedcase", "mixed"},
                    ReadCase{"ValueAndKeyTrimmed", "SEC", "key2", "spaced value"},
                    ReadCase{"ArgumentsTrimmed", " SEC ", "  key2  ", "spaced value"},
                    ReadCase{"DoubleQuotesStripped", "SEC", "dq", "quoted value"},
                    ReadCase{"SingleQuotesStripped", "SEC", "sq", "single quoted"},
                    ReadCase{"SpacesInsideQuotesKept", "SEC", "dqpad", "  padded  "},
                    ReadCase{"UnbalancedQuoteKept", "SEC", "unbalanced", "\"unbalanced"},
                    ReadCase{"InnerQuotesKept", "SEC", "inner", "a \"b\" c"},
                    ReadCase{"NoInlineComments", "SEC", "inline", "v ; not a comment?"},
                    ReadCase{"HashIsNoComment", "SEC", "#hash", "2"},
                    ReadCase{"LineWithoutEqualsIsNoKey", "SEC", "novalue", "DEF"},
                    ReadCase{"FirstDuplicateKeyWins", "SEC", "dup", "first"},
                    ReadCase{"EmptyValueIsNotDefault", "SEC", "empty", ""},
                    ReadCase{"SplitAtFirstEquals", "SEC", "eq", "a=b"},
                    ReadCase{"MissingKey", "SEC", "nothere", "DEF"},
                    ReadCase{"MissingSection", "Nowhere", "KEY", "DEF"},
                    ReadCase{"EmptySectionName", "", "KEY", "DEF"},
                    ReadCase{"FirstDuplicateSectionWins", "Other", "x", "1"},
                    ReadCase{"LaterDuplicateSectionNotSearched", "Other", "y", "DEF"},
                    ReadCase{"SpacedSectionName", "Spaced", "s", "1"},
                    ReadCase{"IndentedSection", "Indented", "i", "1"},
                    ReadCase{"JunkAfterSection", "Trail", "t", "1"},
                    ReadCase{"UnclosedSectionJoinsPrevious", "Trail", "u", "1"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(ProfileStrings, SeveralKeysReadAsEachAloneWithAnEmptyDefault) {
    TempDirectory dir;
    const std::string path = dir.File("read.ini");
    TempDirectory::Write(path, kFixture + "[Long]\nv=" + std::string(300, 'v') + "\n");
    const std::vector<std::string> keys = {"KEY",     "mixedcase", "  key2  ", "dq", "dqpad",
                                           "novalue", "dup",       "empty",    "eq", "nothere",
                                           "x",       "y",         "v"};
    for (const char* section : {"SEC", "other", " Spaced ", "Long", "Nowhere", ""}) {
        for (const unsigned size : {260u, 4u, 1u}) {
            const std::vector<std::string> values =
                platform::GetPrivateProfileStrings(section, keys, size, path.c_str());
            ASSERT_EQ(values.size(), keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i) {
                char buffer[300] = {};
                platform::GetPrivateProfileStringA(section, keys[i].c_str(), "", buffer, size,
                                                   path.c_str());
                EXPECT_EQ(values[i], buffer) << section << " " << keys[i] << " " << size;
            }
        }
    }
}

TEST(ProfileStrings, MissingFileGivesEmptyValuesAndCreatesNothing) {
    TempDirectory dir;
    const std::string path = dir.File("missing.ini");
    EXPECT_EQ(platform::GetPrivateProfileStrings("SEC", {"a", "b"}, 260, path.c_str()),
              (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

class Profile : public testing::Test {
protected:
    std::string Read(const std::string& path, const char* section, const char* key,
                     const char* fallback = "DEF", unsigned size = 260) {
        char buffer[300] = {};
        platform::GetPrivateProfileStringA(section, key, fallback, buffer, size, path.c_str());
        return buffer;
    }
    TempDirectory dir;
};

TEST_F(Profile, ReadOfMissingFileGivesDefaultAndCreatesNothing) {
    const std::string path = dir.File("missing.ini");
    EXPECT_EQ(Read(path, "Sec", "key"), "DEF");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(Profile, DefaultLosesTrailingSpacesOnly) {
    const std::string path = dir.File("missing.ini");
    EXPECT_EQ(Read(path, "Sec", "key", "DEF   "), "DEF");
    EXPECT_EQ(Read(path, "Sec", "key", "   DEF"), "   DEF");
    EXPECT_EQ(Read(path, "Sec", "key", nullptr), "");
}

TEST_F(Profile, ValueIsCutToBufferSizeMinusOne) {
    const std::string path = dir.File("long.ini");
    TempDirectory::Write(path, "[S]\nlong=" + std::string(300, 'v') + "\nsix=abcdef\n");
    char buffer[300];
    EXPECT_EQ(platform::GetPrivateProfileStringA("S", "long", "", buffer, 260, path.c_str()), 259u);
    EXPECT_EQ(std::string(buffer), std::string(259, 'v'));

    struct Cut {
        unsigned size;
        const char* expected;
    };
    for (const Cut cut : {Cut{4, "abc"}, Cut{6, "abcde"}, Cut{7, "abcdef"}}) {
        EXPECT_EQ(Read(path, "S", "six", "", cut.size), cut.expected) << cut.size;
    }
}

TEST_F(Profile, EveryLineEndReads) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        const std::string path = dir.File("ends.ini");
        TempDirectory::Write(path, "[A]" + end + "a=1" + end + "[B]" + end + "b=2");
        EXPECT_EQ(Read(path, "A", "a"), "1");
        EXPECT_EQ(Read(path, "B", "b"), "2");
    }
}

TEST_F(Profile, ByteOrderMarkIsNotPartOfTheFirstSection) {
    const std::string path = dir.File("bom.ini");
    TempDirectory::Write(path, "\xEF\xBB\xBF[A]\nkey=caf\xC3\xA9\n");
    // The marked UTF-8 text reads in the ANSI code page: unchanged where that
    // is UTF-8, "caf\xE9" in code page 1252.
    char ansi[8] = {};
    const int ansiLength = platform::WideToAnsi(u"caf\u00E9", 4, ansi, 8);
    EXPECT_EQ(Read(path, "A", "key"), std::string(ansi, static_cast<std::size_t>(ansiLength)));
}

TEST_F(Profile, NullKeyListsKeysAndNullSectionListsSections) {
    const std::string path = dir.File("lists.ini");
    TempDirectory::Write(path, "[Sec]\na=1\nb=2\n[Other]\nc=3\n");
    char buffer[64];
    unsigned count =
        platform::GetPrivateProfileStringA("Sec", nullptr, "", buffer, 64, path.c_str());
    EXPECT_EQ(std::string(buffer, count + 1), std::string("a\0b\0\0", 5));
    count = platform::GetPrivateProfileStringA(nullptr, "ignored", "", buffer, 64, path.c_str());
    EXPECT_EQ(std::string(buffer, count + 1), std::string("Sec\0Other\0\0", 11));

    std::fill(std::begin(buffer), std::end(buffer), '#');
    count = platform::GetPrivateProfileStringA(nullptr, nullptr, "", buffer, 10, path.c_str());
    EXPECT_EQ(count, 8u);
#ifdef _WIN32
    // The Windows leg runs under wine, which leaves the list's closing NUL
    // unwritten when the list is cut; Windows itself writes it.
    EXPECT_EQ(std::string(buffer, 9), std::string("Sec\0Othe\0", 9));
#else
    EXPECT_EQ(std::string(buffer, 10), std::string("Sec\0Othe\0\0", 10));
#endif
}

struct WriteCase {
    const char* name;
    std::string before; // empty: no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

class ProfileWriteCases : public testing::TestWithParam<WriteCase> {
protected:
    TempDirectory dir;

    // Every section, key and value a reader finds in the file, in file order.
    static std::string Listing(const std::string& path) {
        std::vector<char> sections(4096);
        const unsigned sectionsLength = platform::GetPrivateProfileStringA(
            nullptr, nullptr, "", sections.data(), 4096, path.c_str());
        std::string listing;
        for (const char* section = sections.data(); section < sections.data() + sectionsLength;
             section += std::strlen(section) + 1) {
            listing += "[" + std::string(section) + "]\n";
            std::vector<char> keys(4096);
            const unsigned keysLength = platform::GetPrivateProfileStringA(
                section, nullptr, "", keys.data(), 4096, path.c_str());
            for (const char* key = keys.data(); key < keys.data() + keysLength;
                 key += std::strlen(key) + 1) {
                char value[260] = {};
                platform::GetPrivateProfileStringA(section, key, "", value, 260, path.c_str());
                listing += std::string(key) + "=" + value + "\n";
            }
        }
        return listing;
    }
};

TEST_P(ProfileWriteCases, ChangesOnlyItsOwnLine) {
    const WriteCase& c = GetParam();
    const std::string path = dir.File("write.ini");
    if (!c.before.empty()) {
        TempDirectory::Write(path, c.before);
    }
    EXPECT_TRUE(platform::WritePrivateProfileStringA(c.section, c.key, c.value, path.c_str()));
#ifdef _WIN32
    // On Windows the write is the system's own, and how it lays out the bytes
    // around the changed line differs between Windows versions and wine (wine
    // rewrites the whole file with CRLF). A reader must see the same sections,
    // keys and values as in the expected file.
    const std::string expectedPath = dir.File("expected.ini");
    TempDirectory::Write(expectedPath, c.after);
    EXPECT_EQ(Listing(path), Listing(expectedPath));
#else
    EXPECT_EQ(TempDirectory::Read(path), c.after);
#endif
}

#ifdef _WIN32
#define NL "\r\n"
#else
#define NL "\n"
#endif

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileWriteCases,
    testing::Values(
        WriteCase{"NewFileUsesPlatformLineEnd", "", "Sec", "key", "val", "[Sec]" NL "key=val" NL},
        WriteCase{"NewKeyAtEndOfSection", "[Sec]\r\nkey=val\r\n[B]\r\nb=1\r\n", "Sec", "k2", "v2",
                  "[Sec]\r\nkey=val\r\nk2=v2\r\n[B]\r\nb=1\r\n"},
        WriteCase{"NewSectionAppendedWithoutBlankLine", "[Sec]\nkey=val\n", "New", "a", "b",
                  "[Sec]\nkey=val\n[New]\na=b\n"},
        WriteCase{"NewKeyBeforeBlankLines", "[A]\na=1\n\n[B]\nb=1\n", "A", "new", "x",
                  "[A]\na=1\nnew=x\n\n[B]\nb=1\n"},
        WriteCase{"OverwriteKeepsFileSpellingAndPlace",
                  "[Sect]\r\nFirst=1\r\nMyKey = old value \r\nLast=3\r\n", "SECT", "mykey", "new",
                  "[Sect]\r\nFirst=1\r\nMyKey=new\r\nLast=3\r\n"},
        WriteCase{"UntouchedBytesAndLineEndsKept",
                  "; header comment\n\n[A]\n  a  =  1  \n# hash\nnovalue\n\n\n[B]\nb=\"q\"\n", "B",
                  "b", "2",
                  "; header comment\n\n[A]\n  a  =  1  \n# hash\nnovalue\n\n\n[B]\nb=2\n"},
        WriteCase{"LeadingSpacesOfValueDropped", "[S]\n", "S", "k", "   lead and trail   ",
                  "[S]\nk=lead and trail   \n"},
        WriteCase{"LeadingSpacesOfKeyDropped", "[S]\n", "S", "  sk  ", "v", "[S]\nsk  =v\n"},
        WriteCase{"QuotesWrittenVerbatim", "[S]\n", "S", "q", "\"quoted\"", "[S]\nq=\"quoted\"\n"},
        WriteCase{"EmptyValue", "[S]\n", "S", "e", "", "[S]\ne=\n"},
        WriteCase{"NullValueRemovesKeyLine", "[A]\na=1\nb=2\n", "A", "a", nullptr, "[A]\nb=2\n"},
        WriteCase{"RemovingLastKeyKeepsSection", "[A]\na=1\n", "A", "a", nullptr, "[A]\n"},
        WriteCase{"NullKeyRemovesSection", "[A]\na=1\n[B]\nb=2\n", "A", nullptr, nullptr,
                  "[B]\nb=2\n"},
        WriteCase{"SameValueLeavesFileAlone", "[A]\na = 1\n", "A", "a", "1", "[A]\na = 1\n"},
        WriteCase{"OnlyFirstDuplicateChanges", "[A]\nk=1\nk=2\n[A]\nk=3\n", "a", "K", "9",
                  "[A]\nk=9\nk=2\n[A]\nk=3\n"},
        WriteCase{"NoFinalLineEndGetsOne", "[A]\na=1", "A", "b", "2", "[A]\na=1\nb=2\n"},
        WriteCase{"ByteOrderMarkKept", "\xEF\xBB\xBF[A]\r\na=1\r\n", "A", "a", "2",
                  "\xEF\xBB\xBF[A]\r\na=2\r\n"},
        WriteCase{"RawBytesWritten", "[A]\n", "A", "v", "caf\xE9", "[A]\nv=caf\xE9\n"},
        WriteCase{"CarriageReturnLineEndsKept", "[A]\ra=1\r", "A", "b", "2", "[A]\ra=1\rb=2\r"},
        WriteCase{"RemovingMissingKeyLeavesFileAlone", "[A]\r\na = 1\n", "A", "b", nullptr,
                  "[A]\r\na = 1\n"},
        WriteCase{"RemovingMissingSectionLeavesFileAlone", "[A]\na = 1", "B", nullptr, nullptr,
                  "[A]\na = 1"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST_F(Profile, DeletingFromMissingFileCreatesNothing) {
    const std::string path = dir.File("none.ini");
    EXPECT_TRUE(platform::WritePrivateProfileStringA("A", "a", nullptr, path.c_str()));
    EXPECT_TRUE(platform::WritePrivateProfileStringA("A", nullptr, nullptr, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(Profile, WriteIntoMissingDirectoryFailsAndCreatesNothing) {
    const std::string path = dir.File("no/such/dir.ini");
    EXPECT_FALSE(platform::WritePrivateProfileStringA("A", "a", "1", path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir.File("no")));
}

TEST_F(Profile, WrittenValueReadsBack) {
    const std::string path = dir.File("round.ini");
    ASSERT_TRUE(platform::WritePrivateProfileStringA("Print", "Speed", "42.50", path.c_str()));
    ASSERT_TRUE(platform::WritePrivateProfileStringA("print", "SPEED", "43.00", path.c_str()));
    EXPECT_EQ(Read(path, "PRINT", "speed"), "43.00");
}

} // namespace
