#include "StlFixtures.h"

#include "StlAscii.h"
#include "StlBinary.h"
#include "StlBinaryWriter.h"
#include "StlFormatCheck.h"
#include "StlLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using namespace zemr::stl;

namespace {

std::string Lines(int count, const std::string& line) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += line + "\n";
    }
    return out;
}

struct FormatCase {
    const char* name;
    std::string bytes;
    bool ascii;
};

class FormatCheckCases : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatCheckCases, FindsFacetInTheExaminedTextOfTenLines) {
    EXPECT_EQ(LooksLikeAscii(GetParam().bytes), GetParam().ascii);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FormatCheckCases,
    testing::Values(
        FormatCase{"SecondLine", "solid cube\nfacet normal 0 0 1\n", true},
        FormatCase{"UpperCase", "SOLID CUBE\nFACET NORMAL 0 0 1\n", true},
        FormatCase{"MixedCaseInsideWord", "solid nofAcEts\n", true},
        FormatCase{"TenthLine", Lines(9, "solid") + "facet\n", true},
        FormatCase{"EleventhLine", Lines(10, "solid") + "facet\n", false},
        FormatCase{"SolidAloneIsNotEnough", "solid x\nendsolid x\n", false},
        FormatCase{"AfterNulNotExamined", std::string("solid\0facet\n", 12), false},
        FormatCase{"BeforeNulExamined", std::string("facet\0xyz\n", 10), true},
        FormatCase{"HeaderBeforeFirstFeed", "binary Facet header" + std::string(61, '\0'), true},
        FormatCase{"Within255Characters", std::string(250, 'x') + "facet" + "\n", true},
        FormatCase{"Past255Characters", std::string(251, 'x') + "facet" + "\n", false},
        FormatCase{"LineOf255CharactersIsWhole", std::string(255, 'x') + "\nfacet\n", true},
        FormatCase{"LongerLineFailsLaterLines", std::string(256, 'x') + "\nfacet\n", false},
        FormatCase{"NoFinalFeed", "solid\nfacet", true}, FormatCase{"Empty", "", false}),
    [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

struct LineEndCase {
    const char* name;
    std::string bytes;
    bool asStored; // as the bytes are
    bool textMode; // as a Windows text-mode stream reads them: CR before LF dropped
};

class FormatCheckLineEnds : public testing::TestWithParam<LineEndCase> {};

TEST_P(FormatCheckLineEnds, CountCarriageReturnsAsTheStreamReadsThem) {
    EXPECT_EQ(LooksLikeAscii(GetParam().bytes, LineEnds::AsStored), GetParam().asStored);
    EXPECT_EQ(LooksLikeAscii(GetParam().bytes, LineEnds::TextMode), GetParam().textMode);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FormatCheckLineEnds,
    testing::Values(
        LineEndCase{"CrLfAfter255Characters", std::string(255, 'x') + "\r\nfacet\r\n", false, true},
        LineEndCase{"CrLfAfter254Characters", std::string(254, 'x') + "\r\nfacet\r\n", true, true},
        LineEndCase{"CrLfAfter256Characters", std::string(256, 'x') + "\r\nfacet\r\n", false,
                    false},
        LineEndCase{"CrNotBeforeLfIsACharacter", std::string(255, 'x') + "\r \nfacet\n", false,
                    false},
        LineEndCase{"LoneCrEndsNoLine", "solid\rfacet\n", true, true},
        LineEndCase{"TenthCrLfLine", Lines(9, "solid\r") + "facet\r\n", true, true},
        LineEndCase{"EleventhCrLfLine", Lines(10, "solid\r") + "facet\r\n", false, false},
        LineEndCase{"TenLongCrLfLines", Lines(9, std::string(255, 's') + "\r") + "facet\r\n", false,
                    true}),
    [](const testing::TestParamInfo<LineEndCase>& info) { return info.param.name; });

struct NumberCase {
    const char* name;
    const char* word;
    double value;
};

class NumberCases : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberCases, ConvertsAsPercentLfDoes) {
    double value = -12345.0;
    ASSERT_TRUE(ParseStlNumber(GetParam().word, value));
    EXPECT_EQ(value, GetParam().value);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Words, NumberCases,
    testing::Values(
        NumberCase{"Integer", "12", 12.0}, NumberCase{"Negative", "-2.5", -2.5},
        NumberCase{"PlusSign", "+3.25", 3.25}, NumberCase{"Exponent", "1.5e+01", 15.0},
        NumberCase{"UpperExponent", "-1E-2", -0.01}, NumberCase{"LeadingPoint", ".5", 0.5},
        NumberCase{"TrailingPoint", "5.", 5.0}, NumberCase{"Infinity", "inf", kInf},
        NumberCase{"LongInfinityAnyCase", "-INFINITY", -kInf},
        NumberCase{"HexFloat", "0x1.8p1", 3.0}, NumberCase{"NegativeHex", "-0X10", -16.0},
        NumberCase{"Overflow", "1e400", kInf}, NumberCase{"NegativeOverflow", "-1e400", -kInf},
        NumberCase{"Underflow", "1e-400", 0.0},
        NumberCase{"Subnormal", "4.9406564584124654e-324",
                   std::numeric_limits<double>::denorm_min()},
        NumberCase{"NearestDouble", "0.1", 0.1}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST(ParseStlNumber, NotANumberInAnyCase) {
    for (const char* word : {"nan", "NaN", "-nan"}) {
        double value = 0.0;
        ASSERT_TRUE(ParseStlNumber(word, value)) << word;
        EXPECT_TRUE(std::isnan(value)) << word;
    }
}

TEST(ParseStlNumber, RefusesWordsThatAreNotWholeNumbers) {
    for (const char* word : {"", "+", "-", "+-1", "--1", "1.0abc", "abc", "1,5", "0x", "1e", "0xg",
                             "0x-1", "vertex"}) {
        double value = 7.0;
        EXPECT_FALSE(ParseStlNumber(word, value)) << word;
        EXPECT_EQ(value, 7.0) << word;
    }
}

struct WrittenNumber {
    std::string text;
    bool usual; // "%e" or "%.6f" of a value between 1e-12 and 1e9: the quick path takes it
};

// Number texts as writers print them, from a fixed seed.
std::vector<WrittenNumber> WrittenNumbers() {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-30, 30);
    const char* const formats[] = {"%e", "%.6f", "%.17g", "%g", "%.3E", "%.9f", "%+.12e", "%.0f"};
    std::vector<WrittenNumber> texts;
    for (const char* text : {"0", "-0", "7", "0.5", "123456789012345678", "1234567890123456789012",
                             "0.000000000000000000001", "9007199254740993", "1e22", "1e23", "1e-22",
                             "1e-23", "12345678.87654321", "00000000000000000001.5"}) {
        texts.push_back({text, false});
    }
    for (int i = 0; i < 4000; ++i) {
        char text[64];
        const double value = unit(random) * std::pow(10.0, scale(random));
        std::snprintf(text, sizeof text, formats[i % 8], value);
        texts.push_back({text, (i % 8 < 2) && std::fabs(value) < 1e9 && std::fabs(value) > 1e-12});
    }
    return texts;
}

TEST(ParseSimpleDecimal, AgreesWithTheCLibraryOrLeavesTheNumberToIt) {
    for (const auto& [text, usual] : WrittenNumbers()) {
        const std::string padded = text + " ";
        char* cEnd = nullptr;
        const double expected = std::strtod(padded.c_str(), &cEnd);
        double value = 0.0;
        const char* end = ParseSimpleDecimal(padded.data(), padded.data() + padded.size(), value);
        if (end == nullptr) {
            EXPECT_FALSE(usual) << text;
            continue;
        }
        EXPECT_EQ(end, padded.data() + (cEnd - padded.c_str())) << text;
        EXPECT_EQ(value, expected) << text;
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
}

TEST(ReadAsciiStl, EveryWrittenNumberReadsAsTheCLibraryReadsIt) {
    std::vector<std::string> texts;
    for (const WrittenNumber& number : WrittenNumbers()) {
        texts.push_back(number.text);
    }
    std::string file = "solid n\n";
    std::vector<double> expected;
    for (std::size_t i = 0; i + 12 <= texts.size(); i += 12) {
        file += "facet normal";
        for (std::size_t k = 0; k < 12; ++k) {
            if (k == 3) {
                file += " outer loop";
            }
            if (k >= 3 && k % 3 == 0) {
                file += " vertex";
            }
            file += " " + texts[i + k];
            expected.push_back(std::strtod(texts[i + k].c_str(), nullptr));
        }
        file += " endloop endfacet\n";
    }
    std::vector<Triangle> read;
    const StlResult result = ReadAsciiStl(file, read);
    ASSERT_TRUE(result.Ok()) << Describe(result);
    ASSERT_EQ(read.size() * 12, expected.size());
    for (std::size_t f = 0; f < read.size(); ++f) {
        const Triangle& t = read[f];
        const double got[12] = {t.normal.x,    t.normal.y,    t.normal.z,    t.vertex[0].x,
                                t.vertex[0].y, t.vertex[0].z, t.vertex[1].x, t.vertex[1].y,
                                t.vertex[1].z, t.vertex[2].x, t.vertex[2].y, t.vertex[2].z};
        for (int k = 0; k < 12; ++k) {
            ASSERT_EQ(got[k], expected[f * 12 + static_cast<std::size_t>(k)])
                << texts[f * 12 + static_cast<std::size_t>(k)];
        }
    }
}

TEST(ReadAsciiStl, NumberAtTheVeryEndOfTheTextIsMissingItsFacetEnd) {
    for (const std::string tail : {"1", "12345678", "1.2345678", "1.23456789012"}) {
        const std::string text = "solid a\nfacet normal 0 0 " + tail;
        std::vector<Triangle> read;
        EXPECT_EQ(ReadAsciiStl(text, read).failure, StlFailure::EndInsideFacet) << tail;
    }
}

TEST(StlWordReader, SplitsOnEveryWhiteSpaceAndTracksLines) {
    StlWordReader reader("solid\tx\r\n  facet\v\fnormal\n\nend");
    EXPECT_EQ(reader.Next(), "solid");
    EXPECT_EQ(reader.Next(), "x");
    EXPECT_FALSE(reader.CrossedLine());
    EXPECT_EQ(reader.Next(), "facet");
    EXPECT_TRUE(reader.CrossedLine());
    EXPECT_EQ(reader.Next(), "normal");
    EXPECT_EQ(reader.Next(), "end");
    EXPECT_EQ(reader.LineAt(reader.Offset()), 4u);
    EXPECT_TRUE(reader.Next().empty());
}

TEST(StlWordReader, WordLongerThanAnyBufferStaysOneWord) {
    const std::string longWord(100000, 'w');
    const std::string text = "a " + longWord + " b";
    StlWordReader reader(text);
    EXPECT_EQ(reader.Next(), "a");
    EXPECT_EQ(reader.Next().size(), longWord.size());
    EXPECT_EQ(reader.Next(), "b");
}

TEST(ReadBinaryStl, ReadsEveryFacetAsStoredWidened) {
    const std::vector<Triangle> written = {stlfixture::MakeTriangle(0.1),
                                           stlfixture::MakeTriangle(-7.3)};
    std::vector<Triangle> read;
    const StlResult result = ReadBinaryStl(stlfixture::Binary(written), read);
    ASSERT_TRUE(result.Ok());
    ASSERT_EQ(read.size(), 2u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_TRUE(stlfixture::Same(read[i], stlfixture::Narrowed(written[i]))) << i;
    }
}

struct BinaryFailureCase {
    const char* name;
    std::string bytes;
    StlFailure failure;
};

class BinaryFailureCases : public testing::TestWithParam<BinaryFailureCase> {};

TEST_P(BinaryFailureCases, IsRefusedWithItsName) {
    std::vector<Triangle> read = {stlfixture::MakeTriangle(1.0)};
    const StlResult result = ReadBinaryStl(GetParam().bytes, read);
    EXPECT_EQ(result.failure, GetParam().failure);
    EXPECT_FALSE(Describe(result).empty());
}

const std::vector<Triangle> kTwo = {stlfixture::MakeTriangle(1.0), stlfixture::MakeTriangle(2.0)};

INSTANTIATE_TEST_SUITE_P(
    Files, BinaryFailureCases,
    testing::Values(
        BinaryFailureCase{"Empty", "", StlFailure::TooShortForHeader},
        BinaryFailureCase{"HeaderOnly", std::string(80, 'h'), StlFailure::TooShortForHeader},
        BinaryFailureCase{"PartOfCount", std::string(80, 'h') + std::string("\x01\x00", 2),
                          StlFailure::TooShortForHeader},
        BinaryFailureCase{"ZeroCount", stlfixture::Binary({}, 0), StlFailure::NoFacetsCounted},
        BinaryFailureCase{"NegativeCount", stlfixture::Binary(kTwo, 0x80000000u),
                          StlFailure::NoFacetsCounted},
        BinaryFailureCase{"Truncated", stlfixture::Binary(kTwo, 3), StlFailure::TooShortForCount},
        BinaryFailureCase{"HugeCount", stlfixture::Binary(kTwo, 0x7FFFFFFFu),
                          StlFailure::TooShortForCount},
        BinaryFailureCase{"OneByteShort", stlfixture::Binary(kTwo).substr(0, 84 + 99),
                          StlFailure::TooShortForCount}),
    [](const testing::TestParamInfo<BinaryFailureCase>& info) { return info.param.name; });

TEST(WriteBinaryStl, WritesHeaderCountAndNearestFloatsWithZeroAttributes) {
    const std::vector<Triangle> triangles = {stlfixture::MakeTriangle(0.1),
                                             stlfixture::MakeTriangle(-2.7)};
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WriteBinaryStl(file, triangles));
    std::rewind(file);
    std::string bytes(200, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);

    // Everything after the header is what an independent encoder makes of the triangles.
    const std::string expected = stlfixture::Binary(triangles);
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(80), expected.substr(80));
    EXPECT_FALSE(LooksLikeAscii(bytes));
}

TEST(HasExactBinarySize, OnlyForExactlyTheCountedBytesOfAValidCount) {
    const std::string exact = stlfixture::Binary(kTwo);
    EXPECT_TRUE(HasExactBinarySize(exact, exact.size()));
    EXPECT_FALSE(HasExactBinarySize(exact, exact.size() + 1));
    EXPECT_FALSE(HasExactBinarySize(exact, exact.size() - 1));
    EXPECT_FALSE(HasExactBinarySize(stlfixture::Binary({}, 0), 84));
    // A count of 2^31 or more is negative as stored, whatever the size.
    const std::string huge = stlfixture::Binary({}, 0x80000000u);
    EXPECT_FALSE(HasExactBinarySize(huge, BinaryFileSize(0x80000000u)));
}

TEST(ReadAsciiStl, ReadsFacetsInOrderWithNormalsAsWritten) {
    const std::vector<Triangle> written = {stlfixture::MakeTriangle(0.1),
                                           stlfixture::MakeTriangle(-7.3),
                                           stlfixture::MakeTriangle(1e-5)};
    std::vector<Triangle> read;
    ASSERT_TRUE(ReadAsciiStl(stlfixture::Ascii(written), read).Ok());
    EXPECT_TRUE(stlfixture::Same(read, written));
}

struct AsciiLoadCase {
    const char* name;
    std::string text;
};

class AsciiLoadCases : public testing::TestWithParam<AsciiLoadCase> {};

TEST_P(AsciiLoadCases, ReadsTheOneFacet) {
    std::vector<Triangle> read;
    const StlResult result = ReadAsciiStl(GetParam().text, read);
    ASSERT_TRUE(result.Ok()) << Describe(result);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].normal.z, 1.0);
    EXPECT_EQ(read[0].vertex[2].x, 7.0);
}

// Reads text in chunks of every size from 1 byte to beyond the whole, so that a chunk
// ends at every byte offset of every word and facet, and checks each read gives what the
// read of the whole text gave.
void ExpectSameAtEveryChunkSize(const std::string& text) {
    std::vector<Triangle> whole;
    const StlResult expected = ReadAsciiStl(text, whole);
    for (std::size_t chunk = 1; chunk <= text.size() + 1; ++chunk) {
        std::vector<Triangle> read;
        const StlResult result = ReadAsciiStl(text, read, chunk);
        ASSERT_EQ(result.failure, expected.failure)
            << "chunk " << chunk << ": " << Describe(result);
        ASSERT_EQ(Describe(result), Describe(expected)) << "chunk " << chunk;
        if (result.Ok()) {
            ASSERT_TRUE(stlfixture::Same(read, whole)) << "chunk " << chunk;
        }
    }
}

TEST_P(AsciiLoadCases, ReadsTheSameWhereverAChunkEnds) {
    ExpectSameAtEveryChunkSize(GetParam().text);
}

const char* const kFacetBody = " 0 0 1 outer loop vertex 1 2 3 vertex 4 5 6 vertex 7 8 9 "
                               "endloop endfacet\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, AsciiLoadCases,
    testing::Values(
        AsciiLoadCase{"LowerCase",
                      std::string("solid a\nfacet normal") + kFacetBody + "endsolid a\n"},
        AsciiLoadCase{"UpperCase", "SOLID A\nFACET NORMAL 0 0 1\nOUTER LOOP\nVERTEX 1 2 3\n"
                                   "VERTEX 4 5 6\nVERTEX 7 8 9\nENDLOOP\nENDFACET\nENDSOLID A\n"},
        AsciiLoadCase{"NameNormalized",
                      std::string("solid normalized\nfacet normal") + kFacetBody + "endsolid\n"},
        AsciiLoadCase{"NameOfKeywords", std::string("solid vertex normal loop\nfacet normal") +
                                            kFacetBody + "endsolid vertex normal loop\n"},
        AsciiLoadCase{"OneLine", std::string("solid a facet normal") + kFacetBody + " endsolid a"},
        AsciiLoadCase{"CrLf",
                      "solid a\r\nfacet normal 0 0 1\r\nouter loop\r\nvertex 1 2 3\r\n"
                      "vertex 4 5 6\r\nvertex 7 8 9\r\nendloop\r\nendfacet\r\nendsolid\r\n"},
        AsciiLoadCase{"SignsAndExponents",
                      "solid a\nfacet normal +0 -0 +1e0 outer loop vertex 1 2 3 vertex 4 5 6 "
                      "vertex 0x1.cp2 8 9 endloop endfacet endsolid"},
        AsciiLoadCase{"LongName", "solid " + std::string(1000, 'n') + "\nfacet normal" +
                                      kFacetBody + "endsolid\n"},
        AsciiLoadCase{"NoNameNoEnd", std::string("solid\nfacet normal") + kFacetBody},
        AsciiLoadCase{"NameEndingInFacetAtTheEnd",
                      std::string("solid facet\nfacet normal") + kFacetBody + "endsolid facet"},
        // "facet normal" in a name, before a word that is not a number, is part of the name.
        AsciiLoadCase{"NameOfFacetNormal", std::string("solid facet normal\nfacet normal") +
                                               kFacetBody + "endsolid facet normal\n"},
        AsciiLoadCase{"NameOfFacetNormalAtTheEnd", std::string("solid facet normal\nfacet normal") +
                                                       kFacetBody + "endsolid facet normal"},
        AsciiLoadCase{"NameOfFacetNormalThenFacetOnItsLine",
                      std::string("solid facet normal part facet normal") + kFacetBody +
                          "endsolid"}),
    [](const testing::TestParamInfo<AsciiLoadCase>& info) { return info.param.name; });

struct AsciiFailureCase {
    const char* name;
    std::string text;
    StlFailure failure;
    std::size_t line;
};

class AsciiFailureCases : public testing::TestWithParam<AsciiFailureCase> {};

TEST_P(AsciiFailureCases, FailsWithItsNameAndLine) {
    std::vector<Triangle> read;
    const StlResult result = ReadAsciiStl(GetParam().text, read);
    EXPECT_EQ(result.failure, GetParam().failure);
    EXPECT_EQ(result.line, GetParam().line);
    EXPECT_NE(Describe(result).find("line " + std::to_string(GetParam().line)), std::string::npos)
        << Describe(result);
}

TEST_P(AsciiFailureCases, FailsTheSameWhereverAChunkEnds) {
    ExpectSameAtEveryChunkSize(GetParam().text);
}

const std::string kGoodFacet = "facet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 4 5 6\n"
                               "vertex 7 8 9\nendloop\nendfacet\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, AsciiFailureCases,
    testing::Values(
        AsciiFailureCase{"BadNumber",
                         "solid a\n" + kGoodFacet +
                             "facet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 4 x5 6\n",
                         StlFailure::NotANumber, 12},
        AsciiFailureCase{"NumberWithTail", "solid a\nfacet normal 0 0 1mm\n",
                         StlFailure::NotANumber, 2},
        AsciiFailureCase{"MissingVertex",
                         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 4 5 6\n"
                         "endloop\nendfacet\n",
                         StlFailure::MissingKeyword, 6},
        AsciiFailureCase{"MissingLoop", "solid a\nfacet normal 0 0 1\nouter\nvertex 1 2 3\n",
                         StlFailure::MissingKeyword, 4},
        AsciiFailureCase{"MissingCoordinate",
                         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1 2\nvertex 4 5 6\n",
                         StlFailure::NotANumber, 5},
        AsciiFailureCase{"EndInsideFacet", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1 2",
                         StlFailure::EndInsideFacet, 2},
        AsciiFailureCase{"FacetWithoutNormal", "solid a\n" + kGoodFacet + "facet 0 0 1\n",
                         StlFailure::MissingKeyword, 9},
        AsciiFailureCase{"VertexOutsideFacet", "solid a\n" + kGoodFacet + "vertex 1 2 3\n",
                         StlFailure::KeywordOutsideFacet, 9},
        AsciiFailureCase{"ExtraWordInFacet",
                         "solid a\nfacet normal 0 0 1 0\nouter loop\nvertex 1 2 3\n",
                         StlFailure::MissingKeyword, 2},
        // In a name, "facet normal" before a number starts a facet, which must then be whole.
        AsciiFailureCase{"FacetOnTheNameLineBeforeANumber", "solid a facet normal 0 0 x\n",
                         StlFailure::NotANumber, 1},
        // Once the name's line has ended, "normal" on the next starts the facet as before.
        AsciiFailureCase{"FacetEndingTheNameLineThenNormal", "solid facet\nnormal x\n",
                         StlFailure::NotANumber, 2}),
    [](const testing::TestParamInfo<AsciiFailureCase>& info) { return info.param.name; });

// One facet, each word on its own line, the words joined by separator.
std::string FacetOfWords(const std::vector<std::string>& words, const std::string& separator) {
    std::string text = "solid a\n";
    for (const std::string& word : words) {
        text += word + separator + "\n";
    }
    return text;
}

const std::vector<std::string> kFacetWords = {
    "facet normal 0 0 1", "outer loop", "vertex 1 2 3", "vertex 4 5 6",
    "vertex 7 8 9",       "endloop",    "endfacet"};

TEST(ReadAsciiStl, EveryKeywordIsTakenInAnyCaseWithAnySpacing) {
    for (const std::string separator : {"", " ", "\t", "\r", "\v\f", "         "}) {
        for (std::size_t line = 0; line < kFacetWords.size(); ++line) {
            for (const bool upper : {false, true}) {
                std::vector<std::string> words = kFacetWords;
                for (std::size_t i = 0; i < words[line].size(); i += upper ? 1 : 2) {
                    if (words[line][i] >= 'a' && words[line][i] <= 'z') {
                        words[line][i] = static_cast<char>(words[line][i] - 'a' + 'A');
                    }
                }
                // Twice: with a long text after the facet and with the facet ending the text.
                for (const std::string& tail : {std::string("endsolid a\n"), std::string()}) {
                    const std::string text = FacetOfWords(words, separator) + tail;
                    std::vector<Triangle> read;
                    const StlResult result = ReadAsciiStl(text, read);
                    ASSERT_TRUE(result.Ok()) << Describe(result) << "\n" << text;
                    ASSERT_EQ(read.size(), 1u) << text;
                    EXPECT_EQ(read[0].normal.z, 1.0) << text;
                    EXPECT_EQ(read[0].vertex[1].y, 5.0) << text;
                    EXPECT_EQ(read[0].vertex[2].z, 9.0) << text;
                }
            }
        }
    }
}

TEST(ReadAsciiStl, WordsThatAreNearlyKeywordsAreRefusedWhereTheyStand) {
    // Each keyword of the facet body changed so that it is no longer that keyword.
    struct Change {
        std::size_t line;
        std::string from;
        std::string to;
    };
    std::vector<Change> changes;
    for (const auto& [line, keyword] :
         std::vector<std::pair<std::size_t, std::string>>{{1, "outer"},
                                                          {1, "loop"},
                                                          {2, "vertex"},
                                                          {4, "vertex"},
                                                          {5, "endloop"},
                                                          {6, "endfacet"}}) {
        changes.push_back({line, keyword, keyword + "s"});
        changes.push_back({line, keyword, keyword.substr(0, keyword.size() - 1)});
        changes.push_back({line, keyword, "x" + keyword});
        std::string digit = keyword;
        digit[digit.size() / 2] = '0';
        changes.push_back({line, keyword, digit});
        std::string symbol = keyword;
        symbol[0] =
            static_cast<char>(symbol[0] - 0x40); // differs from the letter in more than case
        changes.push_back({line, keyword, symbol});
    }
    for (const Change& change : changes) {
        for (const std::string& tail : {std::string("endsolid a\n"), std::string()}) {
            std::vector<std::string> words = kFacetWords;
            std::string& changed = words[change.line];
            changed.replace(changed.find(change.from), change.from.size(), change.to);
            const std::string text = FacetOfWords(words, "") + tail;
            std::vector<Triangle> read;
            const StlResult result = ReadAsciiStl(text, read);
            EXPECT_EQ(result.failure, StlFailure::MissingKeyword) << text;
            EXPECT_EQ(result.line, change.line + 2) << text;
            EXPECT_EQ(result.expected, change.from) << text;
        }
    }
}

TEST(ReadAsciiStl, ManyFacetsReadTheSameWhereverAChunkEnds) {
    // Facets of different lengths, names with keywords in them, and CRLF line ends.
    std::vector<Triangle> triangles;
    for (int i = 0; i < 5; ++i) {
        triangles.push_back(stlfixture::MakeTriangle(0.37 * i - 1.1));
    }
    std::string text = stlfixture::Ascii(triangles, "vertex facet part") +
                       "solid second facet\r\n" + stlfixture::AsciiFacet(triangles[2]) +
                       "endsolid second facet";
    ExpectSameAtEveryChunkSize(text);
    std::vector<Triangle> read;
    ASSERT_TRUE(ReadAsciiStl(text, read, 7).Ok());
    EXPECT_EQ(read.size(), 6u);
}

TEST(ReadAsciiStl, FailureLinesCountFromTheFileStartAcrossChunks) {
    std::string text = "solid a\n";
    for (int i = 0; i < 200; ++i) {
        text += kGoodFacet;
    }
    text += "facet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 4 bad 6\n";
    for (const std::size_t chunk :
         {std::size_t(1), std::size_t(13), std::size_t(4096), kDefaultChunkSize}) {
        std::vector<Triangle> read;
        const StlResult result = ReadAsciiStl(text, read, chunk);
        EXPECT_EQ(result.failure, StlFailure::NotANumber) << chunk;
        EXPECT_EQ(result.line, 1u + 200 * 7 + 4) << chunk;
        EXPECT_EQ(result.found, "bad");
    }
}

TEST(ReadAsciiStl, LargeChunksGiveTheSameFacetsAndFailures) {
    // Chunks of the sizes a file is read in, with facets cut anywhere.
    std::vector<Triangle> triangles;
    std::string text = "solid big\n";
    for (int i = 0; i < 4000; ++i) {
        triangles.push_back(stlfixture::MakeTriangle(0.001 * i * i - 3.0));
        text += stlfixture::AsciiFacet(triangles.back());
    }
    const std::string good = text + "endsolid big\n";
    // A name longer than any chunk, and a facet whose spaces are: kept bytes that outgrow
    // the room before a chunk.
    const std::string longWords =
        "solid " + std::string(200000, 'n') + "\n" + stlfixture::AsciiFacet(triangles[0]) +
        "facet normal" + std::string(150000, ' ') + stlfixture::AsciiFacet(triangles[1]).substr(14);
    const std::string bad = text + "facet normal 0 0 1 outer loop vertex 1 2 3 vertex x 5 6\n";
    const std::size_t lines = 1 + 4000 * 7 + 1;
    for (const std::size_t chunk : {std::size_t(64 * 1024), std::size_t(64 * 1024 + 7),
                                    std::size_t(100003), good.size() - 1}) {
        std::vector<Triangle> read;
        const StlResult result = ReadAsciiStl(good, read, chunk);
        ASSERT_TRUE(result.Ok()) << chunk << ": " << Describe(result);
        EXPECT_TRUE(stlfixture::Same(read, triangles)) << chunk;
        const StlResult longRead = ReadAsciiStl(longWords, read, chunk);
        ASSERT_TRUE(longRead.Ok()) << chunk << ": " << Describe(longRead);
        EXPECT_TRUE(stlfixture::Same(read, {triangles[0], triangles[1]})) << chunk;
        const StlResult failed = ReadAsciiStl(bad, read, chunk);
        EXPECT_EQ(failed.failure, StlFailure::NotANumber) << chunk;
        EXPECT_EQ(failed.line, lines) << chunk;
    }
}

TEST(ReadAsciiStl, FacetsShorterThanTheFirstOnesStillAllFit) {
    // Room is reserved from the length of the first facets; far shorter ones after them
    // outgrow it, and the sequence grows again from the length of the later ones.
    std::vector<Triangle> triangles;
    std::string text = "solid uneven\n";
    const std::string wide(300, ' ');
    for (int i = 0; i < 30000; ++i) {
        Triangle t{};
        t.normal.z = 1.0;
        t.vertex[0].x = i;
        t.vertex[2].y = -i;
        triangles.push_back(t);
        const std::string gap = i < 10000 ? wide : " ";
        text += "facet normal 0 0 1" + gap + "outer loop vertex " + std::to_string(i) +
                " 0 0 vertex 0 0 0 vertex 0 -" + std::to_string(i) + " 0 endloop endfacet\n";
    }
    for (const std::size_t chunk : {std::size_t(4096), kDefaultChunkSize}) {
        std::vector<Triangle> read;
        const StlResult result = ReadAsciiStl(text, read, chunk);
        ASSERT_TRUE(result.Ok()) << Describe(result);
        EXPECT_TRUE(stlfixture::Same(read, triangles)) << chunk;
    }
}

TEST(ReadAsciiStl, WordsAndFacetsOverAMebibyteFailAtTheirLineWhereverAChunkEnds) {
    const std::size_t mebibyte = std::size_t(1) << 20;
    const std::string over(mebibyte + 1000, ' ');
    const std::string facet = stlfixture::AsciiFacet(stlfixture::MakeTriangle(2.0));
    struct LongCase {
        std::string text;
        bool ok;
        std::size_t line;
    };
    for (const LongCase& c : {
             LongCase{"solid " + std::string(mebibyte + 1, 'n') + "\n" + facet, false, 1},
             LongCase{"solid " + std::string(mebibyte, 'n') + "\n" + facet, true, 0},
             LongCase{"solid a\n" + facet + "facet normal 0 0 1 outer loop\nvertex 1 " +
                          std::string(mebibyte + 5, '7') + " 3\n",
                      false, 10},
             LongCase{"solid a\n" + facet + "facet normal" + over + facet.substr(14), false, 9},
             LongCase{"solid a\nfacet" + over + "normal" + facet.substr(14), false, 2},
             LongCase{"solid a\n" + facet + "facet normal 0 0 1 outer loop" + over +
                          "vertex 1 2 3 vertex 4 5 6 vertex 7 8 9 endloop endfacet\n",
                      false, 9},
         }) {
        for (const std::size_t chunk :
             {c.text.size() + 1, std::size_t(65536 + 3), std::size_t(1000003), kDefaultChunkSize}) {
            std::vector<Triangle> read;
            const StlResult result = ReadAsciiStl(c.text, read, chunk);
            EXPECT_EQ(result.Ok(), c.ok) << chunk << ": " << Describe(result);
            if (!c.ok) {
                EXPECT_EQ(result.failure, StlFailure::Overlong)
                    << chunk << ": " << Describe(result);
                EXPECT_EQ(result.line, c.line) << chunk << ": " << Describe(result);
            }
        }
    }
}

TEST(ReadBinaryStl, ReadsTheSameWhereverAChunkEnds) {
    std::vector<Triangle> written;
    for (int i = 0; i < 4; ++i) {
        written.push_back(stlfixture::MakeTriangle(1.5 * i - 2.0));
    }
    const std::string bytes = stlfixture::Binary(written) + "tail";
    for (std::size_t chunk = 1; chunk <= bytes.size() + 1; ++chunk) {
        std::vector<Triangle> read;
        const StlResult result = ReadBinaryStl(bytes, read, chunk);
        ASSERT_TRUE(result.Ok()) << chunk << ": " << Describe(result);
        EXPECT_EQ(result.trailingBytes, 4u);
        ASSERT_EQ(read.size(), written.size()) << chunk;
        for (std::size_t i = 0; i < read.size(); ++i) {
            ASSERT_TRUE(stlfixture::Same(read[i], stlfixture::Narrowed(written[i]))) << chunk;
        }
    }
}

// A file as a special one gives it: a size of its own and the bytes, either of which may
// differ; reads may fail with a reason.
class SpecialSource : public StlByteSource {
public:
    SpecialSource(std::string bytes, std::uint64_t size, std::error_code failAfterBytes = {})
        : m_bytes(std::move(bytes))
        , m_size(size)
        , m_error(failAfterBytes) {}

    std::uint64_t Size() const override { return m_size; }
    std::size_t Read(char* out, std::size_t size) override {
        const std::size_t count = std::min(size, m_bytes.size() - m_position);
        std::copy_n(m_bytes.data() + m_position, count, out);
        m_position += count;
        m_failed = m_failed || (count < size && m_error);
        return count;
    }
    bool Failed() const override { return m_failed; }
    std::error_code Error() const override { return m_failed ? m_error : std::error_code(); }
    bool Rewind() override {
        m_position = 0;
        m_failed = false;
        return true;
    }

private:
    std::string m_bytes;
    std::uint64_t m_size;
    std::error_code m_error; // of a read that reaches the end of the bytes
    std::size_t m_position = 0;
    bool m_failed = false;
};

struct SpecialSizeCase {
    const char* name;
    std::string bytes;
    std::uint64_t size;
    std::string reason;
};

class SpecialSizes : public testing::TestWithParam<SpecialSizeCase> {};

TEST_P(SpecialSizes, AreRefusedBeforeEitherReadingSayingASpecialFileHasNoSize) {
    const SpecialSizeCase& c = GetParam();
    for (const StlFormat format : {StlFormat::Ascii, StlFormat::Binary}) {
        SpecialSource source(c.bytes, c.size);
        std::vector<Triangle> read = {stlfixture::MakeTriangle(1.0)};
        const StlResult result = LoadStlSourceAs(source, format, read);
        EXPECT_EQ(result.failure, StlFailure::NoTrueSize);
        EXPECT_EQ(Describe(result), c.reason);
        EXPECT_EQ(result.otherReading, nullptr);
    }
    SpecialSource source(c.bytes, c.size);
    EXPECT_EQ(CheckStlFormat(source).failure, StlFailure::NoTrueSize);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SpecialSizes,
    testing::Values(
        // As /proc gives them: no size, then the text.
        SpecialSizeCase{"ReportsNoBytesButGivesSome", "solid x\n" + kGoodFacet + "endsolid x\n", 0,
                        "the file reports 0 bytes but gives more: a special file (as those of "
                        "/proc and /sys) has no size, and is not read as a model"},
        // As /sys gives them: a page, then a few bytes.
        SpecialSizeCase{"ReportsAPageButGivesAFew", "0-14\n", 4096,
                        "the file ends after 5 of the 4096 bytes it reports: a special file (as "
                        "those of /proc and /sys) has no size, and is not read as a model"},
        SpecialSizeCase{"ReportsFewerThanItGives", stlfixture::Binary(kTwo), 84,
                        "the file reports 84 bytes but gives more: a special file (as those of "
                        "/proc and /sys) has no size, and is not read as a model"}),
    [](const testing::TestParamInfo<SpecialSizeCase>& info) { return info.param.name; });

TEST(LoadStlSourceAs, FileOfTheSizeItReportsIsRead) {
    // Whole sizes both below and above the bytes the check looks at.
    std::vector<Triangle> many;
    for (int i = 0; i < 200; ++i) {
        many.push_back(stlfixture::MakeTriangle(0.5 * i));
    }
    for (const std::string& bytes : {stlfixture::Binary(kTwo), stlfixture::Binary(many)}) {
        SpecialSource source(bytes, bytes.size());
        std::vector<Triangle> read;
        ASSERT_TRUE(LoadStlSourceAs(source, StlFormat::Binary, read).Ok());
        EXPECT_EQ(read.size(), (bytes.size() - 84) / 50);
    }
}

TEST(LoadStlSourceAs, ReadFailuresGiveTheSystemsReasonAndNoOtherReading) {
    const std::error_code ioError(EIO, std::generic_category());
    const std::string reason = "the file cannot be read: " + ioError.message();
    ASSERT_NE(ioError.message(), "");
    std::string large = stlfixture::Binary(std::vector<Triangle>(2000, kTwo[0]));
    struct FailingCase {
        const char* name;
        std::string bytes;  // given before the read fails
        std::uint64_t size; // reported
        StlFormat format;
    };
    for (const FailingCase& c : {
             // At once, in the first bytes.
             FailingCase{"head", "", 1000, StlFormat::Binary},
             // In the binary facets, and in the ASCII text, after the first chunk.
             FailingCase{"binary", large.substr(0, 8192), large.size(), StlFormat::Binary},
             FailingCase{"ascii", "solid a\n" + std::string(8192, ' '), 20000, StlFormat::Ascii},
         }) {
        SpecialSource source(c.bytes, c.size, ioError);
        std::vector<Triangle> read = {stlfixture::MakeTriangle(1.0)};
        const StlResult result = LoadStlSourceAs(source, c.format, read, 4096);
        EXPECT_EQ(result.failure, StlFailure::Unreadable) << c.name;
        EXPECT_EQ(result.systemError, ioError) << c.name;
        EXPECT_EQ(Describe(result), reason) << c.name;
        EXPECT_EQ(result.otherReading, nullptr) << c.name;
    }
}

TEST(Describe, UnreadableWithoutASystemReasonSaysJustThat) {
    StlResult result;
    result.failure = StlFailure::Unreadable;
    EXPECT_EQ(Describe(result), "the file cannot be read");
}

TEST(ReadAsciiStl, NoFacetIsSuccessWithNone) {
    std::vector<Triangle> read = {stlfixture::MakeTriangle(1.0)};
    EXPECT_TRUE(ReadAsciiStl("solid nofacets\nendsolid nofacets\n", read).Ok());
    EXPECT_TRUE(read.empty());
    read = {stlfixture::MakeTriangle(1.0)};
    EXPECT_TRUE(ReadAsciiStl("solid Facet\nendsolid Facet\n", read).Ok());
    EXPECT_TRUE(read.empty());
}

} // namespace
