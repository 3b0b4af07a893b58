#include "ProfileText.h"

#include <platform/CString.h>
#include <platform/CodePage.h>
#include <platform/Utf8.h>

#include "Utf16ToUtf8.h"

#include <cstddef>
#include <string>
#include <utility>

namespace platform::detail {

namespace {

constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";
constexpr char16_t kReplacementCharacter = 0xFFFD;

std::u16string UnitsOf(std::string_view bytes, bool bigEndian) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return units;
}

// UTF-16 units as generalized UTF-8: an unpaired surrogate becomes its own three bytes.
std::string TextOf(std::u16string_view units) {
    return Utf16ToUtf8(units.data(), units.size(),
                       [](std::string& out, char16_t unit) { detail::AppendUtf8(out, unit); });
}

// The units of generalized UTF-8 text, as TextOf makes it.
std::u16string UnitsOf(std::string_view text) {
    std::u16string units;
    units.reserve(text.size());
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    std::size_t position = 0;
    while (position < text.size()) {
        char32_t codePoint = 0;
        const std::size_t used =
            DecodeUtf8(text.data() + position, text.size() - position, codePoint);
        if (used > 0) {
            if (codePoint >= 0x10000) {
                units += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
                units += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
            } else {
                units += static_cast<char16_t>(codePoint);
            }
            position += used;
        } else if (position + 2 < text.size() && byte(position) == 0xED &&
                   byte(position + 1) >= 0xA0 && byte(position + 1) <= 0xBF &&
                   byte(position + 2) >= 0x80 && byte(position + 2) <= 0xBF) {
            // An unpaired surrogate.
            units += static_cast<char16_t>(0xD000 | ((byte(position + 1) & 0x3F) << 6) |
                                           (byte(position + 2) & 0x3F));
            position += 3;
        } else {
            units += kReplacementCharacter; // not made by TextOf
            ++position;
        }
    }
    return units;
}

} // namespace

ProfileText::ProfileText(std::string bytes) {
    const std::string_view view = bytes;
    const bool little = view.substr(0, kLittleEndianMark.size()) == kLittleEndianMark;
    const bool big = view.substr(0, kBigEndianMark.size()) == kBigEndianMark;
    if (!little && !big) {
        m_text = std::move(bytes);
        return;
    }
    m_encoding = little ? ProfileEncoding::Utf16Little : ProfileEncoding::Utf16Big;
    const std::string_view units = view.substr(kLittleEndianMark.size());
    if (units.size() % 2 != 0) {
        m_oddByte.assign(1, units.back());
    }
    m_text = TextOf(UnitsOf(units, big));
}

std::string ProfileText::Bytes(std::string_view text) const {
    if (m_encoding == ProfileEncoding::Bytes) {
        return std::string(text);
    }
    const bool bigEndian = m_encoding == ProfileEncoding::Utf16Big;
    const std::u16string units = UnitsOf(text);
    std::string bytes(bigEndian ? kBigEndianMark : kLittleEndianMark);
    bytes.reserve(bytes.size() + 2 * units.size() + m_oddByte.size());
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    bytes += m_oddByte;
    return bytes;
}

std::string ProfileText::FromCaller(std::string_view ansi) const {
    if (m_encoding == ProfileEncoding::Bytes) {
        return std::string(ansi);
    }
    const CString wide = AnsiToWideString(ansi);
    return TextOf(
        std::u16string_view(wide.GetString(), static_cast<std::size_t>(wide.GetLength())));
}

std::string ProfileText::ToCaller(std::string_view text) const {
    if (m_encoding == ProfileEncoding::Bytes) {
        return std::string(text);
    }
    const std::u16string units = UnitsOf(text);
    return WideToAnsiString(CString(units.data(), static_cast<int>(units.size())));
}

} // namespace platform::detail
