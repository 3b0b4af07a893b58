#pragma once

// Internal to the platform library: UTF-16 to UTF-8, shared by the Linux code page and the
// text shown to a person, which differ only in what an unpaired surrogate becomes.

#include <cstddef>
#include <string>

namespace platform::detail {

inline void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The units text[0..length) as UTF-8; loneSurrogate(out, unit) appends what an unpaired
// surrogate becomes.
template <typename LoneSurrogate>
std::string Utf16ToUtf8(const char16_t* text, std::size_t length, LoneSurrogate loneSurrogate) {
    std::string result;
    result.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            const char32_t codePoint =
                0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            AppendUtf8(result, codePoint);
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            loneSurrogate(result, unit);
        } else {
            AppendUtf8(result, unit);
        }
    }
    return result;
}

} // namespace platform::detail
