/*
 * Puts the log writer under load from many threads at once. One test has them write numbered lines
 * through a shared writer, joins them, and then parses the file to prove that no line was lost,
 * repeated or mixed with another. The other lets them race for the first use of the singleton and
 * compares the pointers they got.
 */
#include "FileLogTesting.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <latch>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 12;
constexpr int kLinesPerThread = 400;
constexpr std::size_t kPayloadLength = 300; // long enough for writes to overlap

TEST(FileLogThreads, LinesFromManyThreadsStayWholeAndUnmixed) {
    TempDirectory dir;
    TestIni settings(dir.File("settings.ini"));
    settings.WriteIniProfileString("LONGINFO", "FileName", "threads.log");
    // The payloads alone come to 12 * 400 * 300 = 1440000 bytes. Under the default limit of one
    // megabyte the file would be emptied midway and lines would be missing.
    settings.WriteIniProfileInt("LONGINFO", "FileSize", 64);
    const auto log = ZEMRFileLogTesting::Make(settings, dir.File(""));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            // Thread 0 writes the letter a, thread 11 the letter l, so text from another thread
            // inside a line shows up.
            const std::string payload(kPayloadLength, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesPerThread; ++i) {
                log->Write("T" + std::to_string(t), i, 1, payload);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::istringstream text(TempDirectory::Read(dir.File("threads.log")));
    const std::regex shape(
        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d    T(\d+)  LOG_INFO  (\d+)  ([a-z]+))");
    std::vector<std::set<int>> seen(kThreads);
    std::string line;
    int lines = 0;
    while (std::getline(text, line)) {
        ++lines;
#ifdef _WIN32
        // A text-mode file: lines end in CRLF on Windows.
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << "line " << lines;
        line.pop_back();
#endif
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, shape)) << "line " << lines << ": " << line;
        const int thread = std::stoi(match[1].str());
        ASSERT_LT(thread, kThreads);
        EXPECT_EQ(match[3].str(), std::string(kPayloadLength, static_cast<char>('a' + thread)));
        seen[static_cast<std::size_t>(thread)].insert(std::stoi(match[2].str()));
    }
    EXPECT_EQ(lines, kThreads * kLinesPerThread);
    for (const std::set<int>& numbers : seen) {
        // With the line total checked above, 400 different numbers per thread rule out both lost
        // and repeated lines.
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kLinesPerThread));
    }
}

TEST(FileLogThreads, FirstUsesFromManyThreadsShareOneInstance) {
    // Under ThreadSanitizer an unguarded creation shows as a race; anywhere it may give
    // two instances.
    std::latch start(kThreads);
    std::vector<ZEMRFileLog*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&start, &seen, t] {
            // Holds the threads back until the last one has arrived, so their calls overlap as
            // much as possible.
            start.arrive_and_wait();
            seen[static_cast<std::size_t>(t)] = ZEMRFileLog::GetObjectW();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    ASSERT_NE(seen[0], nullptr);
    for (ZEMRFileLog* log : seen) {
        EXPECT_EQ(log, seen[0]);
    }
}

} // namespace
