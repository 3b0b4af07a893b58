#pragma once

#include <platform/CString.h>
#include <platform/ZEMRPlatformExport.h>

#include <string>

namespace platform {

//! ANSI code page text to UTF-16. length -1 converts up to and including the NUL.
//! out == nullptr or outSize == 0: returns the units needed. Otherwise returns the
//! units written, or 0 when they do not fit. On Linux the ANSI code page is UTF-8 and
//! each malformed sequence becomes U+FFFD.
ZEMRPLATFORM_EXPORT int AnsiToWide(const char* text, int length, char16_t* out, int outSize);

//! UTF-16 to ANSI code page text, with the same counting rules as AnsiToWide.
//! On Linux the result is UTF-8 and a lone surrogate becomes '?'.
ZEMRPLATFORM_EXPORT int WideToAnsi(const char16_t* text, int length, char* out, int outSize);

//! The whole of a wide string (NULs included) in the ANSI code page.
ZEMRPLATFORM_EXPORT std::string WideToAnsiString(const CString& text);

} // namespace platform
