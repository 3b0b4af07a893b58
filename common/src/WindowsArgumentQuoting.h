#pragma once

#include <platform/CString.h>

namespace common {

// The argument in double quotes, written so that the Windows argument rules
// (CommandLineToArgvW) read it back unchanged: a '"' becomes \" and the
// backslashes right before a '"' or before the closing quote are doubled.
CString QuoteWindowsArgument(const CString& argument);

} // namespace common
