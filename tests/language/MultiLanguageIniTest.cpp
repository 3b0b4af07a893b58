/*
 * Tests how ZEMRMultiLanguageIni chooses texts and the Chinese flag, by writing small ini files to
 * a temporary directory and querying the shared object. The fixture points that object at its own
 * path before a test and back at the default path afterwards. Without this, paths and overrides
 * from one test would reach the next.
 */
#include <common/ZEMRMultiLanguageIni.h>

#include <platform/CString.h>
#include <platform/Module.h>

#include <gtest/gtest.h>

#include "NarrowText.h"
#include "TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// "Chinese" in Chinese, as UTF-8 bytes.
const std::string kChineseText = "\xE4\xB8\xAD\xE6\x96\x87";

// A language file in a directory of its own, removed afterwards; the
// singleton reads it while the fixture lives.
class LanguageFile : public ::testing::Test {
protected:
    // Sets only the path. The file does not exist until a test calls Write, which the missing-file
    // test relies on.
    void SetUp() override {
        m_file = m_dir.Path() / "Language.ini";
        language->SetLanguageFile(m_file.string());
    }
    // The object outlives the fixture, while the directory is removed with m_dir.
    // LanguageFileLocation also expects to find the default path in place.
    void TearDown() override {
        language->SetLanguageFile(ZEMRMultiLanguageIni::DefaultLanguageFile());
    }

    // Writes the file: the current language line (none when empty) and two
    // languages with a text for id 1001 each.
    void Write(const std::string& current) {
        // Opening truncates, so a second Write replaces the first; binary mode keeps the line ends
        // as plain \n on every platform.
        std::ofstream out(m_file, std::ios::binary);
        out << "[Language]\n";
        if (!current.empty()) {
            out << "Current=" << current << "\n";
        }
        out << "[English]\n1001=Height out of range\n1002=Ready\n";
        out << "[Chinese]\n1001=" << kChineseText << "\n";
    }

    ZEMRMultiLanguageIni* language = ZEMRMultiLanguageIni::GetFileIniObject();
    TempDirectory m_dir{"zemr-language-"};
    fs::path m_file;
};

struct CurrentLanguageCase {
    const char* current;
    int chinese;
    std::string text1001;
};

class CurrentLanguage : public LanguageFile,
                        public ::testing::WithParamInterface<CurrentLanguageCase> {};

TEST_P(CurrentLanguage, ChoosesTheSectionAndTheChineseFlag) {
    const CurrentLanguageCase& c = GetParam();
    Write(c.current);
    std::string text;

    const int found = language->GetControlName(1001, text);

    EXPECT_EQ(language->IsChinese(), c.chinese);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(text, c.text1001);
}

// The section is named [Chinese], so CHINESE shows that case is ignored. The empty setting writes
// no Current line and must fall back to English.
INSTANTIATE_TEST_SUITE_P(Settings, CurrentLanguage,
                         ::testing::Values(CurrentLanguageCase{"English", 0, "Height out of range"},
                                           CurrentLanguageCase{"", 0, "Height out of range"},
                                           CurrentLanguageCase{"Chinese", 1, kChineseText},
                                           CurrentLanguageCase{"CHINESE", 1, kChineseText}));

// No SetLanguageFile call comes between the writes, so a cached answer would fail here.
TEST_F(LanguageFile, IsReadAgainOnEveryCall) {
    Write("English");
    const int before = language->IsChinese();

    Write("Chinese");

    EXPECT_EQ(before, 0);
    EXPECT_EQ(language->IsChinese(), 1);
}

// Id 1002 exists only under [English]: there is no fallback to that section, and the caller's
// earlier text is cleared.
TEST_F(LanguageFile, AnIdWithoutTextGivesAnEmptyText) {
    Write("Chinese");
    std::string text = "earlier text";

    const int found = language->GetControlName(1002, text);

    EXPECT_EQ(found, 0);
    EXPECT_EQ(text, "");
}

TEST_F(LanguageFile, MissingFileGivesNoTextAndEnglish) {
    std::string text;

    EXPECT_EQ(language->GetControlName(1001, text), 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(language->IsChinese(), 0);
    // Asking for texts must not create the file.
    EXPECT_FALSE(fs::exists(m_file));
}

TEST_F(LanguageFile, SetTextAndSetChineseGoAheadOfTheFileUntilItIsSetAgain) {
    Write("English");
    language->SetText(1001, "Override");
    language->SetText(4242, "New");
    language->SetChinese(true);
    std::string overridden, added, afterReset;

    language->GetControlName(1001, overridden);
    language->GetControlName(4242, added);
    const int chinese = language->IsChinese();
    // The path is unchanged, yet setting it again has to drop the overridden text and flag.
    language->SetLanguageFile(m_file.string());
    language->GetControlName(1001, afterReset);

    EXPECT_EQ(overridden, "Override");
    EXPECT_EQ(added, "New");
    EXPECT_EQ(chinese, 1);
    EXPECT_EQ(afterReset, "Height out of range");
    EXPECT_EQ(language->IsChinese(), 0);
}

TEST(LanguageFileLocation, LiesBelowTheProgramDirectory) {
    const std::string program = Narrow(platform::ProgramFilePath());
    // The + 1 keeps the trailing separator. With no separator, npos + 1 wraps to 0 and the
    // directory is empty.
    const std::string directory = program.substr(0, program.find_last_of("\\/") + 1);

    EXPECT_EQ(ZEMRMultiLanguageIni::DefaultLanguageFile(),
              directory + "language" + platform::kNativeSeparator + "Language.ini");
    EXPECT_EQ(ZEMRMultiLanguageIni::GetFileIniObject()->GetLanguageFile(),
              ZEMRMultiLanguageIni::DefaultLanguageFile());
}

} // namespace
