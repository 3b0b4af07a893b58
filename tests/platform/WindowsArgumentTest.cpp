/*
 * Checks the quoting of a single argument by a round trip: the quoted text must match exactly, and
 * the splitter must give back the original from a whole command line. Narrow and wide text are
 * held to the same rule.
 */
#include "../common/WindowsCommandLine.h"

#include <platform/WindowsArgument.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct QuoteCase {
    std::string argument;
    std::string quoted;
};

// Each argument quoted, and read back by the Windows rules as it was.
TEST(QuoteWindowsArgument, ArgumentsComeBackUnchangedFromTheWindowsSplitter) {
    const QuoteCase cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"with space\tand tab", "\"with space\tand tab\""},
        {"C:\\x\\prefs\\", "\"C:\\x\\prefs\\\\\""},
        {"say \"hi\" now", "\"say \\\"hi\\\" now\""},
        {"a\\\\b", "\"a\\\\b\""},
        {"\\\\\"c\"", "\"\\\\\\\\\\\"c\\\"\""},
        {"k:=v", "\"k:=v\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
    };
    for (const QuoteCase& testCase : cases) {
        SCOPED_TRACE(testCase.argument);
        const std::string quoted = platform::QuoteWindowsArgument(testCase.argument);
        EXPECT_EQ(quoted, testCase.quoted);

        // Each byte becomes one unit, here and in the expected value, so non-ASCII bytes still
        // compare equal. The trailing word shows that the quotes close where they should.
        const std::u16string line =
            u"prog.exe " + std::u16string(quoted.begin(), quoted.end()) + u" next";
        const std::vector<std::u16string> args = SplitWindowsCommandLine(line);
        ASSERT_EQ(args.size(), 3u);
        EXPECT_EQ(args[1], std::u16string(testCase.argument.begin(), testCase.argument.end()));
        EXPECT_EQ(args[2], u"next");
    }
}

TEST(QuoteWindowsArgument, WideTextFollowsTheSameRule) {
    const std::u16string argument = u"C:\\\u00E9t\u00E9\\ \"q\"\\";
    const CString quoted =
        platform::QuoteWindowsArgument(CString(argument.data(), static_cast<int>(argument.size())));
    const std::u16string units(quoted.GetString(), static_cast<std::size_t>(quoted.GetLength()));
    EXPECT_EQ(units, u"\"C:\\\u00E9t\u00E9\\ \\\"q\\\"\\\\\"");
    EXPECT_EQ(SplitWindowsCommandLine(u"p " + units),
              (std::vector<std::u16string>{u"p", argument}));
}

} // namespace
