#pragma once

#include <platform/CString.h>
#include <platform/Utf8.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zemrcli {

// Narrow text (the ANSI code page) to the wide text of the libraries' interfaces.
CString Widen(const std::string& text);
// Wide text of the libraries' interfaces to narrow text.
std::string Narrow(const CString& text);

// The argument as a POSIX shell reads it back: as it stands when it holds only
// characters no shell treats specially, else in single quotes (a quote within
// written as '\'').
std::string QuotePosixArgument(const std::string& arg);

// The platform's: every byte that starts no well-formed UTF-8 character (a
// file name in another encoding) becomes U+FFFD.
using platform::ValidUtf8;

// The text as a terminal may show it: as ValidUtf8 gives it, with every control character
// written out instead of acted on: line feed, carriage return and tab as \n, \r and \t, the
// others (escape, DEL, the C1 controls) as \x1b or \u009b.
std::string Printable(const std::string& text);

// The last part of a path (after the last / or \).
std::string BaseName(const std::string& path);

// The columns UTF-8 text takes: one a character (continuation bytes take none).
std::size_t Columns(const std::string& text);

// The text with ASCII letters in lower case.
std::string Lower(std::string text);
// True when the text ends in ending, letters in any case (".STL" ends in ".stl").
bool EndsWithNoCase(std::string_view text, std::string_view ending);
// The number as %g writes it ("0.5", "1e+40").
std::string ShortNumber(double value);

} // namespace zemrcli
