#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace formats {

// Text without the blanks and line ends around it.
inline std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// How a number's text reads.
enum class NumberRead {
    Ok,
    NotANumber, // not a number, or something after it
    NotFinite,  // "nan", "inf" and the like, or beyond the type's range
};

// A decimal number as 3MF and OBJ write it: an optional sign, digits with an optional point,
// an optional exponent, and nothing else.
template <typename Number>
NumberRead ParseDecimal(std::string_view text, Number& value) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty()) {
        return NumberRead::NotANumber;
    }
    if (digits.front() == 'n' || digits.front() == 'N' || digits.front() == 'i' ||
        digits.front() == 'I') {
        return NumberRead::NotFinite;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size() || error == std::errc::invalid_argument) {
        return NumberRead::NotANumber;
    }
    return error == std::errc() ? NumberRead::Ok : NumberRead::NotFinite;
}

} // namespace formats
