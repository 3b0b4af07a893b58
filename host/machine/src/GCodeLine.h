#pragma once

#include <optional>
#include <string>
#include <vector>

namespace machine {

// One word of a G-code line: an upper-case letter and its number.
struct GCodeWord {
    char letter;
    double value;
};

// The words of a line, comments left out; empty when a word is malformed.
std::vector<GCodeWord> SplitGCodeWords(const std::string& line);

// The value of the first word with the letter, if any.
std::optional<double> FindWord(const std::vector<GCodeWord>& words, char letter);

} // namespace machine
