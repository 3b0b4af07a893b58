#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Decodes the well-formed UTF-8 sequence at the start of text[0..length): returns its
// length in bytes (1 to 4) and sets codePoint. Returns 0 and leaves codePoint alone when
// the bytes there are no such sequence: a stray or invalid lead byte, a cut sequence, an
// overlong form, an encoded surrogate, a value above U+10FFFF, or length 0.
ZEMRPLATFORM_EXPORT std::size_t DecodeUtf8(const char* text, std::size_t length,
                                           char32_t& codePoint);

// Appends the UTF-8 form of a code point (at most U+10FFFF, not a surrogate).
ZEMRPLATFORM_EXPORT void AppendUtf8(std::string& out, char32_t codePoint);

// The text with each byte that is not part of well-formed UTF-8 replaced by U+FFFD (one
// for each such byte), for bytes of unknown encoding shown to a person.
ZEMRPLATFORM_EXPORT std::string ValidUtf8(std::string_view text);

// UTF-16 units as UTF-8 for a person to read: each unpaired surrogate, the ones that
// stand for bytes of a name included, becomes U+FFFD.
ZEMRPLATFORM_EXPORT std::string Utf16ToUtf8(std::u16string_view units);

} // namespace platform
