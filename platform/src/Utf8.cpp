/*
 * Decodes UTF-8 one code point at a time and repairs text by putting U+FFFD where the input is
 * malformed. ValidUtf8 walks the text with DecodeUtf8, whose result of 0 marks a bad sequence;
 * Utf16ToUtf8 hands its detail namesake a callback that appends the same character. Encoding is
 * left to the detail helpers.
 */
#include <platform/Utf8.h>

#include "Utf16ToUtf8.h"

namespace platform {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

} // namespace

// Returns the number of bytes consumed, or 0 for empty, malformed or cut-off input, in which case
// codePoint is left untouched.
std::size_t DecodeUtf8(const char* text, std::size_t length, char32_t& codePoint) {
    if (length == 0) {
        return 0;
    }
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t size = 0;
    char32_t value = 0;
    // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        value = lead & 0x0Fu;
        // After 0xE0 the smallest second byte, 0xA0, gives 0x20 << 6 = 0x800, the first value that
        // needs three bytes.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (size > length) {
        return 0;
    }
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char next = byte(i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    codePoint = value;
    return size;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    detail::AppendUtf8(out, codePoint);
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t codePoint = 0;
        const std::size_t size = DecodeUtf8(text.data() + at, text.size() - at, codePoint);
        if (size == 0) {
            detail::AppendUtf8(out, kReplacementCharacter);
            // Skips one byte only, so a good character right after a bad lead is kept; E2 82 cut
            // short gives two U+FFFD.
            ++at;
        } else {
            out.append(text.substr(at, size));
            at += size;
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
    return detail::Utf16ToUtf8(units.data(), units.size(), [](std::string& out, char16_t) {
        detail::AppendUtf8(out, kReplacementCharacter);
    });
}

} // namespace platform
