#pragma once

#include <platform/CString.h>
#include <platform/ZEMRPlatformExport.h>

#include <string>
#include <string_view>

namespace platform {

// The argument in double quotes, written so that the Windows argument rules
// (CommandLineToArgvW) read it back unchanged: a '"' becomes \" and the backslashes right
// before a '"' or before the closing quote are doubled; other backslashes stand as they
// are. The one rule for every Windows command line the system writes.
ZEMRPLATFORM_EXPORT std::string QuoteWindowsArgument(std::string_view argument);

// The same rule for wide text.
ZEMRPLATFORM_EXPORT CString QuoteWindowsArgument(const CString& argument);

} // namespace platform
