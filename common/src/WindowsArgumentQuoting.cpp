#include "WindowsArgumentQuoting.h"

namespace common {

CString QuoteWindowsArgument(const CString& argument) {
    CString quoted(u"\"");
    const char16_t* units = argument.GetString();
    const int length = argument.GetLength();
    int backslashes = 0;
    for (int i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (unit == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped;
        // before anything else they stand as they are.
        const int written = unit == u'"' ? 2 * backslashes + 1 : backslashes;
        for (int k = 0; k < written; ++k) {
            quoted += u'\\';
        }
        quoted += unit;
        backslashes = 0;
    }
    for (int k = 0; k < 2 * backslashes; ++k) {
        quoted += u'\\';
    }
    quoted += u'"';
    return quoted;
}

} // namespace common
