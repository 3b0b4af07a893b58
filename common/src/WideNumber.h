#pragma once

#include <platform/CString.h>

namespace common {

// Reads the leading decimal number of the text: leading white space (U+00A0
// included) skipped, the longest [sign] digits [. digits] [exponent] prefix
// read, 0 when there is none. Unlike today's wcstod, hexadecimal numbers,
// "inf" and "nan" read as 0, as the older Windows C runtime reads them. Too
// large a number gives an infinity.
double ReadWideNumber(const CString& text);

} // namespace common
