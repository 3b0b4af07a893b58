#pragma once

#include <platform/CString.h>
#include <platform/CodePage.h>

#include <string>

// The text in the ANSI code page, as the platform converts it.
inline std::string Narrow(const CString& text) {
    const int needed = platform::WideToAnsi(text.GetString(), text.GetLength(), nullptr, 0);
    std::string out(static_cast<std::size_t>(needed), '\0');
    platform::WideToAnsi(text.GetString(), text.GetLength(), out.data(), needed);
    return out;
}
