#pragma once

#include <platform/CString.h>

#include <string>

namespace zemrcli {

// Narrow text (the ANSI code page) to the wide text of the libraries' interfaces.
CString Widen(const std::string& text);
// Wide text of the libraries' interfaces to narrow text.
std::string Narrow(const CString& text);

// The argument quoted by the Windows argument rules, so that a Windows
// command-line parser gives it back unchanged.
std::string QuoteArgument(const std::string& arg);

// The text with every byte that starts no well-formed UTF-8 character
// (a file name in another encoding) replaced by U+FFFD.
std::string ValidUtf8(const std::string& text);

// The last part of a path (after the last / or \).
std::string BaseName(const std::string& path);

} // namespace zemrcli
