#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <cstddef>
#include <string_view>

namespace platform {

// The number a text begins with, and how much of the text it took.
struct LeadingNumber {
    // The number; 0 when the text begins with none.
    double value = 0.0;
    // Characters read, white space and sign included; 0 when the text begins with no number.
    std::size_t length = 0;
};

// How a leading number is read. Each rule is the C runtime function it stands for.
enum class NumberRule {
    // strtol with a 32-bit long: white space, one sign, decimal digits. A value beyond the
    // range of int is clamped to it.
    Integer,
    // strtod (wcstod for UTF-16 text) of the older Windows runtime: white space, one sign,
    // digits with an optional fraction, and an exponent when e or E is followed by an
    // optional sign and a digit. Hexadecimal, "inf" and "nan" are no numbers ("0x1A" reads
    // 0). Too large a number gives an infinity, too small a one 0.
    Decimal,
    // Decimal with no white space before the number: the value right after a word's letter.
    DecimalWord,
};

// Reads the number the text begins with by the rule, whatever the locale. White space is
// space, tab, line feed, vertical tab, form feed and carriage return, in UTF-16 text also
// U+00A0 (as the wide runtime functions take it).
ZEMRPLATFORM_EXPORT LeadingNumber ReadLeadingNumber(std::string_view text, NumberRule rule);

// The same for UTF-16 text.
ZEMRPLATFORM_EXPORT LeadingNumber ReadLeadingNumber(std::u16string_view text, NumberRule rule);

} // namespace platform
