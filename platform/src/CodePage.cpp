#include <platform/CodePage.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Utf16ToUtf8.h"
#endif

namespace platform {

#ifdef _WIN32

int AnsiToWide(const char* text, int length, char16_t* out, int outSize) {
    if (out == nullptr) {
        outSize = 0;
    }
    return MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<wchar_t*>(out), outSize);
}

int WideToAnsi(const char16_t* text, int length, char* out, int outSize) {
    if (out == nullptr) {
        outSize = 0;
    }
    return WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), length, out,
                               outSize, nullptr, nullptr);
}

#else

namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';

// Decodes one UTF-8 sequence at text[0..length). Returns the bytes consumed and sets
// codePoint, or U+FFFD for the maximal ill-formed part (at least one byte).
std::size_t DecodeUtf8(const unsigned char* text, std::size_t length, char32_t& codePoint) {
    const unsigned char lead = text[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t trailing = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trailing = 1;
        codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trailing = 2;
        codePoint = lead & 0x0Fu;
        if (lead == 0xE0) {
            low = 0xA0; // no overlong forms
        } else if (lead == 0xED) {
            high = 0x9F; // no encoded surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trailing = 3;
        codePoint = lead & 0x07u;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F; // nothing above U+10FFFF
        }
    } else {
        codePoint = kReplacementCharacter;
        return 1;
    }
    std::size_t used = 1;
    for (std::size_t i = 0; i < trailing; ++i) {
        if (used >= length) {
            codePoint = kReplacementCharacter;
            return used;
        }
        const unsigned char next = text[used];
        const unsigned char from = (i == 0) ? low : 0x80;
        const unsigned char to = (i == 0) ? high : 0xBF;
        if (next < from || next > to) {
            codePoint = kReplacementCharacter;
            return used;
        }
        codePoint = (codePoint << 6) | (next & 0x3Fu);
        ++used;
    }
    return used;
}

std::u16string Utf8ToUtf16(const char* text, std::size_t length) {
    std::u16string result;
    result.reserve(length);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t position = 0;
    while (position < length) {
        char32_t codePoint = 0;
        position += DecodeUtf8(bytes + position, length - position, codePoint);
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (codePoint >> 10));
            result += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        } else {
            result += static_cast<char16_t>(codePoint);
        }
    }
    return result;
}

template <typename Unit>
std::size_t InputLength(const Unit* text, int length) {
    if (length >= 0) {
        return static_cast<std::size_t>(length);
    }
    std::size_t count = 0;
    while (text[count] != Unit(0)) {
        ++count;
    }
    return count + 1; // the terminator is converted and counted too
}

template <typename Result, typename Unit>
int Deliver(const Result& converted, Unit* out, int outSize) {
    const int needed = static_cast<int>(converted.size());
    if (out == nullptr || outSize == 0) {
        return needed;
    }
    if (outSize < needed) {
        return 0;
    }
    // The conversion writes exactly the units it counts, no terminator.
    std::memcpy(out, converted.data(), // NOLINT(bugprone-not-null-terminated-result)
                converted.size() * sizeof(Unit));
    return needed;
}

} // namespace

int AnsiToWide(const char* text, int length, char16_t* out, int outSize) {
    if (text == nullptr || length == 0 || length < -1 || outSize < 0) {
        return 0;
    }
    return Deliver(Utf8ToUtf16(text, InputLength(text, length)), out, outSize);
}

int WideToAnsi(const char16_t* text, int length, char* out, int outSize) {
    if (text == nullptr || length == 0 || length < -1 || outSize < 0) {
        return 0;
    }
    return Deliver(detail::Utf16ToUtf8(text, InputLength(text, length)), out, outSize);
}

#endif

std::string WideToAnsiString(const CString& text) {
    const int needed = WideToAnsi(text.GetString(), text.GetLength(), nullptr, 0);
    if (needed <= 0) {
        return std::string();
    }
    std::string out(static_cast<std::size_t>(needed), '\0');
    WideToAnsi(text.GetString(), text.GetLength(), out.data(), needed);
    return out;
}

} // namespace platform
