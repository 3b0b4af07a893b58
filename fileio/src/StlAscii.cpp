#include "StlAscii.h"

#include <platform/Memory.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

namespace zemr::stl {

namespace {

constexpr std::size_t kShownWordLength = 40; // of an offending word, in a failure text
// Room for the facets of a file is reserved once this many are read, from their average
// length, with this fraction (1/n) added for facets a little shorter than those.
constexpr std::size_t kSampleFacets = 8192;
constexpr std::size_t kReserveMarginDivisor = 32;
// Up to 19 decimal digits fit a 64-bit integer; doubles hold integers up to 2^53 exactly,
// and powers of ten up to 10^22.
constexpr int kMaxQuickDigits = 19;
constexpr std::uint64_t kMaxExactInteger = std::uint64_t(1) << 53;
constexpr int kMaxExactPowerOfTen = 22;
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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

std::string_view FirstWord(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && !IsSpace(text[end])) {
        ++end;
    }
    return text.substr(0, end);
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

// Quick reading of one well-formed facet body. Any surprise returns nullptr, and the
// careful reading below then takes the facet from its start and names the fault.

constexpr std::uint64_t kEveryByte = 0x0101010101010101;

inline std::uint64_t LoadWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

inline const char* QuickSpace(const char* p, const char* end) {
    while (p < end && IsSpace(*p)) {
        ++p;
    }
    return p;
}

// A keyword of at most 8 lower case letters, also as a little-endian word (rest zero).
struct QuickWord {
    std::array<char, 8> letters{};
    std::size_t size = 0;
    std::uint64_t word = 0;
    std::uint64_t mask = 0; // of the bytes the keyword fills
};

consteval QuickWord MakeQuickWord(std::string_view keyword) {
    QuickWord quick;
    quick.size = keyword.size();
    for (std::size_t i = keyword.size(); i-- > 0;) {
        quick.letters[i] = keyword[i];
        quick.word = (quick.word << 8) | static_cast<unsigned char>(keyword[i]);
        quick.mask = (quick.mask << 8) | 0xFF;
    }
    return quick;
}

template <QuickWord Keyword>
inline const char* QuickKeyword(const char* p, const char* end) {
    p = QuickSpace(p, end);
    constexpr std::size_t n = Keyword.size;
    if (static_cast<std::size_t>(end - p) <= n) {
        return nullptr; // also when the keyword would end the text: the careful path decides
    }
    // A letter's upper and lower case differ only in bit 0x20.
    if (std::endian::native == std::endian::little && end - p >= 8) {
        if (((LoadWord(p) | (kEveryByte * 0x20u)) & Keyword.mask) != Keyword.word) {
            return nullptr;
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            if ((static_cast<unsigned char>(p[i]) | 0x20u) !=
                static_cast<unsigned char>(Keyword.letters[i])) {
                return nullptr;
            }
        }
    }
    return IsSpace(p[n]) ? p + n : nullptr;
}

constexpr std::uint64_t kAsciiZeros = 0x3030303030303030;
constexpr std::uint64_t kPowersOfTenInteger[] = {1,      10,      100,      1000,     10000,
                                                 100000, 1000000, 10000000, 100000000};

// Number of leading bytes of an 8-byte little-endian word that are decimal digits.
int LeadingDigitBytes(std::uint64_t word) {
    const std::uint64_t offset = word ^ kAsciiZeros; // digits become 0..9
    const std::uint64_t low = offset & 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t notDigit = ((low + 0x7676767676767676) | offset) & 0x8080808080808080;
    return notDigit == 0 ? 8 : std::countr_zero(notDigit) / 8;
}

// The value of eight decimal digits in a little-endian word, first digit in the low byte.
std::uint32_t EightDigits(std::uint64_t word) {
    word -= kAsciiZeros;
    word = (word * 10) + (word >> 8);
    word = (((word & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((word >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
           32;
    return static_cast<std::uint32_t>(word);
}

// Adds the run of digits at p to mantissa; returns how many there were. Stops taking
// digits into mantissa once more than kMaxQuickDigits are counted (the caller gives up).
inline int TakeDigits(const char*& p, const char* last, std::uint64_t& mantissa, int counted) {
    int taken = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (last - p >= 8 && counted + taken <= kMaxQuickDigits) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const int run = LeadingDigitBytes(word);
            if (run == 0) {
                return taken;
            }
            // The digits moved to the high bytes behind '0' bytes read as leading zeros.
            const std::uint64_t aligned =
                run == 8 ? word : (word << (8 * (8 - run))) | (kAsciiZeros >> (8 * run));
            mantissa = mantissa * kPowersOfTenInteger[run] + EightDigits(aligned);
            taken += run;
            p += run;
            if (run < 8) {
                return taken;
            }
        }
    }
    while (p < last && *p >= '0' && *p <= '9') {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++taken;
        ++p;
    }
    return taken;
}

inline const char* SimpleDecimal(const char* first, const char* last, double& value) {
    const char* p = first;
    bool negative = false;
    if (p < last && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    // The whole part is mostly short: digit by digit.
    while (p < last && *p >= '0' && *p <= '9' && digits <= kMaxQuickDigits) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++digits;
        ++p;
    }
    int exponent = 0;
    if (p < last && *p == '.') {
        ++p;
        const int fraction = TakeDigits(p, last, mantissa, digits);
        digits += fraction;
        exponent -= fraction;
    }
    if (digits == 0 || digits > kMaxQuickDigits) {
        return nullptr;
    }
    if (p < last && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < last && (*p == '-' || *p == '+')) {
            negativeExponent = *p == '-';
            ++p;
        }
        if (p >= last || *p < '0' || *p > '9') {
            return nullptr;
        }
        int written = 0;
        while (p < last && *p >= '0' && *p <= '9') {
            if (written > 1000) {
                return nullptr;
            }
            written = written * 10 + (*p - '0');
            ++p;
        }
        exponent += negativeExponent ? -written : written;
    }
    if (mantissa > kMaxExactInteger) {
        return nullptr;
    }
    double magnitude = static_cast<double>(mantissa);
    if (mantissa != 0) {
        if (exponent < -kMaxExactPowerOfTen || exponent > kMaxExactPowerOfTen) {
            return nullptr;
        }
        magnitude =
            exponent < 0 ? magnitude / kPowersOfTen[-exponent] : magnitude * kPowersOfTen[exponent];
    }
    value = negative ? -magnitude : magnitude;
    return p;
}

inline const char* QuickNumber(const char* p, const char* end, double& value) {
    p = QuickSpace(p, end);
    const char* stop = SimpleDecimal(p, end, value);
    if (stop == nullptr || stop == end || !IsSpace(*stop)) {
        return nullptr;
    }
    return stop;
}

const char* QuickFacetBody(const char* p, const char* end, Triangle& triangle) {
    if (!(p = QuickNumber(p, end, triangle.normal.x)) ||
        !(p = QuickNumber(p, end, triangle.normal.y)) ||
        !(p = QuickNumber(p, end, triangle.normal.z)) ||
        !(p = QuickKeyword<MakeQuickWord("outer")>(p, end)) ||
        !(p = QuickKeyword<MakeQuickWord("loop")>(p, end))) {
        return nullptr;
    }
    for (int v = 0; v < 3; ++v) {
        if (!(p = QuickKeyword<MakeQuickWord("vertex")>(p, end)) ||
            !(p = QuickNumber(p, end, triangle.vertex[v].x)) ||
            !(p = QuickNumber(p, end, triangle.vertex[v].y)) ||
            !(p = QuickNumber(p, end, triangle.vertex[v].z))) {
            return nullptr;
        }
    }
    if (!(p = QuickKeyword<MakeQuickWord("endloop")>(p, end)) ||
        !(p = QuickKeyword<MakeQuickWord("endfacet")>(p, end))) {
        return nullptr;
    }
    return p;
}

// Parses the text of a file one window at a time. A window holds whole words only; what a
// window ends inside of (a facet, or "facet" still waiting for its "normal") is handed
// back and read again at the start of the next window, after the bytes that complete it.
class AsciiParser {
public:
    enum class Step { Continue, Done, Failed };

    AsciiParser(std::vector<Triangle>& triangles, std::uint64_t fileSize)
        : m_triangles(triangles)
        , m_fileSize(fileSize) {}

    // Parses text, found at offset in the file. Unless atEnd (text runs to the end of the
    // file), text ends in white space. On Continue, consumed is the length of the text
    // finished with; the rest is to be given again at the start of the next window.
    Step Parse(std::string_view text, std::uint64_t offset, bool atEnd, std::size_t& consumed) {
        m_text = text;
        m_words = StlWordReader(text);
        m_offset = offset;
        m_atEnd = atEnd;
        m_cut = false;
        // Where reading starts again when the window ends inside the word being looked at.
        std::size_t resume = 0;
        bool resumeInName = m_inName;
        std::string_view word = m_words.Next();
        for (;;) {
            if (m_inName && m_words.CrossedLine()) {
                m_inName = false;
            }
            if (word.empty()) {
                consumed = text.size();
                return atEnd ? Step::Done : Step::Continue;
            }
            if (word.size() > kLongestPiece) {
                Fail(StlFailure::Overlong, word, {}, m_words.Offset());
                return Step::Failed;
            }
            if (IsKeyword(word, "facet")) {
                const std::size_t facetOffset = m_words.Offset();
                const std::string_view next = m_words.Next();
                if (next.size() > kLongestPiece) {
                    Fail(StlFailure::Overlong, next, {}, m_words.Offset());
                    return Step::Failed;
                }
                if (IsKeyword(next, "normal") && m_inName && !m_words.CrossedLine() &&
                    !NumberFollows()) {
                    // "facet normal" as words of the solid's name ("solid facet normal").
                    resume = m_words.Position();
                    resumeInName = true;
                    word = m_words.Next();
                    continue;
                }
                if (IsKeyword(next, "normal")) {
                    if (!ReadFacet(facetOffset)) {
                        return Stop(resume, resumeInName, consumed);
                    }
                    m_inName = false;
                    std::size_t nextOffset = 0;
                    for (;;) {
                        resume = m_words.Position();
                        resumeInName = false;
                        if (!QuickFacetStart(nextOffset)) {
                            break;
                        }
                        if (!ReadFacet(nextOffset)) {
                            return Stop(resume, resumeInName, consumed);
                        }
                    }
                    word = m_words.Next();
                    continue;
                }
                if (next.empty() && !atEnd) {
                    m_cut = true;
                    m_cutStart = facetOffset;
                    return Stop(resume, resumeInName, consumed);
                }
                if (m_inName) {
                    // "facet" as a word of the solid's name, possibly its last.
                    resume = facetOffset + word.size();
                    resumeInName = m_inName;
                    word = next;
                    continue;
                }
                if (next.empty()) {
                    Fail(StlFailure::EndInsideFacet, next, {}, facetOffset);
                } else {
                    Fail(StlFailure::MissingKeyword, next, "normal", facetOffset);
                }
                return Step::Failed;
            }
            if (IsKeyword(word, "solid") || IsKeyword(word, "endsolid")) {
                m_inName = true;
            } else if (!m_inName && IsFacetBodyKeyword(word)) {
                Fail(StlFailure::KeywordOutsideFacet, word, {}, m_words.Offset());
                return Step::Failed;
            }
            resume = m_words.Position();
            resumeInName = m_inName;
            word = m_words.Next();
        }
    }

    const StlResult& Result() const { return m_result; }
    StlResult& Result() { return m_result; }
    // File offset of the word a failure names.
    std::uint64_t FailureOffset() const { return m_failureOffset; }
    // After Continue: true when the window cut a facet, or "facet" before its "normal",
    // that starts at start in the window.
    bool Cut(std::size_t& start) const {
        start = m_cutStart;
        return m_cut;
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

    // True when a number, or the end of the window before the end of the file, follows
    // the word just read: a facet's normal can start there.
    bool NumberFollows() const {
        StlWordReader ahead = m_words;
        double value = 0.0;
        const StlWordReader::NumberResult number = ahead.NextNumber(value);
        return number == StlWordReader::NumberResult::Number ||
               (number == StlWordReader::NumberResult::End && !m_atEnd);
    }

    // After a reader stopped: Continue from resume when the window cut what it read.
    Step Stop(std::size_t resume, bool resumeInName, std::size_t& consumed) {
        if (!m_cut) {
            return Step::Failed;
        }
        consumed = resume;
        m_inName = resumeInName;
        return Step::Continue;
    }

    // Records a failure; the end of the window is none unless it is the end of the file.
    void Fail(StlFailure failure, std::string_view found, std::string_view expected,
              std::size_t offset) {
        if (failure == StlFailure::EndInsideFacet && !m_atEnd) {
            m_cut = true;
            m_cutStart = m_facetOffset;
            return;
        }
        m_result.failure = failure;
        m_result.found = Shown(found);
        m_result.expected = std::string(expected);
        m_failureOffset = m_offset + offset;
    }

    // True after failing a word, or the facet up to the word just read, that runs over
    // more than kLongestPiece bytes.
    bool Overlong() {
        if (m_words.LastWord().size() > kLongestPiece) {
            Fail(StlFailure::Overlong, m_words.LastWord(), {}, m_words.Offset());
            return true;
        }
        if (m_words.Offset() - m_facetOffset > kLongestPiece) {
            Fail(StlFailure::Overlong, FirstWord(m_text.substr(m_facetOffset)), {}, m_facetOffset);
            return true;
        }
        return false;
    }

    bool Number(double& value) {
        const StlWordReader::NumberResult number = m_words.NextNumber(value);
        if (number != StlWordReader::NumberResult::End && Overlong()) {
            return false;
        }
        switch (number) {
        case StlWordReader::NumberResult::Number:
            return true;
        case StlWordReader::NumberResult::End:
            Fail(StlFailure::EndInsideFacet, {}, {}, m_facetOffset);
            return false;
        case StlWordReader::NumberResult::NotANumber:
            break;
        }
        Fail(StlFailure::NotANumber, m_words.LastWord(), {}, m_words.Offset());
        return false;
    }

    bool Keyword(std::string_view keyword) {
        const bool matched = m_words.NextIsKeyword(keyword);
        if (!m_words.LastWord().empty() && Overlong()) {
            return false;
        }
        if (matched) {
            return true;
        }
        if (m_words.LastWord().empty()) {
            Fail(StlFailure::EndInsideFacet, {}, {}, m_facetOffset);
        } else {
            Fail(StlFailure::MissingKeyword, m_words.LastWord(), keyword, m_words.Offset());
        }
        return false;
    }

    // Takes "facet normal" when the next words are just that; sets the facet's offset.
    bool QuickFacetStart(std::size_t& facetOffset) {
        const char* begin = m_text.data();
        const char* end = begin + m_text.size();
        const char* start = QuickSpace(begin + m_words.Position(), end);
        const char* p = QuickKeyword<MakeQuickWord("facet")>(start, end);
        if (p == nullptr || (p = QuickKeyword<MakeQuickWord("normal")>(p, end)) == nullptr) {
            return false;
        }
        facetOffset = static_cast<std::size_t>(start - begin);
        m_words.Seek(static_cast<std::size_t>(p - begin));
        return true;
    }

    // After "facet normal": the rest of one facet.
    bool ReadFacet(std::size_t facetOffset) {
        m_facetOffset = facetOffset;
        Triangle triangle{};
        const char* begin = m_text.data();
        const char* quickEnd =
            QuickFacetBody(begin + m_words.Position(), begin + m_text.size(), triangle);
        if (quickEnd != nullptr) {
            m_words.Seek(static_cast<std::size_t>(quickEnd - begin));
            // The facet's last word, "endfacet", starts 8 bytes before its end.
            if (static_cast<std::size_t>(quickEnd - begin) - 8 - facetOffset > kLongestPiece) {
                Fail(StlFailure::Overlong, FirstWord(m_text.substr(facetOffset)), {}, facetOffset);
                return false;
            }
            return Keep(triangle, facetOffset);
        }
        triangle = Triangle{};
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
        return Keep(triangle, facetOffset);
    }

    bool Keep(const Triangle& triangle, std::size_t facetOffset) {
        const std::uint64_t at = m_offset + facetOffset;
        if (m_triangles.empty()) {
            m_sampleOffset = at;
        } else if (m_triangles.size() == m_triangles.capacity() &&
                   m_triangles.size() >= kSampleFacets && !ReserveLike(at)) {
            return false;
        }
        m_triangles.push_back(triangle);
        return true;
    }

    // Room for as many facets as the rest of the file holds if they are as long on average
    // as those read since the last estimate, so that the sequence is regrown seldom (each
    // time it is briefly held twice) and keeps little unused room.
    bool ReserveLike(std::uint64_t at) {
        const std::size_t size = m_triangles.size();
        const std::uint64_t sampleFacets = std::max<std::uint64_t>(size - m_sampleSize, 1);
        const std::uint64_t perFacet =
            std::max<std::uint64_t>((at - m_sampleOffset) / sampleFacets, 1);
        const std::uint64_t rest = m_fileSize > at ? (m_fileSize - at) / perFacet : 0;
        const std::uint64_t estimate = size + rest;
        const std::uint64_t wanted = std::max(estimate + estimate / kReserveMarginDivisor,
                                              size + size / kReserveMarginDivisor) +
                                     1;
        try {
            if (wanted > m_triangles.max_size()) {
                throw std::length_error("too many facets");
            }
            m_triangles.reserve(static_cast<std::size_t>(wanted));
        } catch (const std::exception&) {
            m_result.failure = StlFailure::OutOfMemory;
            m_result.neededBytes = wanted * sizeof(Triangle);
            m_failureOffset = at;
            return false;
        }
        platform::AdviseLargeFill(m_triangles.data() + size,
                                  (m_triangles.capacity() - size) * sizeof(Triangle));
        m_sampleOffset = at;
        m_sampleSize = size;
        return true;
    }

    std::vector<Triangle>& m_triangles;
    std::uint64_t m_fileSize;
    std::string_view m_text;
    StlWordReader m_words{{}};
    std::uint64_t m_offset = 0;       // of the window in the file
    bool m_atEnd = false;             // the window runs to the end of the file
    bool m_cut = false;               // the window ended inside what was being read
    std::size_t m_cutStart = 0;       // where that starts, in the window
    bool m_inName = false;            // the rest of a "solid" or "endsolid" line
    std::size_t m_facetOffset = 0;    // of the facet being read, in the window
    std::uint64_t m_sampleOffset = 0; // file offset of the first facet of the estimate's sample
    std::size_t m_sampleSize = 0;     // facets held when that sample began
    std::uint64_t m_failureOffset = 0;
    StlResult m_result;
};

} // namespace

StlWordReader::StlWordReader(std::string_view text)
    : m_text(text) {}

void StlWordReader::SkipSpace() {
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
    m_position = position;
    m_wordStart = position;
}

void StlWordReader::TakeWord() {
    const char* data = m_text.data();
    const std::size_t size = m_text.size();
    std::size_t position = m_position;
    while (position < size && !IsSpace(data[position])) {
        ++position;
    }
    m_lastWord = m_text.substr(m_wordStart, position - m_wordStart);
    m_position = position;
}

std::string_view StlWordReader::Next() {
    SkipSpace();
    TakeWord();
    return m_lastWord;
}

bool StlWordReader::NextIsKeyword(std::string_view keyword) {
    SkipSpace();
    const std::size_t end = m_position + keyword.size();
    if (end <= m_text.size() && (end == m_text.size() || IsSpace(m_text[end])) &&
        IsKeyword(m_text.substr(m_position, keyword.size()), keyword)) {
        m_lastWord = m_text.substr(m_position, keyword.size());
        m_position = end;
        return true;
    }
    TakeWord();
    return false;
}

StlWordReader::NumberResult StlWordReader::NextNumber(double& value) {
    SkipSpace();
    if (m_position >= m_text.size()) {
        m_lastWord = {};
        return NumberResult::End;
    }
    const char* first = m_text.data() + m_position;
    const char* last = m_text.data() + m_text.size();
    const char* stop = SimpleDecimal(first, last, value);
    if (stop != nullptr && (stop == last || IsSpace(*stop))) {
        const auto length = static_cast<std::size_t>(stop - first);
        m_lastWord = m_text.substr(m_position, length);
        m_position += length;
        return NumberResult::Number;
    }
    TakeWord();
    return ParseStlNumber(m_lastWord, value) ? NumberResult::Number : NumberResult::NotANumber;
}

const char* ParseSimpleDecimal(const char* first, const char* last, double& value) {
    return SimpleDecimal(first, last, value);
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

StlResult ReadAsciiStl(StlByteSource& source, std::vector<Triangle>& triangles,
                       std::size_t chunkSize, StlProgressListener* progress) {
    triangles.clear();
    StlResult failed;
    failed.format = StlFormat::Ascii;
    failed.fileSize = source.Size();
    if (!source.Rewind()) {
        failed.failure = StlFailure::Unreadable;
        failed.systemError = source.Error();
        return failed;
    }
    AsciiParser parser(triangles, source.Size());
    StlChunkWindow window(source, chunkSize, 0, progress);
    std::size_t keep = 0;
    for (;;) {
        switch (window.Advance(keep)) {
        case StlChunkWindow::Read::Ok:
            break;
        case StlChunkWindow::Read::Failed:
            failed.failure = StlFailure::Unreadable;
            failed.systemError = source.Error();
            return failed;
        case StlChunkWindow::Read::NoMemory:
            failed.failure = StlFailure::OutOfMemory;
            failed.neededBytes = window.NeededBytes();
            return failed;
        }
        std::string_view text = window.Bytes();
        if (!window.AtEnd()) {
            // Up to the last white space: the word after it may go on in the next chunk.
            std::size_t end = text.size();
            while (end > 0 && !IsSpace(text[end - 1])) {
                --end;
            }
            text = text.substr(0, end);
        }
        std::size_t consumed = 0;
        const AsciiParser::Step step =
            parser.Parse(text, window.Offset(), window.AtEnd(), consumed);
        if (step != AsciiParser::Step::Continue) {
            StlResult result = parser.Result();
            result.format = StlFormat::Ascii;
            result.fileSize = source.Size();
            if (step == AsciiParser::Step::Failed && result.failure != StlFailure::OutOfMemory) {
                result.line = 1 + CountLineFeeds(source, parser.FailureOffset());
            }
            return result;
        }
        // A word or facet kept for the next chunk fails as the parser fails it once it is
        // whole, when it runs over more than kLongestPiece bytes: kept, it would take
        // memory without bound (a terabyte of one word).
        const std::string_view tail = window.Bytes().substr(text.size());
        std::size_t overlong = window.Bytes().size();
        std::size_t cutStart = 0;
        if (tail.size() > kLongestPiece) {
            overlong = text.size();
        } else if (parser.Cut(cutStart) && text.size() - cutStart > kLongestPiece) {
            overlong = cutStart;
        }
        if (overlong < window.Bytes().size()) {
            failed.failure = StlFailure::Overlong;
            failed.found = Shown(FirstWord(window.Bytes().substr(overlong)));
            const std::uint64_t at = window.Offset() + overlong;
            failed.line = 1 + CountLineFeeds(source, at);
            return failed;
        }
        keep = consumed;
    }
}

StlResult ReadAsciiStl(std::string_view text, std::vector<Triangle>& triangles,
                       std::size_t chunkSize) {
    StlTextSource source(text);
    return ReadAsciiStl(source, triangles, chunkSize);
}

} // namespace zemr::stl
