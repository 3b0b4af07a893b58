/*
 * Wraps an argument in double quotes and escapes it so that the usual Windows command-line parsing
 * gives back the same text. One template does the work for char and UTF-16 units, and the two
 * overloads only adapt their string types.
 */
#include <platform/WindowsArgument.h>

namespace platform {

namespace {

template <typename Text, typename Unit>
Text Quote(const Unit* units, std::size_t length) {
    constexpr Unit kQuote = '"';
    constexpr Unit kBackslash = '\\';
    Text quoted(1, kQuote);
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const Unit unit = units[i];
        if (unit == kBackslash) {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; before anything
        // else they stand as they are.
        quoted.append(unit == kQuote ? 2 * backslashes + 1 : backslashes, kBackslash);
        quoted += unit;
        backslashes = 0;
    }
    quoted.append(2 * backslashes, kBackslash);
    quoted += kQuote;
    return quoted;
}

} // namespace

std::string QuoteWindowsArgument(std::string_view argument) {
    return Quote<std::string>(argument.data(), argument.size());
}

CString QuoteWindowsArgument(const CString& argument) {
    const std::u16string quoted =
        Quote<std::u16string>(argument.GetString(), static_cast<std::size_t>(argument.GetLength()));
    return CString(quoted.data(), static_cast<int>(quoted.size()));
}

} // namespace platform
