#include "GCodeLine.h"

#include <platform/LeadingNumber.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

namespace machine {

namespace {

// Up to this many digits, with no exponent, a number is its digits as an
// integer divided by a power of ten: both exact in a double, so the one
// division rounds correctly.
constexpr int kExactDigits = 15;
constexpr unsigned kZero = static_cast<unsigned char>('0');
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads the number at *cursor, with no white space before it, and advances the
// cursor past it; none when there is no number or it lies beyond single
// precision. An e not followed by a digit (after its sign) is not part of the
// number: in "X5E-.25" it starts the next word.
std::optional<double> ReadNumber(const char*& cursor, const char* end) {
    // Most numbers in G-code are [+-]digits[.digits] with few digits: read
    // here in one pass as the platform reader would, and the rest by it.
    const char* p = cursor;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) {
        ++p;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    int afterPoint = 0;
    for (; p < end; ++p) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(*p)) - kZero;
        if (digit < 10u) {
            mantissa = mantissa * 10 + digit;
            ++digits;
            fractionDigits += afterPoint;
        } else if (*p == '.' && afterPoint == 0) {
            afterPoint = 1;
        } else {
            break;
        }
    }
    if (digits > 0 && digits <= kExactDigits && (p == end || (*p != 'e' && *p != 'E'))) {
        // Below 1e15, so within single precision.
        const auto whole = static_cast<double>(mantissa);
        const double value = fractionDigits == 0 ? whole : whole / kPowersOfTen[fractionDigits];
        cursor = p;
        return negative ? -value : value;
    }
    const platform::LeadingNumber number = platform::ReadLeadingNumber(
        std::string_view(cursor, static_cast<std::size_t>(end - cursor)),
        platform::NumberRule::DecimalWord);
    if (number.length == 0 ||
        !(std::fabs(number.value) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        return std::nullopt;
    }
    cursor += number.length;
    return number.value;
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
            Clear();
            return;
        }
        ++p;
        // A letter followed by a blank, a comment, another letter or the end is a bare word;
        // the command word and a line number need their number.
        const bool bare =
            p == end || IsSpace(*p) || *p == ';' || *p == '(' ||
            static_cast<unsigned>(ToUpper(*p) - 'A') < static_cast<unsigned>(kLetters);
        const bool isCommand = !hasCommand && !(first && index == 'N' - 'A');
        const std::optional<double> value = bare ? std::optional<double>(0.0) : ReadNumber(p, end);
        if (!value || (bare && (isCommand || index == 'N' - 'A'))) {
            Clear();
            return;
        }
        if ((m_present & (1u << index)) == 0) {
            m_present |= 1u << index;
            m_bare |= bare ? 1u << index : 0u;
            m_values[index] = *value;
        }
        // A leading N is the line number; the command is the word after it.
        if (isCommand) {
            m_command = {static_cast<char>('A' + index), *value};
            hasCommand = true;
        }
        first = false;
    }
    m_hasCommand = hasCommand;
}

} // namespace machine
