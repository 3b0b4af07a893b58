#pragma once

#include <cstddef>
#include <string>

namespace health {

// "3 facets" or "1 facet"; "vertex" counts as "vertices".
inline std::string Counted(std::size_t count, const std::string& what) {
    if (count == 1) {
        return "1 " + what;
    }
    return std::to_string(count) + " " + (what == "vertex" ? "vertices" : what + "s");
}

// Adds a part to a list of them: "a, b".
inline void Append(std::string& text, const std::string& part) {
    if (!text.empty()) {
        text += ", ";
    }
    text += part;
}

// Adds "3 open edges" to the list; nothing for none.
inline void AppendCount(std::string& text, std::size_t count, const std::string& what) {
    if (count > 0) {
        Append(text, Counted(count, what));
    }
}

} // namespace health
