#include <platform/CodePage.h>

#include <platform/Utf8.h>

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

// A byte that is not part of well-formed UTF-8 stands as the unpaired low surrogate
// U+DC80 + (byte - 0x80), and turns back into that byte, so that names in another
// encoding go through UTF-16 unchanged.
constexpr char16_t kEscapedByteBase = 0xDC00;
constexpr char16_t kFirstEscapedByte = 0xDC80;
constexpr char16_t kLastEscapedByte = 0xDCFF;

std::u16string Utf8ToUtf16(const char* text, std::size_t length) {
    std::u16string result;
    result.reserve(length);
    std::size_t position = 0;
    while (position < length) {
        char32_t codePoint = 0;
        const std::size_t used = DecodeUtf8(text + position, length - position, codePoint);
        if (used == 0) {
            result += static_cast<char16_t>(kEscapedByteBase +
                                            static_cast<unsigned char>(text[position]));
            ++position;
            continue;
        }
        position += used;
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

// UTF-16 to the code page's UTF-8: an escaped byte becomes that byte again, any other
// unpaired surrogate the default character.
std::string Utf16ToAnsi(const char16_t* text, std::size_t length) {
    return detail::Utf16ToUtf8(text, length, [](std::string& out, char16_t unit) {
        if (unit >= kFirstEscapedByte && unit <= kLastEscapedByte) {
            out += static_cast<char>(unit - kEscapedByteBase);
        } else {
            out += '?'; // the default character
        }
    });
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
    return Deliver(Utf16ToAnsi(text, InputLength(text, length)), out, outSize);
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

CString AnsiToWideString(std::string_view text) {
    const int length = static_cast<int>(text.size());
    const int needed = AnsiToWide(text.data(), length, nullptr, 0);
    if (needed <= 0) {
        return CString();
    }
    std::u16string units(static_cast<std::size_t>(needed), u'\0');
    AnsiToWide(text.data(), length, units.data(), needed);
    return CString(units.data(), needed);
}

std::string AnsiToDisplayUtf8(std::string_view text) {
    const CString wide = AnsiToWideString(text);
    return Utf16ToUtf8(
        std::u16string_view(wide.GetString(), static_cast<std::size_t>(wide.GetLength())));
}

} // namespace platform
