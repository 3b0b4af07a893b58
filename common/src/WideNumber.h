#pragma once

#include <platform/CString.h>

namespace common {

// Reads the leading decimal number of the text as the C library's wcstod does:
// leading white space skipped, the longest [sign] digits [. digits] [exponent]
// prefix read, 0 when there is none. Too large a number gives an infinity.
double ReadWideNumber(const CString& text);

} // namespace common
