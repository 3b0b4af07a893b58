/*
 * Reads a decimal number from UTF-16 text by copying its characters into an ASCII string that
 * std::from_chars converts. The scan runs once from left to right over white space, sign, digits,
 * fraction and exponent, and stops at the first character that does not fit. Alongside, it tracks
 * the number's magnitude, which is needed only to tell overflow from underflow when the conversion
 * is out of range.
 */
#include "WideNumber.h"

#include <charconv>
#include <limits>
#include <string>

namespace common {

namespace {

bool IsWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' ||
           c == u'\u00A0';
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Largest exponent magnitude tracked; far beyond any double's range.
constexpr long kExponentLimit = 100000;

} // namespace

double ReadWideNumber(const CString& text) {
    const char16_t* p = text.GetString();
    const char16_t* end = p + text.GetLength();
    while (p < end && IsWhiteSpace(*p)) {
        ++p;
    }
    bool negative = false;
    if (p < end && (*p == u'+' || *p == u'-')) {
        // The sign is kept apart and applied to the result, because from_chars accepts no leading
        // plus.
        negative = *p == u'-';
        ++p;
    }

    // The number's characters in ASCII, without the sign; decimalExponent is
    // where the first non-zero digit stands, as a power of ten.
    std::string digits;
    long decimalExponent = 0;
    bool seenNonZero = false;
    int digitCount = 0;
    while (p < end && IsDigit(*p)) {
        digits += static_cast<char>(*p);
        if (*p != u'0') {
            seenNonZero = true;
        }
        // Leading zeros do not count: 0012.5 ends at 2 and 0.05 at -1, so a non-zero value lies
        // below ten to this power.
        if (seenNonZero && decimalExponent < kExponentLimit) {
            ++decimalExponent;
        }
        ++digitCount;
        ++p;
    }
    if (p < end && *p == u'.') {
        ++p;
        std::string fraction;
        while (p < end && IsDigit(*p)) {
            fraction += static_cast<char>(*p);
            if (!seenNonZero) {
                if (*p != u'0') {
                    seenNonZero = true;
                } else if (decimalExponent > -kExponentLimit) {
                    --decimalExponent;
                }
            }
            ++digitCount;
            ++p;
        }
        if (!fraction.empty()) {
            // A fraction without integer digits gets a zero in front, so .5 is converted as 0.5;
            // for 5. the point is dropped.
            digits += (digits.empty() ? "0." : ".") + fraction;
        }
    }
    if (digitCount == 0) {
        return 0.0;
    }
    if (p < end && (*p == u'e' || *p == u'E')) {
        // A second pointer looks ahead, so an e without digits after it is left out and 5e+ reads
        // as 5.
        const char16_t* q = p + 1;
        bool negativeExponent = false;
        if (q < end && (*q == u'+' || *q == u'-')) {
            negativeExponent = *q == u'-';
            ++q;
        }
        if (q < end && IsDigit(*q)) {
            long exponent = 0;
            std::string exponentText;
            while (q < end && IsDigit(*q)) {
                exponent = exponent * 10 + (*q - u'0');
                // Clamping at every digit keeps a long exponent from overflowing; the text passed
                // on keeps all its digits.
                if (exponent > kExponentLimit) {
                    exponent = kExponentLimit;
                }
                exponentText += static_cast<char>(*q);
                ++q;
            }
            digits += 'e';
            if (negativeExponent) {
                digits += '-';
            }
            digits += exponentText;
            decimalExponent += negativeExponent ? -exponent : exponent;
        }
    }

    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars leaves value untouched here, so the magnitude decides: 1e400 tracks 401 and gives
    // infinity, 1e-400 tracks -399 and gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        value =
            (seenNonZero && decimalExponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

} // namespace common
