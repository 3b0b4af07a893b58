#pragma once

#include "StlByteSource.h"
#include "StlResult.h"

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace zemr::stl {

//! The longest word, or facet up to one of its words, that is read: anything longer would
//! be kept whole across chunks and take memory without bound.
inline constexpr std::size_t kLongestPiece = std::size_t(1) << 20;

//! Splits text into words separated by white space (space, tab, line feed, carriage
//! return, vertical tab, form feed). A word is a view into the text of any length: a word
//! longer than any buffer is neither cut nor split, and nothing is copied.
class StlWordReader {
public:
    explicit StlWordReader(std::string_view text);

    //! The next word, or an empty view at the end of the text.
    std::string_view Next();
    //! True when a line feed stood between the previous word and the one Next gave last.
    bool CrossedLine() const { return m_crossedLine; }
    //! Offset of the word Next gave last.
    std::size_t Offset() const { return m_wordStart; }
    //! The word Next, NextIsKeyword or NextNumber took last.
    std::string_view LastWord() const { return m_lastWord; }
    //! Offset where the next word is looked for.
    std::size_t Position() const { return m_position; }
    //! Continues at offset (not beyond the text).
    void Seek(std::size_t offset) { m_position = offset < m_text.size() ? offset : m_text.size(); }
    //! 1-based line number of the character at offset.
    std::size_t LineAt(std::size_t offset) const;

    //! Takes the next word and tells whether it is keyword (lower case) in any case.
    bool NextIsKeyword(std::string_view keyword);

    enum class NumberResult { Number, End, NotANumber };
    //! Takes the next word and converts it as ParseStlNumber does.
    NumberResult NextNumber(double& value);

private:
    void SkipSpace();
    void TakeWord();

    std::string_view m_text;
    std::size_t m_position = 0;
    std::size_t m_wordStart = 0;
    std::string_view m_lastWord;
    bool m_crossedLine = false;
};

//! The quick path of number conversion: plain decimal text ([sign] digits [. digits]
//! [e [sign] digits]) whose value the division or product of two exact doubles gives
//! correctly rounded. Returns the end of the number, or nullptr when the text needs the
//! full conversion (other forms, too many digits, large exponents).
const char* ParseSimpleDecimal(const char* first, const char* last, double& value);

//! Converts a whole word as "%lf" reads a number: optional sign ('+' or '-'), decimal
//! digits with an optional point and exponent, "inf", "infinity" and "nan" in any case,
//! and hexadecimal floats ("0x1.8p3"). False when any part of the word is left over.
bool ParseStlNumber(std::string_view word, double& value);

//! True when word equals keyword (lower case) without regard to ASCII case.
bool IsKeyword(std::string_view word, std::string_view keyword);

//! Reads the facets of an ASCII STL from the start of source into triangles (replacing
//! their content), chunkSize bytes a read; a facet cut by the end of a chunk is read
//! again whole with the next one. A facet is "facet normal n n n outer loop vertex v v v
//! (three times) endloop endfacet", keywords in any case; the words of a "solid" or
//! "endsolid" line are its name. Anything else that does not fit the pattern fails the
//! read, and so does a word, or a facet up to one of its words, of more than a mebibyte.
//! Room for the facets is reserved from the file's size once the first 8192 are read.
//! progress, when given, is told before each chunk after the first the source position the
//! read is done with.
StlResult ReadAsciiStl(StlByteSource& source, std::vector<Triangle>& triangles,
                       std::size_t chunkSize = kDefaultChunkSize,
                       StlProgressListener* progress = nullptr);

//! As above, on text held in memory.
StlResult ReadAsciiStl(std::string_view text, std::vector<Triangle>& triangles,
                       std::size_t chunkSize = kDefaultChunkSize);

} // namespace zemr::stl
