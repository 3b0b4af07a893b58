/*
 * Checks where the program believes it is: the path of its executable, the current directory, and
 * the directory it works from. The first tests ask about the running test program itself; the
 * later ones pass made-up program paths to ProgramDirectoryFor and control what else it depends
 * on, namely the current directory and environment variables. Both belong to the whole process, so
 * these tests must not run in parallel threads. Outside Windows a fixture builds a scratch tree to
 * check which folder wins and what is created in it.
 */
#include "NarrowText.h"
#include "ScopedEnvironment.h"
#include "TempDirectory.h"

#include <platform/CodePage.h>
#include <platform/Module.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

CString Wide(const std::string& text) {
    return platform::AnsiToWideString(text);
}

// The path as text ending in one native separator.
std::string Folder(const fs::path& path) {
    std::string text = path.string();
    // A root such as "/" already ends in the separator and must not get a second one.
    if (text.empty() || text.back() != platform::kNativeSeparator) {
        text += platform::kNativeSeparator;
    }
    return text;
}

// Runs the body with the current directory set to folder, then goes back.
template <typename Body>
void InDirectory(const fs::path& folder, Body body) {
    // Taken before the change and absolute, so the way back works even if body removes the folder
    // it runs in. The restore comes after body returns, so body must not throw.
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    body();
    fs::current_path(previous);
}

TEST(Module, ProgramFilePathNamesThisExecutable) {
    const std::string path = Narrow(platform::ProgramFilePath());
    ASSERT_FALSE(path.empty());
    const fs::path file(path);
    EXPECT_TRUE(file.is_absolute());
    EXPECT_TRUE(fs::is_regular_file(file));
    // The stem leaves out ".exe", so one name fits all platforms. It has to match the name under
    // which this test program is built.
    EXPECT_EQ(file.stem().string(), "ZEMRPlatformTests");
    EXPECT_NE(path.find_last_of(platform::kNativeSeparator), std::string::npos);
}

TEST(Module, ProgramDirectoryIsTheExecutablesFolderWithItsSeparator) {
    const std::string file = Narrow(platform::ProgramFilePath());
    const std::string directory = Narrow(platform::ProgramDirectory());
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), platform::kNativeSeparator);
    // The directory must be a prefix of the file path, what follows may hold no separator, and
    // that remainder must be the file name; together these fix the cut at the last separator.
    ASSERT_EQ(file.compare(0, directory.size(), directory), 0);
    EXPECT_EQ(file.find(platform::kNativeSeparator, directory.size()), std::string::npos);
    EXPECT_EQ(file.substr(directory.size()), fs::path(file).filename().string());
}

TEST(Module, CurrentDirectoryFollowsTheProcess) {
    // The temporary folder may be reached through a symbolic link, while the system reports the
    // resolved path, so the link is resolved before comparing.
    const auto temp = fs::canonical(fs::temp_directory_path());
    std::string reported;
    InDirectory(temp, [&] { reported = Narrow(platform::CurrentDirectory()); });

    EXPECT_EQ(fs::path(reported), temp);
    ASSERT_FALSE(reported.empty());
    // A root such as "/" or "C:\" has to keep its separator; such paths have at most 3 characters.
    EXPECT_TRUE(reported.size() <= 3 || reported.back() != platform::kNativeSeparator);
}

TEST(ProgramDirectoryFor, IsTheProgramsFolderOrTheCurrentDirectoryWithOneSeparator) {
    const TempDirectory temp;
    const fs::path work = fs::canonical(temp.Path());
    const fs::path root = work.root_path();
    // The programs named here are never created: the answer comes from the path text. A name
    // without a folder, or no name, falls back to the current directory, which is work during the
    // call.
    const struct {
        const char* name;
        std::string program;
        std::string expected;
    } cases[] = {
        {"program", (work / "opt" / "host" / "host").string(), Folder(work / "opt" / "host")},
        {"program in the root", (root / "host").string(), Folder(root)},
        {"no program path", "", Folder(work)},
        {"program without a folder", "host", Folder(work)},
    };
    ScopedEnvironment environment;
    // Outside Windows a value set by the user running the tests would override the results
    // expected here.
    environment.Set("ZEMR_HOME", std::nullopt);
    for (const auto& c : cases) {
        std::string directory;
        InDirectory(work,
                    [&] { directory = Narrow(platform::ProgramDirectoryFor(Wide(c.program))); });
        EXPECT_EQ(directory, c.expected) << c.name;
    }
}

#ifdef _WIN32

TEST(ProgramDirectoryFor, WindowsKeepsTheProgramsFolder) {
    ScopedEnvironment environment;
    // Set to a different folder to show that it has no influence on Windows.
    environment.Set("ZEMR_HOME", "C:\\elsewhere");
    EXPECT_EQ(Narrow(platform::ProgramDirectoryFor(CString(u"C:\\Apps\\Host\\host.exe"))),
              "C:\\Apps\\Host\\");
}

#else

TEST(ProgramDirectoryFor, CurrentDirectoryUnknownGivesDot) {
    TempDirectory temp;
    const fs::path gone = temp.Path() / "gone";
    fs::create_directory(gone);
    ScopedEnvironment environment;
    environment.Set("ZEMR_HOME", std::nullopt);
    std::string directory;
    InDirectory(temp.Path(), [&] {
        // Removing the folder the process stands in leaves it without a valid current directory.
        // "host" has no folder of its own, so both sources fail and "./" is the last resort.
        fs::current_path(gone);
        fs::remove(gone);
        directory = Narrow(platform::ProgramDirectoryFor(CString(u"host")));
    });
    EXPECT_EQ(directory, "./");
}

// A scratch tree: prefix/bin/zemr with the data folder prefix/share/zemr holding the
// sample print-parameter file, bare/bin/zemr without one, and an empty home.
class ProgramDirectoryRule : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::canonical(m_temp.Path());
        // Only the data folder is made, since its presence beside bin marks an installed layout.
        // The program paths used in the tests need no file behind them.
        fs::create_directories(m_root / "prefix" / "share" / "zemr");
        TempDirectory::Write((m_root / "prefix" / "share" / "zemr" / "PrintParameter.ini").string(),
                             kSample);
        fs::create_directories(m_root / "home");
        // Clears what the surrounding environment may hold, and points HOME into the scratch tree
        // so that the folders made by the calls do not end up in the user's real home.
        m_environment.Set("ZEMR_HOME", std::nullopt)
            .Set("XDG_DATA_HOME", std::nullopt)
            .Set("HOME", (m_root / "home").string());
    }

    std::string DirectoryFor(const std::string& program) {
        std::string directory;
        // Running from the scratch root gives relative values a known base: "mine" in ZEMR_HOME
        // becomes the folder mine below m_root.
        InDirectory(m_root, [&] {
            directory = Narrow(platform::ProgramDirectoryFor(Wide((m_root / program).string())));
        });
        return directory;
    }

    static constexpr const char* kSample = "[PLATFORM]\nWidth=200\n";
    TempDirectory m_temp;
    fs::path m_root;
    ScopedEnvironment m_environment;
};

// The order under test: a non-empty ZEMR_HOME wins. Otherwise, if the program sits directly in bin
// and share/zemr exists beside bin, the answer is zemr below XDG_DATA_HOME, or below .local/share
// in HOME when that variable is unset, empty or relative. In all other cases it is the program's
// own folder. So prefix/bin/zemr with data at "<root>/data" gives data/zemr, while
// prefix/bin/sub/zemr stays in prefix/bin/sub.
TEST_F(ProgramDirectoryRule, FirstRuleThatApplies) {
    // Variable values: std::nullopt unsets; "<root>" stands for the scratch root.
    const struct {
        const char* name;
        std::optional<std::string> zemrHome;
        std::optional<std::string> dataHome;
        const char* program;
        const char* expected; // below the scratch root
        bool installed;       // the user's folder is made and seeded
    } cases[] = {
        {"ZEMR_HOME wins over an installed layout", "<root>/mine", "<root>/data", "prefix/bin/zemr",
         "mine", false},
        {"ZEMR_HOME ending in a separator", "<root>/mine/", std::nullopt, "prefix/bin/zemr", "mine",
         false},
        {"relative ZEMR_HOME, against the current directory", "mine", std::nullopt,
         "prefix/bin/zemr", "mine", false},
        {"empty ZEMR_HOME is unset", "", "<root>/data", "prefix/bin/zemr", "data/zemr", true},
        {"installed, XDG_DATA_HOME", std::nullopt, "<root>/data", "prefix/bin/zemr", "data/zemr",
         true},
        {"installed, HOME", std::nullopt, std::nullopt, "prefix/bin/zemr", "home/.local/share/zemr",
         true},
        {"installed, empty XDG_DATA_HOME", std::nullopt, "", "prefix/bin/zemr",
         "home/.local/share/zemr", true},
        {"installed, relative XDG_DATA_HOME", std::nullopt, "data", "prefix/bin/zemr",
         "home/.local/share/zemr", true},
        {"bin without a data folder", std::nullopt, "<root>/data", "bare/bin/zemr", "bare/bin",
         false},
        {"data folder but not bin", std::nullopt, "<root>/data", "prefix/libexec/zemr",
         "prefix/libexec", false},
        {"below bin", std::nullopt, "<root>/data", "prefix/bin/sub/zemr", "prefix/bin/sub", false},
    };
    const auto value = [&](std::optional<std::string> text) {
        if (text && text->rfind("<root>", 0) == 0) {
            // 6 is the length of "<root>", so "<root>/mine" becomes the root path followed by
            // "/mine". Unset and empty values pass through unchanged and stay distinct, as the
            // table tests both.
            text = m_root.string() + text->substr(6);
        }
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_environment.Set("ZEMR_HOME", value(c.zemrHome)).Set("XDG_DATA_HOME", value(c.dataHome));
        // Earlier rows leave seeded folders behind. Without this, a row that expects nothing to be
        // created would find the folders of the row before it.
        fs::remove_all(m_root / "data");
        fs::remove_all(m_root / "home" / ".local");

        // Has to come before the file checks: this call is what creates and fills the user's
        // folder.
        EXPECT_EQ(DirectoryFor(c.program), Folder(m_root / c.expected));

        const fs::path ini = m_root / c.expected / "ini" / "PrintParameter.ini";
        EXPECT_EQ(fs::exists(ini), c.installed);
        if (c.installed) {
            EXPECT_EQ(TempDirectory::Read(ini.string()), kSample);
            struct stat info {};
            ASSERT_EQ(stat((m_root / c.expected).c_str(), &info), 0);
            // The mask drops the file type bits. What remains must give access to the owner alone.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            EXPECT_EQ(
                std::distance(fs::directory_iterator(ini.parent_path()), fs::directory_iterator()),
                1)
                << "only the copy is left in ini/";
        } else {
            // Outside the installed layout the call must leave no trace on disk, not even the
            // folder it names.
            EXPECT_FALSE(fs::exists(m_root / "data"));
            EXPECT_FALSE(fs::exists(m_root / "home" / ".local"));
            EXPECT_FALSE(fs::exists(m_root / "mine")) << "ZEMR_HOME is used as it stands";
        }
    }
}

TEST_F(ProgramDirectoryRule, UsersOwnParameterFileIsKept) {
    const fs::path ini = m_root / "home" / ".local" / "share" / "zemr" / "ini";
    fs::create_directories(ini);
    // The width differs from the 200 in the sample, so an overwritten file would show in the last
    // check.
    TempDirectory::Write((ini / "PrintParameter.ini").string(), "[PLATFORM]\nWidth=250\n");

    EXPECT_EQ(DirectoryFor("prefix/bin/zemr"), Folder(m_root / "home/.local/share/zemr"));
    EXPECT_EQ(TempDirectory::Read((ini / "PrintParameter.ini").string()),
              "[PLATFORM]\nWidth=250\n");
}

TEST_F(ProgramDirectoryRule, DataFolderWithoutSampleGivesTheUsersFolderWithoutCopy) {
    // Only the sample goes; its folder stays, so the layout still counts as installed. The user's
    // folder and its ini folder are made all the same, and the missing sample is no error.
    fs::remove(m_root / "prefix" / "share" / "zemr" / "PrintParameter.ini");

    EXPECT_EQ(DirectoryFor("prefix/bin/zemr"), Folder(m_root / "home/.local/share/zemr"));
    EXPECT_TRUE(fs::is_directory(m_root / "home/.local/share/zemr/ini"));
    EXPECT_TRUE(fs::is_empty(m_root / "home/.local/share/zemr/ini"));
}

#endif

} // namespace
