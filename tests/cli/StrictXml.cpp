#include "StrictXml.h"

#include "TempDirectory.h"

#include <platform/Process.h>
#include <platform/Utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

namespace clitest {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMissing =
    "xmllint, the strict XML parser, is not on the PATH: install the Debian package "
    "libxml2-utils";

// Runs xmllint on the document with the options given; its standard output goes to out.
// False, with xmllint's own words in why, when it refuses the document.
bool RunXmllint(const std::string& document, const std::vector<std::string>& options,
                std::string& out, std::string& why) {
    const std::string xmllint = XmllintPath();
    if (xmllint.empty()) {
        why = kMissing;
        return false;
    }
    const TempDirectory folder("zemr-xml-");
    const std::string path = folder.File("document.xml");
    TempDirectory::Write(path, document);
    std::vector<std::string> args = {xmllint, "--nonet"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    const platform::ProcessOutput output{folder.File("out.txt"), folder.File("err.txt")};
    std::string started;
    const int status = platform::RunProgram(args, output, started);
    out = TempDirectory::Read(output.outputPath);
    if (status != 0) {
        why = status < 0 ? started : TempDirectory::Read(output.errorPath);
        return false;
    }
    return true;
}

} // namespace

bool StrictXmlRequired() {
    return ZEMR_STRICT_XML_REQUIRED != 0;
}

std::string XmllintPath() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / "xmllint";
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            return candidate.string();
        }
    }
    return {};
}

bool IsWellFormedXml(const std::string& text, std::string& why) {
    if (platform::ValidUtf8(text) != text) {
        why = "the text is not UTF-8";
        return false;
    }
    if (!StrictXmlRequired()) {
        why = "only the UTF-8 is checked: no strict XML parser on this platform";
        return true;
    }
    std::string out;
    return RunXmllint(text, {"--noout"}, out, why);
}

bool XPathString(const std::string& document, const std::string& expression, std::string& value,
                 std::string& why) {
    if (!RunXmllint(document, {"--xpath", "string(" + expression + ")"}, value, why)) {
        return false;
    }
    // xmllint ends the string it prints with a line break.
    if (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return true;
}

bool GeometryNumbersAreFinite(const std::string& svg, std::string& bad) {
    const std::regex attribute(
        "\\s(viewBox|points|x|y|x1|y1|x2|y2|width|height|rx|font-size)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), attribute);
         it != std::sregex_iterator(); ++it) {
        std::string values = (*it)[2];
        std::replace(values.begin(), values.end(), ',', ' ');
        std::istringstream in(values);
        for (std::string token; in >> token;) {
            char* end = nullptr;
            const double value = std::strtod(token.c_str(), &end);
            if (*end != '\0' || !std::isfinite(value)) {
                bad = (*it)[0];
                return false;
            }
        }
    }
    return true;
}

} // namespace clitest
