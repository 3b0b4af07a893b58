#pragma once

#include <platform/CString.h>
#include <platform/ZEMRPlatformExport.h>

#include <string>
#include <string_view>

namespace platform {

// ANSI code page text to UTF-16. length -1 converts up to and including the NUL.
// out == nullptr or outSize == 0: returns the units needed. Otherwise returns the
// units written, or 0 when they do not fit. On Linux the ANSI code page is UTF-8, made
// lossless: each byte that is not part of well-formed UTF-8 becomes the unpaired
// surrogate U+DC80 + (byte - 0x80), which WideToAnsi turns back into that byte.
ZEMRPLATFORM_EXPORT int AnsiToWide(const char* text, int length, char16_t* out, int outSize);

// UTF-16 to ANSI code page text, with the same counting rules as AnsiToWide.
// On Linux the result is UTF-8: an unpaired U+DC80 to U+DCFF becomes the byte it stands
// for, any other unpaired surrogate the default character '?'.
ZEMRPLATFORM_EXPORT int WideToAnsi(const char16_t* text, int length, char* out, int outSize);

// The whole of a wide string (NULs included) in the ANSI code page.
ZEMRPLATFORM_EXPORT std::string WideToAnsiString(const CString& text);

// The whole of an ANSI code page text (NULs included) as a wide string.
ZEMRPLATFORM_EXPORT CString AnsiToWideString(std::string_view text);

// ANSI code page text (a file name, say) as UTF-8 for a person to read (JSON, SVG,
// messages): on Linux the bytes that are not UTF-8 show as U+FFFD, one for each byte.
ZEMRPLATFORM_EXPORT std::string AnsiToDisplayUtf8(std::string_view text);

} // namespace platform
