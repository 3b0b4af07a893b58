#pragma once

// Internal to the platform library: the text of a settings file in the encodings Windows'
// profile functions read, and its passage to and from the callers' ANSI text.

#include <string>
#include <string_view>

namespace platform::detail {

// How a settings file stores its text.
enum class ProfileEncoding {
    Bytes,       // ANSI or UTF-8, with or without a byte-order mark: parsed as it is
    Utf16Little, // UTF-16 with the byte-order mark FF FE
    Utf16Big,    // UTF-16 with the byte-order mark FE FF
};

// A settings file's text ready to parse. For a UTF-16 file, text holds its units after the
// byte-order mark in generalized UTF-8 (an unpaired surrogate as its own three bytes), so
// that the file's every unit comes back as it was; for any other file, the bytes as they
// are.
class ProfileText {
public:
    // Reads the file's bytes.
    explicit ProfileText(std::string bytes);

    // The encoding the file's byte-order mark names.
    ProfileEncoding Encoding() const { return m_encoding; }
    // The text to parse and change.
    const std::string& Text() const { return m_text; }
    // The file's bytes for a changed text, in the file's own encoding, mark included.
    std::string Bytes(std::string_view text) const;
    // A caller's ANSI text (a section, key or value) as the file holds it.
    std::string FromCaller(std::string_view ansi) const;
    // Text of the file as the caller's ANSI text.
    std::string ToCaller(std::string_view text) const;

private:
    ProfileEncoding m_encoding = ProfileEncoding::Bytes;
    std::string m_text;
    // The last byte of a UTF-16 file of an odd size, which is no unit: kept as it is.
    std::string m_oddByte;
};

} // namespace platform::detail
