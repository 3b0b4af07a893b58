// A save that the program's end or a limit of the system meets half way: what it leaves.

#include "DeathTestFolder.h"
#include "TempDirectory.h"

#include <platform/File.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <functional>
#include <ostream>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

const std::string kOldContent = "old content";
// Larger than a stream's buffer, so that part of it is in the file when the write ends.
const std::string kNewContent(200000, 'n');

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

#ifdef _WIN32

// The exit status of the child in the death test below, that the system ended.
constexpr int kKilled = 7;

// Names the folder of the save the death test below ends, for its child, which runs the
// test from its start again and must write into the parent's folder.
constexpr const char* kSaveFolderVariable = "ZEMR_TEST_KILLED_SAVE_FOLDER";

// TerminateProcess, as a kill from outside: no handler, no destructor runs.
TEST(SafeReplaceKilledDeath, KillDuringTheWriteLeavesNothingButTheOldFile) {
    const DeathTestFolder folder(kSaveFolderVariable);
    const std::string path = (folder.Path() / "model.stl").string();
    if (folder.Made()) {
        TempDirectory::Write(path, kOldContent);
    }

    EXPECT_EXIT(
        {
            platform::SafeReplace(path, [](std::FILE* file) {
                std::fwrite(kNewContent.data(), 1, kNewContent.size(), file);
                std::fflush(file);
                TerminateProcess(GetCurrentProcess(), kKilled);
                return true;
            });
            std::_Exit(0);
        },
        testing::ExitedWithCode(kKilled), "");
    EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"model.stl"});
    EXPECT_EQ(TempDirectory::Read(path), kOldContent);
}

#else

// Runs work in a child process and returns how the child ended (as waitpid tells it).
int WaitStatusOf(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(work());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "the child process did not run";
        return -1;
    }
    return status;
}

// What a save ends in the middle of.
struct KilledSave {
    const char* name;
    bool targetExists;
    bool throughLink;
};

const KilledSave kKilledSaves[] = {
    {"OverAnExistingFile", true, false},
    {"ANewFile", false, false},
    {"ThroughALink", true, true},
};

void PrintTo(const KilledSave& save, std::ostream* out) {
    *out << save.name;
}

class SafeReplaceKilled : public testing::TestWithParam<KilledSave> {};

// SIGKILL cannot be held: the new content must have no name while it is written.
TEST_P(SafeReplaceKilled, KillDuringTheWriteLeavesNothingButTheOldFile) {
    const KilledSave& save = GetParam();
    TempDirectory dir;
    const std::string target = dir.File("model.stl");
    if (save.targetExists) {
        TempDirectory::Write(target, kOldContent);
    }
    std::string path = target;
    if (save.throughLink) {
        path = dir.File("link.stl");
        fs::create_symlink("model.stl", path);
    }
    const std::set<std::string> before = Names(dir.Path());

    const int status = WaitStatusOf([&path] {
        platform::SafeReplace(path, [](std::FILE* file) {
            std::fwrite(kNewContent.data(), 1, kNewContent.size(), file);
            std::fflush(file);
            raise(SIGKILL);
            return true;
        });
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(Names(dir.Path()), before);
    if (save.targetExists) {
        EXPECT_EQ(TempDirectory::Read(target), kOldContent);
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SafeReplaceKilled, testing::ValuesIn(kKilledSaves),
                         [](const testing::TestParamInfo<KilledSave>& info) {
                             return std::string(info.param.name);
                         });

TEST(SafeReplace, NewContentHasNoNameUntilItIsComplete) {
    TempDirectory dir;
    const std::string path = dir.File("model.stl");
    TempDirectory::Write(path, kOldContent);

    std::set<std::string> duringTheWrite;
    const platform::FileResult result = platform::SafeReplace(path, [&](std::FILE* file) {
        const bool written =
            std::fwrite(kNewContent.data(), 1, kNewContent.size(), file) == kNewContent.size();
        duringTheWrite = Names(dir.Path());
        return written;
    });
    ASSERT_TRUE(result.Ok()) << result.reason;
    EXPECT_EQ(duringTheWrite, std::set<std::string>{"model.stl"});
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"model.stl"});
    EXPECT_EQ(TempDirectory::Read(path), kNewContent);
}

// A file-size limit (ulimit -f) below the new content's size.
constexpr rlim_t kFileSizeLimit = 4096;

// Whether a SIGXFSZ was waiting already when the save began.
struct LimitCase {
    const char* name;
    bool waitingBefore;
};

const LimitCase kLimitCases[] = {
    {"NoneWaiting", false},
    {"OneWaitingBefore", true},
};

void PrintTo(const LimitCase& limitCase, std::ostream* out) {
    *out << limitCase.name;
}

class SafeReplaceFileSizeLimit : public testing::TestWithParam<LimitCase> {};

// The exit status of the child when the save failed as it should, and the child went on.
constexpr int kFailedWithEfbig = 0;
constexpr int kOtherResult = 1;
constexpr int kNoLimit = 2;
constexpr int kSignalWrong = 3;

TEST_P(SafeReplaceFileSizeLimit, WritePastTheLimitFailsWithEfbigAndTheProgramGoesOn) {
    const bool waitingBefore = GetParam().waitingBefore;
    TempDirectory dir;
    const std::string path = dir.File("model.stl");
    TempDirectory::Write(path, kOldContent);

    const int status = WaitStatusOf([&] {
        // SIGXFSZ has its default action here: it would end the process.
        const rlimit limit{kFileSizeLimit, kFileSizeLimit};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return kNoLimit;
        }
        sigset_t fileSize;
        sigemptyset(&fileSize);
        sigaddset(&fileSize, SIGXFSZ);
        if (waitingBefore) {
            pthread_sigmask(SIG_BLOCK, &fileSize, nullptr);
            raise(SIGXFSZ);
        }
        const platform::FileResult result =
            platform::SafeReplace(path, std::string_view(kNewContent));
        sigset_t pending;
        sigpending(&pending);
        if ((sigismember(&pending, SIGXFSZ) == 1) != waitingBefore) {
            return kSignalWrong;
        }
        return result.error == EFBIG && result.reason == "File too large" ? kFailedWithEfbig
                                                                          : kOtherResult;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), kFailedWithEfbig);
    EXPECT_EQ(TempDirectory::Read(path), kOldContent);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"model.stl"});
}

INSTANTIATE_TEST_SUITE_P(Signals, SafeReplaceFileSizeLimit, testing::ValuesIn(kLimitCases),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.name);
                         });

#endif

} // namespace
