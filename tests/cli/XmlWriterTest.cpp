// The element writer: what it escapes and how a strict parser reads it back, where it puts
// line breaks, how it writes numbers, and the misuse it refuses.
#include "StrictXml.h"

#include <cli/XmlWriter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using zemrcli::XmlWriter;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD

struct EscapeCase {
    const char* name;
    std::string given;
    std::string inText;      // as the document holds it as an element's text
    std::string inAttribute; // as the document holds it as an attribute's value
    std::string readBack;    // what a parser reads back, in either place
};

// A case whose text is held the same way in text and in an attribute.
EscapeCase Same(const char* name, std::string given, std::string held, std::string readBack) {
    return {name, std::move(given), held, held, std::move(readBack)};
}

const EscapeCase kEscapeCases[] = {
    Same("Ampersand", "a&b", "a&amp;b", "a&b"),
    Same("LessThan", "a<b", "a&lt;b", "a<b"),
    Same("GreaterThan", "a>b", "a&gt;b", "a>b"),
    Same("DoubleQuote", "say \"hi\"", "say &quot;hi&quot;", "say \"hi\""),
    Same("Apostrophe", "co's", "co&apos;s", "co's"),
    Same("EveryOneAtOnce", "<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;",
         "<a href=\"x\">&'"),
    Same("EntityLookalike", "&amp;", "&amp;amp;", "&amp;"),
    Same("EndOfCdata", "]]>", "]]&gt;", "]]>"),
    Same("Empty", "", "", ""),
    Same("PlainText", "cube.stl", "cube.stl", "cube.stl"),
    Same("Utf8Kept", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
    Same("Latin1Byte", "caf\xE9", "caf" + kReplacement, "caf" + kReplacement),
    Same("CutSequenceAtTheEnd", "cut\xE2\x82", "cut" + kReplacement + kReplacement,
         "cut" + kReplacement + kReplacement),
    Same("CutSequenceBeforeAscii", "\xE2\x82<", kReplacement + kReplacement + "&lt;",
         kReplacement + kReplacement + "<"),
    Same("StrayContinuationBytes", "\x80\xBF", kReplacement + kReplacement,
         kReplacement + kReplacement),
    Same("OverlongForm", "\xC0\xAF", kReplacement + kReplacement, kReplacement + kReplacement),
    Same("EncodedSurrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement,
         kReplacement + kReplacement + kReplacement),
    Same("AboveTheLastCodePoint", "\xF4\x90\x80\x80",
         kReplacement + kReplacement + kReplacement + kReplacement,
         kReplacement + kReplacement + kReplacement + kReplacement),
    Same("NonCharacterFFFE", "a\xEF\xBF\xBE", "a" + kReplacement, "a" + kReplacement),
    Same("NonCharacterFFFF", "\xEF\xBF\xBFz", kReplacement + "z", kReplacement + "z"),
    Same("NeighboursOfTheNonCharactersKept", "\xEF\xBF\xBC\xEF\xBF\xBD\xEF\xBE\xBF",
         "\xEF\xBF\xBC\xEF\xBF\xBD\xEF\xBE\xBF", "\xEF\xBF\xBC\xEF\xBF\xBD\xEF\xBE\xBF"),
    Same("ControlCharacters", "a\x01 b\x1F", "a  b ", "a  b "),
    Same("NulByte", std::string("a\0b", 3), "a b", "a b"),
    Same("LineBreaks", "a\nb\r\nc", "a b  c", "a b  c"),
    Same("DeleteAndC1Kept", "\x7F\xC2\x85", "\x7F\xC2\x85", "\x7F\xC2\x85"),
    // A reader makes a tab in an attribute a blank unless it is a reference.
    {"Tab", "a\tb", "a\tb", "a&#9;b", "a\tb"},
};

class XmlWriterEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(XmlWriterEscape, AttributeValueIsEscapedAndReadsBack) {
    const EscapeCase& c = GetParam();
    XmlWriter xml;
    xml.Empty("e", {{"v", c.given}});
    const std::string document = xml.Finish();

    EXPECT_EQ(document, kDeclaration + "<e v=\"" + c.inAttribute + "\"/>\n");
    if (!clitest::StrictXmlRequired()) {
        return; // no strict parser here: the exact text above is the check
    }
    std::string why;
    EXPECT_TRUE(clitest::IsWellFormedXml(document, why)) << why;
    std::string value;
    ASSERT_TRUE(clitest::XPathString(document, "/e/@v", value, why)) << why;
    EXPECT_EQ(value, c.readBack);
}

TEST_P(XmlWriterEscape, TextIsEscapedAndReadsBack) {
    const EscapeCase& c = GetParam();
    XmlWriter xml;
    xml.Element("e", {}, c.given);
    const std::string document = xml.Finish();

    EXPECT_EQ(document, kDeclaration + "<e>" + c.inText + "</e>\n");
    if (!clitest::StrictXmlRequired()) {
        return; // no strict parser here: the exact text above is the check
    }
    std::string why;
    EXPECT_TRUE(clitest::IsWellFormedXml(document, why)) << why;
    std::string value;
    ASSERT_TRUE(clitest::XPathString(document, "/e", value, why)) << why;
    EXPECT_EQ(value, c.readBack);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlWriterEscape, testing::ValuesIn(kEscapeCases),
                         [](const testing::TestParamInfo<EscapeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(XmlWriter, ElementsStandOnLinesOfTheirOwnAndTextStaysInline) {
    XmlWriter xml;
    xml.Open("a", {{"k", "v"}, {"n", 2.5}});
    xml.Element("b", {}, "t");
    xml.Empty("c");
    xml.Open("d");
    xml.Close();
    xml.Close();

    EXPECT_EQ(xml.Finish(),
              kDeclaration + "<a k=\"v\" n=\"2.5\">\n<b>t</b>\n<c/>\n<d></d>\n</a>\n");
}

// A line break beside text would be part of the text.
TEST(XmlWriter, MixedContentGetsNoLineBreakBesideText) {
    XmlWriter xml;
    xml.Open("p");
    xml.Text("x");
    xml.Empty("br");
    xml.Text("y");
    xml.Close();

    EXPECT_EQ(xml.Finish(), kDeclaration + "<p>x<br/>y</p>\n");
}

TEST(XmlWriter, EmptyTextLeavesTheElementEmpty) {
    XmlWriter xml;
    xml.Open("a");
    xml.Element("t", {}, "");
    xml.Close();

    EXPECT_EQ(xml.Finish(), kDeclaration + "<a>\n<t></t>\n</a>\n");
}

TEST(XmlWriter, FinishClosesTheElementsStillOpen) {
    XmlWriter xml;
    xml.Open("a");
    xml.Open("b");
    xml.Text("x");

    EXPECT_EQ(xml.Finish(), kDeclaration + "<a>\n<b>x</b>\n</a>\n");
}

struct NumberCase {
    const char* name;
    double value;
    const char* text;
};

class XmlWriterNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(XmlWriterNumber, IsWrittenRoundedToTwoDecimalsAndFinite) {
    EXPECT_EQ(XmlWriter::Number(GetParam().value), GetParam().text);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlWriterNumber,
    testing::Values(NumberCase{"Zero", 0.0, "0"}, NumberCase{"NegativeZero", -0.0, "0"},
                    NumberCase{"Whole", 12.0, "12"}, NumberCase{"OneDecimal", 1.5, "1.5"},
                    NumberCase{"RoundedUp", 1.236, "1.24"},
                    NumberCase{"NegativeRoundedDown", -1.234, "-1.23"},
                    NumberCase{"HalfAHundredthRoundsAway", 0.125, "0.13"},
                    NumberCase{"TooSmallIsZero", 0.004, "0"},
                    NumberCase{"TooSmallNegativeIsZeroWithoutSign", -0.004, "0"},
                    NumberCase{"Large", 123456.789, "123456.79"},
                    NumberCase{"HugeKeepsItsDigits", 1.7e308, "1.7e+308"},
                    NumberCase{"NotANumberIsZero", std::nan(""), "0"},
                    NumberCase{"InfinityIsTheLargest", kInfinity, "1.7976931348623157e+308"},
                    NumberCase{"NegativeInfinityIsTheLowest", -kInfinity,
                               "-1.7976931348623157e+308"}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST(XmlWriter, NumberAttributeIsWrittenAsNumberWritesIt) {
    XmlWriter xml;
    xml.Empty("r", {{"x", 1.236}, {"y", -0.0}, {"z", std::nan("")}});

    EXPECT_EQ(xml.Finish(), kDeclaration + "<r x=\"1.24\" y=\"0\" z=\"0\"/>\n");
}

struct MisuseCase {
    const char* name;
    std::function<void(XmlWriter&)> steps;
};

class XmlWriterMisuse : public testing::TestWithParam<MisuseCase> {};

// Each of these would make a document that is not well-formed.
TEST_P(XmlWriterMisuse, IsRefused) {
    XmlWriter xml;
    EXPECT_THROW(GetParam().steps(xml), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlWriterMisuse,
    testing::Values(MisuseCase{"EmptyName", [](XmlWriter& x) { x.Open(""); }},
                    MisuseCase{"NameStartingWithADigit", [](XmlWriter& x) { x.Empty("1a"); }},
                    MisuseCase{"NameWithABlank", [](XmlWriter& x) { x.Open("a b"); }},
                    MisuseCase{"NameWithMarkup", [](XmlWriter& x) { x.Empty("a><b"); }},
                    MisuseCase{"AttributeNameWithEquals",
                               [](XmlWriter& x) {
                                   x.Empty("a", {{"x=y", "1"}});
                               }},
                    MisuseCase{"AttributeTwice",
                               [](XmlWriter& x) {
                                   x.Empty("a", {{"x", 1.0}, {"x", 2.0}});
                               }},
                    MisuseCase{"SecondRoot",
                               [](XmlWriter& x) {
                                   x.Empty("a");
                                   x.Empty("b");
                               }},
                    MisuseCase{"TextBeforeTheRoot", [](XmlWriter& x) { x.Text("t"); }},
                    MisuseCase{"TextAfterTheRoot",
                               [](XmlWriter& x) {
                                   x.Open("a");
                                   x.Close();
                                   x.Text("t");
                               }},
                    MisuseCase{"CloseWithNothingOpen", [](XmlWriter& x) { x.Close(); }},
                    MisuseCase{"FinishWithoutARoot", [](XmlWriter& x) { x.Finish(); }},
                    MisuseCase{"WritingAfterFinish",
                               [](XmlWriter& x) {
                                   x.Empty("a");
                                   x.Finish();
                                   x.Empty("b");
                               }}),
    [](const testing::TestParamInfo<MisuseCase>& info) { return std::string(info.param.name); });

} // namespace
