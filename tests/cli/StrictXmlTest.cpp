// The tests' XML check: strict, so that a missed escape fails, and loud when the parser is
// missing where one is required.
#include "StrictXml.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using clitest::IsWellFormedXml;

struct XmlCase {
    const char* name;
    std::string text;
    bool wellFormed;
    bool seenWithoutParser; // the UTF-8 check alone tells
};

class StrictXmlCheck : public testing::TestWithParam<XmlCase> {};

TEST_P(StrictXmlCheck, TellsWellFormedFromNot) {
    const XmlCase& c = GetParam();
    if (!clitest::StrictXmlRequired() && !c.wellFormed && !c.seenWithoutParser) {
        GTEST_SKIP() << "no strict XML parser on this platform";
    }
    std::string why;
    EXPECT_EQ(IsWellFormedXml(c.text, why), c.wellFormed) << why;
    if (!c.wellFormed) {
        EXPECT_FALSE(why.empty()) << "a refusal says why";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictXmlCheck,
    testing::Values(XmlCase{"Element", "<a x=\"1\">t &amp; u</a>", true, false},
                    XmlCase{"WithDeclaration",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xC3\xA9</a>\n", true,
                            false},
                    // A forgiving reader lets this one through.
                    XmlCase{"BareAmpersand", "<a>t & u</a>", false, false},
                    XmlCase{"LessThanInAnAttribute", "<a x=\"<\"/>", false, false},
                    XmlCase{"UnknownEntity", "<a>&nbsp;</a>", false, false},
                    XmlCase{"AttributeTwice", "<a x=\"1\" x=\"2\"/>", false, false},
                    XmlCase{"ElementLeftOpen", "<a><b></a>", false, false},
                    XmlCase{"TwoRoots", "<a/><b/>", false, false},
                    XmlCase{"NoRoot", "", false, false}, XmlCase{"TextOnly", "hello", false, false},
                    XmlCase{"ControlCharacter", "<a>\x01</a>", false, false},
                    XmlCase{"NonCharacter", "<a>\xEF\xBF\xBF</a>", false, false},
                    XmlCase{"NotUtf8", "<a>caf\xE9</a>", false, true}),
    [](const testing::TestParamInfo<XmlCase>& info) { return std::string(info.param.name); });

TEST(StrictXml, MissingParserIsAFailureWhereOneIsRequired) {
    if (!clitest::StrictXmlRequired()) {
        GTEST_SKIP() << "no strict XML parser is required on this platform";
    }
    ScopedEnvironment environment;
    environment.Set("PATH", "/nonexistent-zemr-folder");
    ASSERT_TRUE(clitest::XmllintPath().empty());
    std::string why;
    EXPECT_FALSE(IsWellFormedXml("<a/>", why));
    EXPECT_NE(why.find("libxml2-utils"), std::string::npos) << why;
}

} // namespace
