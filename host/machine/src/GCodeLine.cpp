#include "GCodeLine.h"

#include <platform/LeadingNumber.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace machine {

namespace {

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
