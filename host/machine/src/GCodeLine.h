#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace machine {

// One word of a G-code line: an upper-case letter and its number.
struct GCodeWord {
    char letter;
    double value;
};

// The words of one G-code line, comments left out: the command word and the
// first value of each letter. Reading allocates nothing.
class GCodeLine {
public:
    // Reads the line. A number is [+-]digits[.digits] with an optional
    // exponent (e or E, [+-]digits) as part of it, so "X1e3" is X = 1000; it
    // must fit single precision, the packets' number format. A letter with no
    // number (the axes of "G28 X Y") is a bare word: present, value 0. A
    // malformed word, a bare command word, or a number that does not fit,
    // leaves the line with no words.
    explicit GCodeLine(std::string_view line);

    // True when the line holds no command word (blank, comment, malformed).
    bool IsEmpty() const { return !m_hasCommand; }
    // The first word, after a leading N line number.
    GCodeWord Command() const { return m_command; }
    // Bit i set: the line holds letter 'A' + i.
    std::uint32_t Present() const { return m_present; }
    // Bit i set: the letter 'A' + i stands bare, without a number.
    std::uint32_t Bare() const { return m_bare; }
    // The value of the letter (upper case), which Present says the line holds.
    double Value(char letter) const { return m_values[static_cast<unsigned>(letter - 'A')]; }

private:
    static constexpr int kLetters = 26;

    // A malformed line holds no word.
    void Clear() {
        m_present = 0;
        m_bare = 0;
        m_command = GCodeWord{'\0', 0.0};
        m_hasCommand = false;
    }

    std::array<double, kLetters> m_values; // set where m_present says so
    std::uint32_t m_present = 0;           // bit i: letter 'A' + i was read
    std::uint32_t m_bare = 0;              // bit i: letter 'A' + i stood bare
    GCodeWord m_command{'\0', 0.0};
    bool m_hasCommand = false;
};

} // namespace machine
