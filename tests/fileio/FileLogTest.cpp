/*
 * Checks the log writer from its settings to the bytes on disk. MakeLog puts its arguments into a
 * LONGINFO section and builds a writer on it; a test then looks at the limit or path taken from
 * there, or calls one of the two Write overloads and reads the file back. The fixture's temporary
 * directory doubles as the program directory, so app.log lands where LogText reads. The singleton
 * test at the end has no settings of its own.
 */
#include "ExpectedProgramDirectory.h"
#include "FileLogTesting.h"
#include "TempDirectory.h"

#include <platform/Module.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <regex>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr std::int64_t kMegabyte = 1048576;

// The log is a text-mode file: its lines end in CRLF on Windows, LF elsewhere.
#ifdef _WIN32
#define LOG_LINE_END R"(\r\n)"
#else
#define LOG_LINE_END R"(\n)"
#endif

class FileLog : public testing::Test {
protected:
    // A log writer with these LONGINFO settings (nullptr: key absent).
    std::unique_ptr<ZEMRFileLog> MakeLog(const char* fileSize, const char* grade,
                                         const char* fileName) {
        TestIni settings(dir.File("settings.ini"));
        // A key from an earlier MakeLog call in the same test would otherwise survive, and nullptr
        // would no longer mean an absent key.
        std::filesystem::remove(dir.File("settings.ini"));
        for (auto [key, value] : {std::pair{"FileSize", fileSize}, std::pair{"LongGrade", grade},
                                  std::pair{"FileName", fileName}}) {
            if (value != nullptr) {
                settings.WriteIniProfileString("LONGINFO", key, value);
            }
        }
        return ZEMRFileLogTesting::Make(settings, programDirectory);
    }

    std::unique_ptr<ZEMRFileLog> MakeLog() { return MakeLog(nullptr, nullptr, "app.log"); }

    std::string LogText() { return TempDirectory::Read(dir.File("app.log")); }

    TempDirectory dir;
    std::string programDirectory = dir.File("");
};

struct SizeCase {
    const char* fileSize;
    std::int64_t limit;
};

TEST_F(FileLog, SizeLimitInMegabytesAtLeastOne) {
    // No key, 0 and -3 give one megabyte. 2048 megabytes are 2147483648 bytes, one more than a
    // signed 32-bit integer holds, so the limit needs 64 bits.
    for (const SizeCase c :
         {SizeCase{nullptr, kMegabyte}, SizeCase{"0", kMegabyte}, SizeCase{"-3", kMegabyte},
          SizeCase{"2", 2 * kMegabyte}, SizeCase{"2048", 2048 * kMegabyte},
          SizeCase{"100000", 100000 * kMegabyte}}) {
        const auto log = MakeLog(c.fileSize, nullptr, nullptr);
        EXPECT_EQ(ZEMRFileLogTesting::MaxSize(*log), c.limit) << (c.fileSize ? c.fileSize : "none");
    }
}

TEST_F(FileLog, FileNameBelowProgramDirectoryWithNativeSeparators) {
    const std::string sep(1, platform::kNativeSeparator);
    EXPECT_EQ(ZEMRFileLogTesting::Path(*MakeLog(nullptr, nullptr, nullptr)),
              programDirectory + "log" + sep + "Filelog.txt");
    EXPECT_EQ(ZEMRFileLogTesting::Path(*MakeLog(nullptr, nullptr, "")),
              programDirectory + "log" + sep + "Filelog.txt");
    EXPECT_EQ(ZEMRFileLogTesting::Path(*MakeLog(nullptr, nullptr, "logs\\day/run.txt")),
              programDirectory + "logs" + sep + "day" + sep + "run.txt");
}

TEST_F(FileLog, LineHoldsTimePrefixLevelNumberAndMessage) {
    const auto log = MakeLog();
    EXPECT_EQ(log->Write("Slicer", 42, 2, "model too tall"), 0);
    EXPECT_EQ(log->Write("Slicer", -7, 0, "first layer"), 0);

    // regex_match has to cover the entire text, so an extra line or a stray blank fails too.
    const std::regex line(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d    Slicer  LOG_ERROR  42  model too tall)" LOG_LINE_END
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d    Slicer  LOG_DEBUG  -7  first layer)" LOG_LINE_END);
    EXPECT_TRUE(std::regex_match(LogText(), line)) << LogText();
}

struct GradeCase {
    const char* grade;
    const char* expectedLevels; // one digit per written level, in order
};

TEST_F(FileLog, LevelsBelowGradeAndUnknownLevelsAreDropped) {
    // The grade is the lowest level still written: 1 drops level 0 and keeps 1 and 2, 3 drops
    // everything, and -4 gives the same result as no key.
    for (const GradeCase c : {GradeCase{nullptr, "012"}, GradeCase{"1", "12"}, GradeCase{"2", "2"},
                              GradeCase{"3", ""}, GradeCase{"-4", "012"}}) {
        // MakeLog resets the settings but not the log, so lines of the previous case would be
        // counted again.
        std::filesystem::remove(dir.File("app.log"));
        const auto log = MakeLog(nullptr, c.grade, "app.log");
        for (int level = -1; level <= 3; ++level) {
            // The level is passed as the number too, so a written line tells which level got
            // through. Dropped lines also return 0.
            EXPECT_EQ(log->Write("p", level, level, "m"), 0);
        }
        std::string written;
        const std::string text = LogText();
        const std::regex number(R"(LOG_\w+  (\d)  m)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
             it != std::sregex_iterator(); ++it) {
            written += (*it)[1].str();
        }
        EXPECT_EQ(written, c.expectedLevels) << (c.grade ? c.grade : "none");
    }
}

TEST_F(FileLog, RawWriteTakesLengthButNeverMoreThanTheText) {
    const auto log = MakeLog();
    struct RawCase {
        int length;
        const char* expectedAdded;
    };
    std::string expected;
    // The text has 7 characters, so 1000 is cut to 7, while 0 and -5 add nothing. The log is not
    // reset between cases: expected grows to abcabcdefgabcdefg and stays there.
    for (const RawCase c : {RawCase{3, "abc"}, RawCase{7, "abcdefg"}, RawCase{1000, "abcdefg"},
                            RawCase{0, ""}, RawCase{-5, ""}}) {
        EXPECT_EQ(log->Write("abcdefg", c.length), 0);
        expected += c.expectedAdded;
        EXPECT_EQ(LogText(), expected) << c.length;
    }
}

TEST_F(FileLog, FileIsEmptiedOnlyOnceLargerThanTheLimit) {
    const auto log = MakeLog();
    const std::string path = dir.File("app.log");
    // Without a FileSize key the limit is 1048576 bytes, filled exactly here. The file grows after
    // the writer was made, so the size must be looked up at the time of a write.
    TempDirectory::Write(path, std::string(static_cast<std::size_t>(kMegabyte), 'x'));

    log->Write("A", 1); // exactly at the limit: appended
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kMegabyte) + 1);
    log->Write("B", 1); // one byte over: emptied first
    EXPECT_EQ(LogText(), "B");
    log->Write("C", 1);
    EXPECT_EQ(LogText(), "BC");
}

TEST_F(FileLog, ZeroLengthStillEmptiesAFileOverTheLimit) {
    const auto log = MakeLog();
    TempDirectory::Write(dir.File("app.log"),
                         std::string(static_cast<std::size_t>(kMegabyte) + 1, 'x'));
    log->Write("ignored", 0);
    EXPECT_EQ(std::filesystem::file_size(dir.File("app.log")), 0u);
}

TEST_F(FileLog, DeletedFileIsCreatedAgainAndMissingDirectoryDropsText) {
    const auto log = MakeLog();
    log->Write("one", 3);
    std::filesystem::remove(dir.File("app.log"));
    // A writer that held the file open across calls would, on POSIX systems, go on writing into
    // the deleted file, and LogText would not see it.
    log->Write("two", 3);
    EXPECT_EQ(LogText(), "two");

    const auto lost = MakeLog(nullptr, nullptr, nullptr); // log directory does not exist
    // The text is lost, yet the call returns 0, so a caller cannot tell from the result.
    EXPECT_EQ(lost->Write("p", 1, 1, "m"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("log")));
}

#ifndef _WIN32
TEST_F(FileLog, FifoAsTheLogIsNotOpenedAndWritesReturnAtOnce) {
    const std::string path = dir.File("app.log");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const auto log = MakeLog();
    // Opening a FIFO for writing normally blocks until a reader opens it, so the writes run on
    // another thread where they can be timed.
    auto writes = std::async(std::launch::async, [&log] {
        log->Write("raw", 3);
        return log->Write("p", 1, 2, "m");
    });
    const bool returned = writes.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // A reader lets a write that is waiting for one go on, and shows what reached the FIFO.
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    writes.wait();
    char byte = 0;
    EXPECT_TRUE(returned) << "a write waited for a reader of the FIFO";
    // For this nonblocking reader 0 means no writer is left and -1 means no data, so both pass; a
    // logged byte would give 1.
    EXPECT_LE(read(reader, &byte, 1), 0) << "text went into the FIFO";
    close(reader);
    EXPECT_EQ(std::filesystem::status(path).type(), std::filesystem::file_type::fifo);
}

TEST_F(FileLog, LinkToARegularFileIsFollowed) {
    const std::string target = dir.File("real.log");
    TempDirectory::Write(target, "old\n");
    std::filesystem::create_symlink(target, dir.File("app.log"));
    const auto log = MakeLog();
    log->Write("new", 3);
    EXPECT_EQ(TempDirectory::Read(target), "old\nnew");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("app.log")));
}
#endif

TEST(FileLogInstance, OneInstanceLoggingBelowTheProgramDirectory) {
    const std::string directory = ExpectedProgramDirectory();

    ZEMRFileLog* log = ZEMRFileLog::GetObjectW();
    EXPECT_EQ(log, ZEMRFileLog::GetObjectW());
    // rfind from position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(ZEMRFileLogTesting::Path(*log).rfind(directory, 0), 0u);
}

} // namespace
