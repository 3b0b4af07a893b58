#include "StlAscii.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zemr::stl {

namespace {

constexpr std::size_t kShownWordLength = 40; // of an offending word, in a failure text
// Each facet takes seven lines in the usual layout; the fewest bytes a facet can take.
constexpr std::size_t kLinesPerFacet = 7;
constexpr std::size_t kSmallestFacetBytes = 48;

constexpr std::array<bool, 256> MakeSpaceTable() {
    std::array<bool, 256> table{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '\v', '\f'}) {
        table[c] = true;
    }
    return table;
}
constexpr std::array<bool, 256> kIsSpace = MakeSpaceTable();

bool IsSpace(char c) {
    return kIsSpace[static_cast<unsigned char>(c)];
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Shown(std::string_view word) {
    std::string shown(word.substr(0, kShownWordLength));
    for (char& c : shown) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            c = '?';
        }
    }
    if (word.size() > kShownWordLength) {
        shown += "...";
    }
    return shown;
}

bool ParseWithFromChars(std::string_view text, std::chars_format format, double& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const std::from_chars_result parsed = std::from_chars(first, last, value, format);
    if (parsed.ptr != last || text.empty()) {
        return false;
    }
    if (parsed.ec == std::errc::result_out_of_range) {
        // Overflow and underflow: as the C library converts them (huge value, tiny or 0).
        std::string copy(text);
        if (format == std::chars_format::hex) {
            copy.insert(0, "0x");
        }
        value = std::strtod(copy.c_str(), nullptr);
        return true;
    }
    return parsed.ec == std::errc();
}

// Parsing state of one text.
class AsciiParser {
public:
    AsciiParser(std::string_view text, std::vector<Triangle>& triangles)
        : m_words(text)
        , m_triangles(triangles) {}

    StlResult Run() {
        bool inName = false; // the rest of a "solid" or "endsolid" line
        std::string_view word = m_words.Next();
        while (!word.empty()) {
            if (inName && m_words.CrossedLine()) {
                inName = false;
            }
            if (IsKeyword(word, "facet")) {
                const std::size_t facetOffset = m_words.Offset();
                std::string_view next = m_words.Next();
                if (IsKeyword(next, "normal")) {
                    if (!ReadFacet(facetOffset)) {
                        return m_result;
                    }
                    inName = false;
                    word = m_words.Next();
                    continue;
                }
                if (next.empty()) {
                    return Fail(StlFailure::EndInsideFacet, next, {}, facetOffset);
                }
                if (!inName) {
                    return Fail(StlFailure::MissingKeyword, next, "normal", facetOffset);
                }
                word = next;
                continue;
            }
            if (IsKeyword(word, "solid") || IsKeyword(word, "endsolid")) {
                inName = true;
            } else if (!inName && IsFacetBodyKeyword(word)) {
                return Fail(StlFailure::KeywordOutsideFacet, word, {}, m_words.Offset());
            }
            word = m_words.Next();
        }
        return m_result;
    }

private:
    static bool IsFacetBodyKeyword(std::string_view word) {
        for (std::string_view keyword :
             {"normal", "outer", "loop", "vertex", "endloop", "endfacet"}) {
            if (IsKeyword(word, keyword)) {
                return true;
            }
        }
        return false;
    }

    StlResult Fail(StlFailure failure, std::string_view found, std::string_view expected,
                   std::size_t offset) {
        m_result.failure = failure;
        m_result.found = Shown(found);
        m_result.expected = std::string(expected);
        m_result.line = m_words.LineAt(offset);
        return m_result;
    }

    bool Number(double& value) {
        const std::string_view word = m_words.Next();
        if (word.empty()) {
            Fail(StlFailure::EndInsideFacet, word, {}, m_facetOffset);
            return false;
        }
        if (!ParseStlNumber(word, value)) {
            Fail(StlFailure::NotANumber, word, {}, m_words.Offset());
            return false;
        }
        return true;
    }

    bool Keyword(std::string_view keyword) {
        const std::string_view word = m_words.Next();
        if (word.empty()) {
            Fail(StlFailure::EndInsideFacet, word, {}, m_facetOffset);
            return false;
        }
        if (!IsKeyword(word, keyword)) {
            Fail(StlFailure::MissingKeyword, word, keyword, m_words.Offset());
            return false;
        }
        return true;
    }

    // After "facet normal": the rest of one facet.
    bool ReadFacet(std::size_t facetOffset) {
        m_facetOffset = facetOffset;
        Triangle triangle{};
        if (!Number(triangle.normal.x) || !Number(triangle.normal.y) ||
            !Number(triangle.normal.z) || !Keyword("outer") || !Keyword("loop")) {
            return false;
        }
        for (int v = 0; v < 3; ++v) {
            if (!Keyword("vertex") || !Number(triangle.vertex[v].x) ||
                !Number(triangle.vertex[v].y) || !Number(triangle.vertex[v].z)) {
                return false;
            }
        }
        if (!Keyword("endloop") || !Keyword("endfacet")) {
            return false;
        }
        m_triangles.push_back(triangle);
        return true;
    }

    StlWordReader m_words;
    std::vector<Triangle>& m_triangles;
    std::size_t m_facetOffset = 0; // of the facet being read
    StlResult m_result;
};

} // namespace

StlWordReader::StlWordReader(std::string_view text)
    : m_text(text) {}

std::string_view StlWordReader::Next() {
    const char* data = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t position = m_position;
    m_crossedLine = false;
    while (position < size && IsSpace(data[position])) {
        if (data[position] == '\n') {
            m_crossedLine = true;
        }
        ++position;
    }
    const std::size_t start = position;
    while (position < size && !IsSpace(data[position])) {
        ++position;
    }
    m_position = position;
    m_wordStart = start;
    return m_text.substr(start, position - start);
}

std::size_t StlWordReader::LineAt(std::size_t offset) const {
    offset = std::min(offset, m_text.size());
    return 1 + static_cast<std::size_t>(std::count(m_text.begin(), m_text.begin() + offset, '\n'));
}

bool IsKeyword(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (LowerAscii(word[i]) != keyword[i]) {
            return false;
        }
    }
    return true;
}

bool ParseStlNumber(std::string_view word, double& value) {
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    if (word.empty() || word.front() == '+' || word.front() == '-') {
        return false;
    }
    double magnitude = 0.0;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        const char first = word.front();
        const bool digitOrPoint = (first >= '0' && first <= '9') ||
                                  (first >= 'a' && first <= 'f') ||
                                  (first >= 'A' && first <= 'F') || first == '.';
        if (!digitOrPoint || !ParseWithFromChars(word, std::chars_format::hex, magnitude)) {
            return false;
        }
    } else if (!ParseWithFromChars(word, std::chars_format::general, magnitude)) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

StlResult ReadAsciiStl(std::string_view text, std::vector<Triangle>& triangles) {
    triangles.clear();
    // Room for the facets a usual layout holds, so that the sequence is not regrown.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    triangles.reserve(std::min(lines / kLinesPerFacet, text.size() / kSmallestFacetBytes) + 1);
    AsciiParser parser(text, triangles);
    return parser.Run();
}

} // namespace zemr::stl
