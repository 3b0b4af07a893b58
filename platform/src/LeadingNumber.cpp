#include <platform/LeadingNumber.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace platform {

namespace {

// Up to this many digits, with no exponent, a number is its digits as an
// integer divided by a power of ten: both exact in a double, so the one
// division rounds correctly and gives what from_chars gives.
constexpr int kExactDigits = 15;
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Largest exponent magnitude tracked; far beyond any double's range.
constexpr long kExponentLimit = 100000;

template <class Char>
bool IsSpace(Char c) {
    if constexpr (sizeof(Char) > 1) {
        if (c == Char(0x00A0)) {
            return true;
        }
    }
    return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\v') ||
           c == Char('\f') || c == Char('\r');
}

template <class Char>
bool IsDigit(Char c) {
    return c >= Char('0') && c <= Char('9');
}

template <class Char>
unsigned DigitValue(Char c) {
    return static_cast<unsigned>(c - Char('0'));
}

// The digits at p, added to mantissa (it wraps beyond 19 digits, where it is
// not used); returns their end.
template <class Char>
const Char* ReadDigits(const Char* p, const Char* end, std::uint64_t& mantissa) {
    unsigned digit = 0;
    while (p < end && (digit = DigitValue(*p)) < 10u) {
        mantissa = mantissa * 10 + digit;
        ++p;
    }
    return p;
}

template <class Char>
LeadingNumber ReadInteger(const Char* const begin, const Char* p, const Char* const end,
                          bool negative) {
    // One more than the largest magnitude an int holds; larger ones clamp to it.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;
    const Char* const digits = p;
    std::uint64_t magnitude = 0;
    while (p < end && IsDigit(*p)) {
        if (magnitude <= kLimit) {
            magnitude = magnitude * 10 + DigitValue(*p);
        }
        ++p;
    }
    if (p == digits) {
        return {};
    }
    const std::uint64_t most = negative ? kLimit : kLimit - 1;
    const auto clamped = static_cast<std::int64_t>(magnitude < most ? magnitude : most);
    return {static_cast<double>(negative ? -clamped : clamped),
            static_cast<std::size_t>(p - begin)};
}

// The number's characters from its first digit or point to its end, as
// from_chars reads them.
std::string_view AsciiNumber(const char* first, const char* last, std::string&) {
    return {first, static_cast<std::size_t>(last - first)};
}

std::string_view AsciiNumber(const char16_t* first, const char16_t* last, std::string& copy) {
    copy.assign(static_cast<std::size_t>(last - first), '\0');
    for (std::size_t i = 0; first + i < last; ++i) {
        copy[i] = static_cast<char>(first[i]); // digits, '.', 'e', 'E' and signs only
    }
    return copy;
}

template <class Char>
LeadingNumber ReadDecimal(const Char* const begin, const Char* p, const Char* const end,
                          bool negative) {
    const Char* const start = p;
    std::uint64_t mantissa = 0;
    p = ReadDigits(p, end, mantissa);
    const Char* const wholeEnd = p;
    const Char* fractionStart = p;
    if (p < end && *p == Char('.')) {
        fractionStart = ++p;
        p = ReadDigits(p, end, mantissa);
    }
    const auto fractionDigits = static_cast<int>(p - fractionStart);
    const int digits = static_cast<int>(wholeEnd - start) + fractionDigits;
    if (digits == 0) {
        return {};
    }
    bool hasExponent = false;
    long exponent = 0;
    if (p < end && (*p == Char('e') || *p == Char('E'))) {
        const Char* after = p + 1;
        bool negativeExponent = false;
        if (after < end && (*after == Char('+') || *after == Char('-'))) {
            negativeExponent = *after == Char('-');
            ++after;
        }
        if (after < end && IsDigit(*after)) {
            hasExponent = true;
            p = after;
            while (p < end && IsDigit(*p)) {
                exponent = exponent * 10 + static_cast<long>(DigitValue(*p));
                if (exponent > kExponentLimit) {
                    exponent = kExponentLimit;
                }
                ++p;
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
        }
    }
    const auto length = static_cast<std::size_t>(p - begin);
    if (!hasExponent && digits <= kExactDigits) {
        const auto whole = static_cast<double>(mantissa);
        const double value = fractionDigits == 0 ? whole : whole / kPowersOfTen[fractionDigits];
        return {negative ? -value : value, length};
    }
    std::string copy;
    const std::string_view ascii = AsciiNumber(start, p, copy);
    double value = 0.0;
    const std::from_chars_result parsed = std::from_chars(ascii.data(), ascii.data() + ascii.size(),
                                                          value, std::chars_format::general);
    if (parsed.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: an infinity when the first non-zero digit
        // stands above the units, else 0.
        long scale = 0;
        const Char* q = start;
        while (q < wholeEnd && *q == Char('0')) {
            ++q;
        }
        if (q < wholeEnd) {
            scale = static_cast<long>(wholeEnd - q);
        } else {
            q = fractionStart;
            while (q < p && *q == Char('0')) {
                ++q;
            }
            scale = -static_cast<long>(q - fractionStart);
        }
        value = scale + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return {negative ? -value : value, length};
}

template <class Char>
LeadingNumber Read(const Char* const begin, const Char* const end, NumberRule rule) {
    const Char* p = begin;
    if (rule != NumberRule::DecimalWord) {
        while (p < end && IsSpace(*p)) {
            ++p;
        }
    }
    bool negative = false;
    if (p < end && (*p == Char('+') || *p == Char('-'))) {
        negative = *p == Char('-');
        ++p;
    }
    return rule == NumberRule::Integer ? ReadInteger(begin, p, end, negative)
                                       : ReadDecimal(begin, p, end, negative);
}

} // namespace

LeadingNumber ReadLeadingNumber(std::string_view text, NumberRule rule) {
    return Read(text.data(), text.data() + text.size(), rule);
}

LeadingNumber ReadLeadingNumber(std::u16string_view text, NumberRule rule) {
    return Read(text.data(), text.data() + text.size(), rule);
}

} // namespace platform
