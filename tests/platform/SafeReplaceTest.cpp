/*
 * Tests replacing a file's content through platform::SafeReplace, and the related CreateNewFile
 * and ReadRegularFile. A test sets up a target, calls the function with plain bytes or with a
 * callback that writes to a FILE, then checks the FileResult and what is on disk. Counting the
 * folder's entries shows whether a temporary file stayed behind. For regular files a failure must
 * leave the old content; devices and pipes are written in place, while folders and sockets are
 * refused. Checks of errno values and of modes or owners are limited to POSIX.
 */
#include "BoundSocket.h"
#include "TempDirectory.h"

#include <platform/File.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>
#include <utility>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// The names in a folder, so that a test can see that no temporary file was left behind.
std::size_t EntryCount(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++count;
    }
    return count;
}

TEST(SafeReplace, ReplacesAndCreatesFilesLeavingNoTemporaryFile) {
    TempDirectory dir;
    const std::string existing = dir.File("old.bin");
    TempDirectory::Write(existing, "old content");

    EXPECT_TRUE(platform::SafeReplace(existing, std::string_view("new")).Ok());
    EXPECT_EQ(TempDirectory::Read(existing), "new");
    const std::string created = dir.File("created.bin");
    EXPECT_TRUE(platform::SafeReplace(created, std::string_view("made")).Ok());
    EXPECT_EQ(TempDirectory::Read(created), "made");
    // These are old.bin and created.bin; a temporary file left behind would be a third.
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

TEST(SafeReplace, FailedWriteKeepsOldFileAndHandsOnTheReason) {
    TempDirectory dir;
    const std::string path = dir.File("model.stl");
    TempDirectory::Write(path, "old content");

    const platform::FileResult result = platform::SafeReplace(path, [](std::FILE* file) {
        std::fputs("partial", file);
        // Set last, because fputs may change errno itself. The result has to carry this value even
        // though the partial output still has to be removed.
        errno = ENOSPC;
        return false;
    });
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.reason.empty());
#ifndef _WIN32
    // Windows reports its own last error rather than errno.
    EXPECT_EQ(result.error, ENOSPC);
    EXPECT_EQ(result.reason, "No space left on device");
#endif
    EXPECT_EQ(TempDirectory::Read(path), "old content");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST(SafeReplace, WriteThatThrowsKeepsOldFileAndLeavesNoTemporaryFile) {
    TempDirectory dir;
    const std::string path = dir.File("model.stl");
    TempDirectory::Write(path, "old content");

    // The exception must reach the caller, and the partial output must be cleaned up on the way
    // out just as when the callback returns false.
    EXPECT_THROW(platform::SafeReplace(path,
                                       [](std::FILE* file) -> bool {
                                           std::fputs("partial", file);
                                           throw std::bad_alloc();
                                       }),
                 std::bad_alloc);
    EXPECT_EQ(TempDirectory::Read(path), "old content");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST(SafeReplace, RefusesWhatItMayNotReplaceWithTheSystemsReason) {
    TempDirectory dir;
    const std::string readOnly = dir.File("read-only.stl");
    TempDirectory::Write(readOnly, "kept");
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::create_directory(dir.File("folder"));

    for (const std::string& path :
         {dir.File("missing/model.stl"), readOnly, dir.File("folder"), std::string()}) {
        SCOPED_TRACE(path);
        const platform::FileResult result = platform::SafeReplace(path, std::string_view("x"));
        EXPECT_FALSE(result.Ok());
        EXPECT_FALSE(result.reason.empty());
    }
    EXPECT_EQ(TempDirectory::Read(readOnly), "kept");
    EXPECT_FALSE(fs::exists(dir.File("missing")));
    EXPECT_EQ(platform::SafeReplace(dir.File("folder"), std::string_view("x")).reason,
              "Is a directory");
    // Windows may refuse to delete a read-only file, so the write permission goes back on before
    // dir is destroyed.
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32

TEST(SafeReplace, ReasonsAreTheSystemsErrorTexts) {
    TempDirectory dir;
    fs::create_directory(dir.File("folder"));
    const std::string readOnly = dir.File("read-only.stl");
    TempDirectory::Write(readOnly, "kept");
    // No exception is made for root, who could open this file for writing: the missing write
    // permission has to be enough for EACCES.
    fs::permissions(readOnly, fs::perms::owner_read);

    const struct {
        std::string path;
        int error;
        const char* reason;
    } cases[] = {
        {dir.File("missing/model.stl"), ENOENT, "No such file or directory"},
        {dir.File("folder"), EISDIR, "Is a directory"},
        {readOnly, EACCES, "Permission denied"},
        {dir.File("read-only.stl/model.stl"), ENOTDIR, "Not a directory"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        const platform::FileResult result =
            platform::SafeReplace(testCase.path, std::string_view("x"));
        EXPECT_EQ(result.error, testCase.error);
        EXPECT_EQ(result.reason, testCase.reason);
    }
}

TEST(SafeReplace, WritesTheTargetOfSymbolicLinksWhichStayLinks) {
    TempDirectory dir;
    fs::create_directory(dir.File("real"));
    const std::string target = dir.File("real/model.stl");
    TempDirectory::Write(target, "old");
    // A chain: a relative link to a link in another folder.
    fs::create_symlink(target, dir.File("real/absolute-link"));
    // A relative link counts from the folder the link is in, so resolving it against the working
    // directory would miss the file.
    fs::create_symlink("real/absolute-link", dir.File("relative-link"));
    // The file behind this link does not exist yet, so the write has to create it under the
    // target's name instead of putting a file in the link's place.
    fs::create_symlink("real/not-yet.stl", dir.File("dangling-link"));

    ASSERT_TRUE(platform::SafeReplace(dir.File("relative-link"), std::string_view("new")).Ok());
    EXPECT_TRUE(fs::is_symlink(dir.File("relative-link")));
    EXPECT_TRUE(fs::is_symlink(dir.File("real/absolute-link")));
    EXPECT_EQ(TempDirectory::Read(target), "new");

    ASSERT_TRUE(platform::SafeReplace(dir.File("dangling-link"), std::string_view("made")).Ok());
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling-link")));
    EXPECT_EQ(TempDirectory::Read(dir.File("real/not-yet.stl")), "made");
    EXPECT_EQ(EntryCount(dir.File("real")), 3u);
}

TEST(SafeReplace, LinkLoopIsRefused) {
    TempDirectory dir;
    fs::create_symlink("b", dir.File("a"));
    fs::create_symlink("a", dir.File("b"));
    // The two links lead to each other, so following them has to give up with ELOOP rather than
    // run on.
    EXPECT_EQ(platform::SafeReplace(dir.File("a"), std::string_view("x")).error, ELOOP);
    EXPECT_TRUE(fs::is_symlink(dir.File("a")));
}

TEST(SafeReplace, CharacterDeviceIsWrittenIntoNeverReplaced) {
    TempDirectory dir;
    const std::string toNull = dir.File("null-link");
    fs::create_symlink("/dev/null", toNull);
    EXPECT_TRUE(platform::SafeReplace(toNull, std::string_view("discarded")).Ok());
    EXPECT_TRUE(fs::is_symlink(toNull));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A device that is full reports it: the write is not called done.
    const platform::FileResult full = platform::SafeReplace("/dev/full", std::string_view("x"));
    // /dev/full fails writes with ENOSPC. A single byte can sit in the stdio buffer, so the error
    // may first appear at the flush or close and has to be picked up there.
    EXPECT_EQ(full.error, ENOSPC);
    EXPECT_EQ(full.reason, "No space left on device");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

TEST(SafeReplace, FifoIsWrittenIntoAndOneWithoutReaderFailsAtOnce) {
    TempDirectory dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // Opening a pipe for writing normally waits for a reader. A non-blocking open gives ENXIO when
    // there is none, so the call returns instead of hanging.
    const platform::FileResult noReader = platform::SafeReplace(fifo, std::string_view("x"));
    EXPECT_EQ(noReader.error, ENXIO);

    // O_NONBLOCK lets this open return without a writer and keeps the read below from hanging. The
    // 16 bytes fit in the pipe's buffer, so the write can finish before anyone reads.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(platform::SafeReplace(fifo, std::string_view("through the pipe")).Ok());
    char received[64] = {};
    const ssize_t got = read(reader, received, sizeof received);
    close(reader);
    EXPECT_EQ(std::string(received, got > 0 ? static_cast<std::size_t>(got) : 0),
              "through the pipe");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(SafeReplace, FifoWhoseReaderGoesAwayFailsWithBrokenPipe) {
    TempDirectory dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    // The reader closes inside the callback, once the pipe is open for writing; closed earlier,
    // the open would fail with ENXIO. The flush forces the short text out of the stdio buffer, so
    // the callback itself meets EPIPE and returns false.
    const platform::FileResult result = platform::SafeReplace(fifo, [reader](std::FILE* file) {
        close(reader);
        return std::fputs("nobody reads this", file) >= 0 && std::fflush(file) == 0;
    });
    // Still here: the signal did not end the process.
    EXPECT_EQ(result.error, EPIPE);
    EXPECT_EQ(result.reason, "Broken pipe");
    sigset_t pending;
    // A SIGPIPE raised while blocked stays pending and would strike once unblocked, so it must
    // have been consumed by now.
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(SafeReplace, WriteIntoADeviceThatThrowsLeavesSigpipeUnblocked) {
    EXPECT_THROW(
        platform::SafeReplace("/dev/null", [](std::FILE*) -> bool { throw std::bad_alloc(); }),
        std::bad_alloc);
    sigset_t blocked;
    // With a null set the call changes nothing and just reports the current mask. A signal left
    // blocked after the exception would stay so for the rest of this thread.
    pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
    EXPECT_EQ(sigismember(&blocked, SIGPIPE), 0);
}

TEST(SafeReplace, SocketIsRefusedNamingWhatItIs) {
    TempDirectory dir;
    const std::string path = dir.File("socket");
    const BoundSocket listener(path);
    ASSERT_TRUE(listener.Valid());

    const platform::FileResult result = platform::SafeReplace(path, std::string_view("x"));
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.reason.find("socket"), std::string::npos) << result.reason;
    EXPECT_TRUE(fs::is_socket(path));
}

TEST(SafeReplace, KeepsOwnerGroupAndMode) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file another owner";
    }
    TempDirectory dir;
    const std::string path = dir.File("owned.stl");
    TempDirectory::Write(path, "old");
    // Neither id is root's own, so a replacement file that did not take over the ownership would
    // show.
    ASSERT_EQ(chown(path.c_str(), 4242, 4343), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    ASSERT_TRUE(platform::SafeReplace(path, std::string_view("new")).Ok());
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4242u);
    EXPECT_EQ(status.st_gid, 4343u);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(TempDirectory::Read(path), "new");
}

TEST(SafeReplace, FileTheProcessMayNotWriteIsRefusedInAWritableFolder) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    TempDirectory dir;
    // In a folder open to all, any user could rename a new file over this one, so the refusal has
    // to come from the file's own permissions.
    fs::permissions(dir.Path(), fs::perms::all);
    const std::string path = dir.File("roots.stl");
    TempDirectory::Write(path, "root's");
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // A child drops the rights because the test process could not get root back afterwards. The
    // group goes first, as setuid takes away the right to change it. Status 2 stands for a failed
    // drop, 1 for a wrong result.
    if (child == 0) {
        // As nobody: the folder is writable, the file is not.
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(2);
        }
        const platform::FileResult result = platform::SafeReplace(path, std::string_view("x"));
        // _exit skips destructors, so the child does not destroy its copy of dir while the parent
        // still needs the folder.
        _exit(result.error == EACCES ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempDirectory::Read(path), "root's");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

#endif

TEST(CreateNewFile, MakesOnlyANewFileAndNeverFollowsALink) {
    TempDirectory dir;
    const std::string fresh = dir.File("fresh.bin");
    platform::FileResult result;
    std::FILE* file = platform::CreateNewFile(fresh, result);
    ASSERT_NE(file, nullptr) << result.reason;
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(std::fwrite("made", 1, 4, file), 4u);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(TempDirectory::Read(fresh), "made");

    // An existing file is neither opened nor changed.
    EXPECT_EQ(platform::CreateNewFile(fresh, result), nullptr);
    // The same result object still held the first call's success, so a failure has to overwrite
    // it.
    EXPECT_FALSE(result.Ok());
    EXPECT_FALSE(result.reason.empty());
    EXPECT_EQ(TempDirectory::Read(fresh), "made");
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A planted link, dangling or not, is not followed.
    const std::string target = dir.File("target.bin");
    const std::string link = dir.File("planted.bin");
    fs::create_symlink(target, link);
    // The link itself counts as an existing name, so the call fails with EEXIST and nothing is
    // created through it.
    EXPECT_EQ(platform::CreateNewFile(link, result), nullptr);
    EXPECT_EQ(result.error, EEXIST);
    EXPECT_FALSE(fs::exists(target));
#endif
}

TEST(ReadRegularFile, ReadsWithinTheLimitAndRefusesTheRest) {
    TempDirectory dir;
    const std::string path = dir.File("settings.ini");
    // The length is given because the text holds a null, at which a plain literal would end.
    TempDirectory::Write(path, std::string("a\0b\r\n", 5));
    fs::create_directory(dir.File("folder"));

    std::string content = "stale";
    // The limit is inclusive: these 5 bytes pass with a limit of 5 and are refused with 4 below.
    ASSERT_TRUE(platform::ReadRegularFile(path, 5, content).Ok());
    EXPECT_EQ(content, std::string("a\0b\r\n", 5));

    for (const auto& [name, limit] : {std::pair<std::string, std::uint64_t>{path, 4},
                                      {dir.File("missing.ini"), 100},
                                      {dir.File("folder"), 100}}) {
        SCOPED_TRACE(name);
        // Refilled each round, to show that a failure empties the string instead of leaving old
        // content.
        content = "stale";
        const platform::FileResult result = platform::ReadRegularFile(name, limit, content);
        EXPECT_FALSE(result.Ok());
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(content, "");
    }
#ifndef _WIN32
    EXPECT_EQ(platform::ReadRegularFile(path, 4, content).reason, "File too large");
    EXPECT_EQ(platform::ReadRegularFile(dir.File("folder"), 100, content).reason, "Is a directory");
    EXPECT_EQ(platform::ReadRegularFile("/dev/null", 100, content).reason,
              "not a regular file: it is a character device");
#endif
}

} // namespace
