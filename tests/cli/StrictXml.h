#pragma once

#include <string>

namespace clitest {

// True where the tests must check XML with a strict parser: everywhere but Windows, where
// no such parser is installed (the build sets ZEMR_STRICT_XML_REQUIRED).
bool StrictXmlRequired();

// Where xmllint (Debian package libxml2-utils), the strict parser, lies on the PATH; empty
// when it is not there.
std::string XmllintPath();

// Checks that the text is one well-formed XML document in UTF-8, as xmllint reads it; on
// failure why says where. Where a strict parser is required and xmllint is missing, that is
// a failure too. Elsewhere only the UTF-8 is checked, and why says so.
bool IsWellFormedXml(const std::string& text, std::string& why);

// The string value of the XPath expression over the document, as xmllint reads it: the
// text a reader gets back after its entities and references are resolved. False, with why,
// when the document cannot be read or xmllint is missing.
bool XPathString(const std::string& document, const std::string& expression, std::string& value,
                 std::string& why);

// True when every number of the SVG's geometry attributes (viewBox, points, x, y, width,
// font-size and the like) is a finite number; else false, with the attribute in bad.
bool GeometryNumbersAreFinite(const std::string& svg, std::string& bad);

} // namespace clitest
