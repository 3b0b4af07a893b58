#include "GCodeLine.h"

#include <charconv>

namespace machine {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char ToUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads [+-]digits[.digits] at text[pos]; advances pos past it.
std::optional<double> ReadNumber(const std::string& text, std::size_t& pos) {
    std::size_t start = pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
        start = pos;
    }
    std::size_t digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        ++pos;
        ++digits;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && IsDigit(text[pos])) {
            ++pos;
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + pos;
    const auto result = std::from_chars(first, last, value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != last) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

std::vector<GCodeWord> SplitGCodeWords(const std::string& line) {
    std::vector<GCodeWord> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const char c = line[pos];
        if (IsSpace(c)) {
            ++pos;
            continue;
        }
        if (c == ';' || c == '*') {
            break;
        }
        if (c == '(') {
            const std::size_t close = line.find(')', pos);
            if (close == std::string::npos) {
                break;
            }
            pos = close + 1;
            continue;
        }
        const char letter = ToUpper(c);
        if (letter < 'A' || letter > 'Z') {
            return {};
        }
        ++pos;
        const std::optional<double> value = ReadNumber(line, pos);
        if (!value) {
            return {};
        }
        words.push_back({letter, *value});
    }
    return words;
}

std::optional<double> FindWord(const std::vector<GCodeWord>& words, char letter) {
    for (const GCodeWord& word : words) {
        if (word.letter == letter) {
            return word.value;
        }
    }
    return std::nullopt;
}

} // namespace machine
