#include "GCodeLine.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace machine {

namespace {

// Up to this many digits, with no exponent, a number is its digits as an
// integer divided by a power of ten: both exact in a double, so the one
// division rounds correctly and gives what from_chars gives.
constexpr int kExactDigits = 15;
constexpr unsigned kZero = static_cast<unsigned char>('0');
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads the digits at p into mantissa (mantissa * 10 + digit for each; it
// wraps beyond 19 digits, where the caller does not use it) and returns the
// end of them.
const char* ReadDigits(const char* p, const char* end, std::uint64_t& mantissa) {
    unsigned digit = 0;
    while (p < end &&
           (digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - kZero) < 10u) {
        mantissa = mantissa * 10 + digit;
        ++p;
    }
    return p;
}

// Reads [+-]digits[.digits][(e|E)[+-]digits] at *cursor and advances the
// cursor past it. An e not followed by a digit (after its sign) is not part
// of the number: in "X5E-.25" it starts the next word.
std::optional<double> ReadNumber(const char*& cursor, const char* end) {
    const char* p = cursor;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    const char* const start = p;
    std::uint64_t mantissa = 0;
    p = ReadDigits(p, end, mantissa);
    const char* const integerEnd = p;
    const char* fractionStart = p;
    if (p < end && *p == '.') {
        fractionStart = ++p;
        p = ReadDigits(p, end, mantissa);
    }
    const auto fractionDigits = static_cast<int>(p - fractionStart);
    const int digits = static_cast<int>(integerEnd - start) + fractionDigits;
    if (digits == 0) {
        return std::nullopt;
    }
    bool exponent = false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* after = p + 1;
        if (after < end && (*after == '+' || *after == '-')) {
            ++after;
        }
        if (after < end && IsDigit(*after)) {
            exponent = true;
            p = after;
            while (p < end && IsDigit(*p)) {
                ++p;
            }
        }
    }
    cursor = p;
    if (!exponent && digits <= kExactDigits) {
        // Below 1e15: always within single precision. A whole number needs no division.
        const auto whole = static_cast<double>(mantissa);
        const double value = fractionDigits == 0 ? whole : whole / kPowersOfTen[fractionDigits];
        return negative ? -value : value;
    }
    // from_chars takes no leading '+'; the sign was read above.
    double value = 0.0;
    const auto result = std::from_chars(start, p, value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != p ||
        !(std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

GCodeLine::GCodeLine(std::string_view line) {
    const char* p = line.data();
    const char* const end = p + line.size();
    bool first = true;
    bool hasCommand = false;
    while (p < end) {
        const char c = *p;
        if (IsSpace(c)) {
            ++p;
            continue;
        }
        if (c == ';' || c == '*') {
            break;
        }
        if (c == '(') {
            const void* close = std::memchr(p, ')', static_cast<std::size_t>(end - p));
            if (close == nullptr) {
                break;
            }
            p = static_cast<const char*>(close) + 1;
            continue;
        }
        const auto index = static_cast<unsigned>(ToUpper(c) - 'A');
        if (index >= static_cast<unsigned>(kLetters)) {
            *this = GCodeLine({});
            return;
        }
        ++p;
        const std::optional<double> value = ReadNumber(p, end);
        if (!value) {
            *this = GCodeLine({});
            return;
        }
        if ((m_present & (1u << index)) == 0) {
            m_present |= 1u << index;
            m_values[index] = *value;
        }
        // A leading N is the line number; the command is the word after it.
        if (!hasCommand && !(first && index == 'N' - 'A')) {
            m_command = {static_cast<char>('A' + index), *value};
            hasCommand = true;
        }
        first = false;
    }
    m_hasCommand = hasCommand;
}

} // namespace machine
