#include "TempDirectory.h"

#include <platform/Profile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path, const char* section, const char* key) {
    char buffer[260] = {};
    platform::GetPrivateProfileStringA(section, key, "DEF", buffer, sizeof buffer, path.c_str());
    return buffer;
}

TEST(ProfileWriteEntry, FailureGivesTheSystemsReasonAndLeavesTheFile) {
    TempDirectory dir;
    const std::string readOnly = dir.File("read-only.ini");
    const std::string bytes = "[A]\r\na = 1\n";
    TempDirectory::Write(readOnly, bytes);
    fs::permissions(readOnly, fs::perms::owner_read);

    std::vector<std::string> refused = {dir.File("missing/settings.ini")};
#ifndef _WIN32
    // Windows' own function decides this one; wine, running as root, writes the file.
    refused.push_back(readOnly);
#endif
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        const platform::FileResult result =
            platform::WriteProfileEntry("A", "a", "2", path.c_str());
        EXPECT_FALSE(result.Ok());
        EXPECT_FALSE(result.reason.empty());
    }
    EXPECT_FALSE(fs::exists(dir.File("missing")));
#ifndef _WIN32
    EXPECT_EQ(TempDirectory::Read(readOnly), bytes);
#endif
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(platform::WriteProfileEntry("A", "a", "2", readOnly.c_str()).Ok());
    EXPECT_EQ(Read(readOnly, "A", "a"), "2");
}

#ifndef _WIN32

constexpr std::uintmax_t kLimit = 64u << 20;

// A settings file of the given size: a real section at the start, the rest a hole.
std::string SparseProfile(const TempDirectory& dir, const std::string& name, std::uintmax_t size) {
    std::string path = dir.File(name);
    TempDirectory::Write(path, "[A]\na=1\n");
    fs::resize_file(path, size);
    return path;
}

// Names that a reader must take as missing, and a writer must refuse and leave as they are.
struct Unreadable {
    const char* name;
    std::function<std::string(const TempDirectory&)> make;
    int error;
};

const Unreadable kUnreadable[] = {
    {"Fifo",
     [](const TempDirectory& dir) {
         std::string path = dir.File("fifo.ini");
         EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
         return path;
     },
     ENODEV},
    {"LinkToDevZero",
     [](const TempDirectory& dir) {
         std::string path = dir.File("zero.ini");
         fs::create_symlink("/dev/zero", path);
         return path;
     },
     ENODEV},
    {"Directory",
     [](const TempDirectory& dir) {
         std::string path = dir.File("folder.ini");
         fs::create_directory(path);
         return path;
     },
     EISDIR},
    {"OverTheLimit",
     [](const TempDirectory& dir) { return SparseProfile(dir, "huge.ini", kLimit + 1); }, EFBIG},
};

TEST(ProfileFiles, WhatIsNotARegularFileOfSaneSizeReadsAsMissingAndIsNotWritten) {
    for (const Unreadable& testCase : kUnreadable) {
        SCOPED_TRACE(testCase.name);
        TempDirectory dir;
        const std::string path = testCase.make(dir);
        struct stat before {};
        ASSERT_EQ(lstat(path.c_str(), &before), 0);

        EXPECT_EQ(Read(path, "A", "a"), "DEF");
        const platform::FileResult written =
            platform::WriteProfileEntry("A", "a", "2", path.c_str());
        EXPECT_EQ(written.error, testCase.error) << written.reason;
        EXPECT_FALSE(written.reason.empty());

        struct stat after {};
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

TEST(ProfileFiles, FileOfExactlyTheLimitIsRead) {
    TempDirectory dir;
    EXPECT_EQ(Read(SparseProfile(dir, "limit.ini", kLimit), "A", "a"), "1");
}

// A file system that runs out of room in the middle of the write, made with the limit on
// the size of a file a process may write.
TEST(ProfileFiles, WriteThatRunsOutOfRoomFailsAndLeavesTheOldFileByteForByte) {
    TempDirectory dir;
    const std::string path = dir.File("PrintParameter.ini");
    const std::string old = "[PLATFORM]\r\nWidth=200\r\n" + std::string(3000, ';') + "\r\n";
    TempDirectory::Write(path, old);
    const std::string value(2000, 'v');

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(2);
        }
        const platform::FileResult result =
            platform::WriteProfileEntry("PLATFORM", "Depth", value.c_str(), path.c_str());
        _exit(result.error == EFBIG && result.reason == "File too large" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempDirectory::Read(path), old);
    // Only the settings file and its lock file: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// The sections a settings file holds besides the keys the writers add.
const std::string kSettings = "[PLATFORM]\nWidth=200\nDepth=210\nHeight=180\n"
                              "[MACHINE]\nNozzle=0.40\n"
                              "[LONGINFO]\nFileSize=2\nLongGrade=1\n";

constexpr int kWriters = 6;
constexpr int kWritesEach = 20;

std::string KeyName(int writer, int write) {
    return "w" + std::to_string(writer) + "_" + std::to_string(write);
}

// One writer's share: its own keys, in a section all writers share.
bool WriteShare(const std::string& path, int writer) {
    bool ok = true;
    for (int write = 0; write < kWritesEach; ++write) {
        const std::string key = KeyName(writer, write);
        ok = platform::WriteProfileEntry("PARAM", key.c_str(), std::to_string(write).c_str(),
                                         path.c_str())
                 .Ok() &&
             ok;
    }
    return ok;
}

// Reads a key that no writer changes until told to stop; false when one read was wrong.
bool ReadWhileWritten(const std::string& path, const std::string& stop) {
    bool ok = true;
    int reads = 0;
    while (!fs::exists(stop) || reads < 50) {
        ok = Read(path, "PLATFORM", "Depth") == "210" && ok;
        ++reads;
    }
    return ok;
}

// How many of the writers' keys are not there with their values.
int MissingKeys(const std::string& path) {
    int missing = 0;
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int write = 0; write < kWritesEach; ++write) {
            missing += Read(path, "PARAM", KeyName(writer, write).c_str()) != std::to_string(write);
        }
    }
    return missing;
}

// Every key of every writer is there with its value, and nothing else was lost.
void ExpectNothingLost(const std::string& path) {
    EXPECT_EQ(MissingKeys(path), 0);
    EXPECT_EQ(Read(path, "PLATFORM", "Width"), "200");
    EXPECT_EQ(Read(path, "MACHINE", "Nozzle"), "0.40");
    EXPECT_EQ(Read(path, "LONGINFO", "LongGrade"), "1");
}

// Runs work in a child process; its exit status is 0 when work returned true.
pid_t Spawn(const std::function<bool()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(work() ? 0 : 1);
    }
    return child;
}

bool Succeeded(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TEST(ProfileConcurrency, WritersInSeveralProcessesLoseNothingAndReadersSeeWholeFiles) {
    TempDirectory dir;
    const std::string path = dir.File("PrintParameter.ini");
    const std::string stop = dir.File("stop");
    TempDirectory::Write(path, kSettings);

    // Every other writer goes through a link in another folder: the lock is the file's own.
    fs::create_directory(dir.File("elsewhere"));
    const std::string link = dir.File("elsewhere/settings.ini");
    fs::create_symlink(path, link);
    const pid_t reader = Spawn([&] { return ReadWhileWritten(path, stop); });
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const std::string& name = writer % 2 == 0 ? path : link;
        writers.push_back(Spawn([&name, writer] { return WriteShare(name, writer); }));
    }
    for (const pid_t writer : writers) {
        EXPECT_TRUE(Succeeded(writer)) << "a write failed";
    }
    TempDirectory::Write(stop, "");
    EXPECT_TRUE(Succeeded(reader)) << "a read during the writes was wrong";
    ExpectNothingLost(path);
    EXPECT_TRUE(fs::is_symlink(link));
}

// The file a dangling link names is made by the first write: the writers through the link
// and those through the file's own name must still wait for each other from the start.
TEST(ProfileConcurrency, WritersThroughADanglingLinkAndTheFilesOwnNameLoseNothing) {
    TempDirectory dir;
    const std::string path = dir.File("PrintParameter.ini");
    const std::string link = dir.File("link.ini");
    fs::create_symlink("PrintParameter.ini", link);

    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        const std::string& name = writer % 2 == 0 ? link : path;
        writers.push_back(Spawn([&name, writer] { return WriteShare(name, writer); }));
    }
    for (const pid_t writer : writers) {
        EXPECT_TRUE(Succeeded(writer)) << "a write failed";
    }
    EXPECT_EQ(MissingKeys(path), 0);
    EXPECT_TRUE(fs::is_symlink(link));
}

// How the settings file is reached, and where its lock must lie for every way.
struct LockCase {
    const char* name;
    // Makes the links in dir and returns the path to write; the file is dir/settings.ini.
    std::function<std::string(const TempDirectory&)> make;
};

void PrintTo(const LockCase& lockCase, std::ostream* out) {
    *out << lockCase.name;
}

const LockCase kLockCases[] = {
    {"TheFilesOwnName", [](const TempDirectory& dir) { return dir.File("settings.ini"); }},
    {"LinkToTheFile",
     [](const TempDirectory& dir) {
         TempDirectory::Write(dir.File("settings.ini"), "[A]\na=1\n");
         fs::create_symlink("settings.ini", dir.File("link.ini"));
         return dir.File("link.ini");
     }},
    {"DanglingLink",
     [](const TempDirectory& dir) {
         fs::create_symlink("settings.ini", dir.File("link.ini"));
         return dir.File("link.ini");
     }},
    {"DanglingLinkFromAnotherFolder",
     [](const TempDirectory& dir) {
         fs::create_directory(dir.File("elsewhere"));
         fs::create_symlink("../settings.ini", dir.File("elsewhere/link.ini"));
         return dir.File("elsewhere/link.ini");
     }},
    {"AbsoluteDanglingLink",
     [](const TempDirectory& dir) {
         fs::create_symlink(dir.File("settings.ini"), dir.File("link.ini"));
         return dir.File("link.ini");
     }},
    {"ChainOfLinksEndingInNothing",
     [](const TempDirectory& dir) {
         fs::create_symlink("middle.ini", dir.File("link.ini"));
         fs::create_symlink("settings.ini", dir.File("middle.ini"));
         return dir.File("link.ini");
     }},
};

class ProfileLock : public testing::TestWithParam<LockCase> {};

TEST_P(ProfileLock, LiesBesideTheFileTheWriteGoesToWhetherOrNotItExistsYet) {
    TempDirectory dir;
    const std::string path = GetParam().make(dir);

    const platform::FileResult written = platform::WriteProfileEntry("A", "b", "2", path.c_str());
    ASSERT_TRUE(written.Ok()) << written.reason;
    std::vector<std::string> locks;
    for (const auto& entry : fs::recursive_directory_iterator(dir.Path())) {
        if (entry.path().extension() == ".lock") {
            locks.push_back(fs::relative(entry.path(), dir.Path()).string());
        }
    }
    EXPECT_EQ(locks, std::vector<std::string>{"settings.ini.lock"});
    EXPECT_EQ(Read(dir.File("settings.ini"), "A", "b"), "2");
}

INSTANTIATE_TEST_SUITE_P(Paths, ProfileLock, testing::ValuesIn(kLockCases),
                         [](const testing::TestParamInfo<LockCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ProfileConcurrency, WritersInSeveralThreadsLoseNothingAndReadersSeeWholeFiles) {
    TempDirectory dir;
    const std::string path = dir.File("PrintParameter.ini");
    const std::string stop = dir.File("stop");
    TempDirectory::Write(path, kSettings);

    bool readOk = false;
    std::thread reader([&] { readOk = ReadWhileWritten(path, stop); });
    std::vector<std::thread> writers;
    std::vector<char> writeOk(kWriters, 0);
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] { writeOk[writer] = WriteShare(path, writer); });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    TempDirectory::Write(stop, "");
    reader.join();
    EXPECT_EQ(std::count(writeOk.begin(), writeOk.end(), 1), kWriters);
    EXPECT_TRUE(readOk);
    ExpectNothingLost(path);
}

#endif

} // namespace
