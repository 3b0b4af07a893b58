#include "DeathTestFolder.h"
#include "ScopedEnvironment.h"
#include "TempDirectory.h"

#include <platform/AnonymousFile.h>
#include <platform/File.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

std::size_t EntryCount(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Writes text into the file at path, opened again by it; false when that fails.
bool WriteThrough(const std::string& path, const std::string& text) {
    platform::FileResult opened;
    std::FILE* file = platform::OpenExistingFile(path, platform::FileAccess::Write, opened);
    if (file == nullptr) {
        ADD_FAILURE() << path << ": " << opened.reason;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// The whole content of the file at path, opened again by it; "(cannot open)" when it
// does not open.
std::string ReadThrough(const std::string& path) {
    platform::FileResult opened;
    std::FILE* file = platform::OpenExistingFile(path, platform::FileAccess::Read, opened);
    if (file == nullptr) {
        return "(cannot open)";
    }
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

// A temporary folder of the test's own: the anonymous files are made there.
class AnonymousFileTest : public testing::Test {
protected:
    AnonymousFileTest() {
#ifdef _WIN32
        m_environment.Set("TMP", m_folder.Path().string() + "\\");
        m_environment.Set("TEMP", m_folder.Path().string() + "\\");
#else
        m_environment.Set("TMPDIR", m_folder.Path().string());
#endif
    }

    TempDirectory m_folder;
    ScopedEnvironment m_environment;
};

TEST_F(AnonymousFileTest, OpensAgainByItsPathForWritingAndReadingAsOftenAsNeeded) {
    const platform::AnonymousFile file("zemr-", ".stl");
    ASSERT_TRUE(file.Result().Ok()) << file.Result().reason;
    ASSERT_FALSE(file.Path().empty());
    EXPECT_EQ(ReadThrough(file.Path()), "");

    ASSERT_TRUE(WriteThrough(file.Path(), "the first content, longer"));
    ASSERT_TRUE(WriteThrough(file.Path(), "the second"));
    EXPECT_EQ(ReadThrough(file.Path()), "the second");
    EXPECT_EQ(ReadThrough(file.Path()), "the second");
}

TEST_F(AnonymousFileTest, NothingIsLeftOnceItGoesAway) {
    std::string path;
    {
        const platform::AnonymousFile file("zemr-", ".stl");
        ASSERT_TRUE(file.Result().Ok()) << file.Result().reason;
        path = file.Path();
        ASSERT_TRUE(WriteThrough(path, "content"));
#ifndef _WIN32
        // Not even while it lives: the file has no name.
        EXPECT_EQ(EntryCount(m_folder.Path()), 0u);
#endif
    }
    EXPECT_EQ(ReadThrough(path), "(cannot open)");
    EXPECT_EQ(EntryCount(m_folder.Path()), 0u);
}

TEST_F(AnonymousFileTest, TemporaryFolderThatIsMissingIsAFailureWithTheReason) {
    ScopedEnvironment missing;
    const std::string folder = m_folder.File("missing");
#ifdef _WIN32
    missing.Set("TMP", folder + "\\").Set("TEMP", folder + "\\");
#else
    missing.Set("TMPDIR", folder);
#endif
    const platform::AnonymousFile file("zemr-", ".stl");
    EXPECT_FALSE(file.Result().Ok());
    EXPECT_FALSE(file.Result().reason.empty());
    EXPECT_EQ(file.Path(), "");
    EXPECT_FALSE(fs::exists(folder));
}

#ifdef _WIN32
// The exit status of the child in the death test below, that the system ended.
constexpr int kKilled = 7;
#endif

// Ends the process at once, as a kill from outside would: no destructor runs.
[[noreturn]] void Kill() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), kKilled);
#else
    raise(SIGKILL);
#endif
    std::_Exit(0);
}

std::function<bool(int)> EndedByKill() {
#ifdef _WIN32
    return testing::ExitedWithCode(kKilled);
#else
    return testing::KilledBySignal(SIGKILL);
#endif
}

// Names the temporary folder of the death test below for its child: on Windows the child
// runs the test from its start again, and must make its file in the parent's folder.
constexpr const char* kFolderVariable = "ZEMR_TEST_ANONYMOUS_FOLDER";

TEST(AnonymousFileDeath, NothingIsLeftWhenTheProgramIsKilled) {
    const DeathTestFolder folder(kFolderVariable);
    ScopedEnvironment environment;
#ifdef _WIN32
    environment.Set("TMP", folder.Path().string() + "\\")
        .Set("TEMP", folder.Path().string() + "\\");
#else
    environment.Set("TMPDIR", folder.Path().string());
#endif

    EXPECT_EXIT(
        {
            const platform::AnonymousFile file("zemr-", ".stl");
            if (!file.Result().Ok() || !WriteThrough(file.Path(), std::string(100000, 'x'))) {
                std::_Exit(1);
            }
            Kill();
        },
        EndedByKill(), "");
    EXPECT_EQ(EntryCount(folder.Path()), 0u);
}

TEST(OpenExistingFile, MissingFileIsAFailureAndNothingIsMade) {
    TempDirectory dir;
    const std::string path = dir.File("missing.stl");
    for (const platform::FileAccess access :
         {platform::FileAccess::Read, platform::FileAccess::Write}) {
        platform::FileResult opened;
        EXPECT_EQ(platform::OpenExistingFile(path, access, opened), nullptr);
        EXPECT_FALSE(opened.Ok());
        EXPECT_FALSE(opened.reason.empty());
    }
    EXPECT_EQ(EntryCount(dir.Path()), 0u);
}

TEST(OpenAndRemove, ReadsTheWholeFileWhoseNameIsGoneOnceItIsClosed) {
    TempDirectory dir;
    const std::string path = dir.File("merged.stl");
    TempDirectory::Write(path, "merged model");

    platform::FileResult opened;
    std::FILE* file = platform::OpenAndRemove(path, opened);
    ASSERT_NE(file, nullptr) << opened.reason;
#ifndef _WIN32
    // Windows takes the name away when the file closes.
    EXPECT_FALSE(fs::exists(path));
#endif
    char buffer[64] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    EXPECT_EQ(std::string(buffer, got), "merged model");
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(EntryCount(dir.Path()), 0u);

    EXPECT_EQ(platform::OpenAndRemove(path, opened), nullptr);
    EXPECT_FALSE(opened.Ok());
}

} // namespace
