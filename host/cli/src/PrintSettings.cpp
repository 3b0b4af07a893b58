#include <cli/PrintSettings.h>

#include <cli/CommandLine.h>
#include <cli/Text.h>

#include <entitydb/ZEMDBEntityDatabase.h>
#include <fileio/ZEMRFileIni.h>
#include <modelop/CPrintEntityAutoLayout.h>
#include <modelop/ZEMRTextConversion.h>
#include <platform/LeadingNumber.h>
#include <platform/Module.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace zemrcli {

namespace {

constexpr const char* kPlatformSection = "PLATFORM";

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Stored(const std::string& key) {
    std::string text;
    ZEMRFileIni::GetFileIniObject()->GetIniProfileString(kPlatformSection, key, text);
    return text;
}

// The spacing the arrangement takes from the text: the number it begins with
// (after blanks) when that is finite and not negative, else the default.
double SpacingUsed(const std::string& text) {
    const auto [spacing, length] = platform::ReadLeadingNumber(text, platform::NumberRule::Decimal);
    if (length == 0 || !std::isfinite(spacing) || spacing < 0) {
        return CPrintEntityAutoLayout::kModelSpacing;
    }
    return spacing;
}

std::string Warning(const std::string& key, const std::string& text, const std::string& why,
                    const std::string& used) {
    return "warning: " + PrintParameterFile() + ": [" + kPlatformSection + "] " + key + "=" +
           ValidUtf8(text) + " " + why + "; using " + used;
}

} // namespace

std::string PrintParameterFile() {
    CString path = ZEMRCAD::getFileDirPath();
    path += u"ini";
    path += platform::kPathSeparator;
    path += u"PrintParameter.ini";
    return Narrow(path);
}

std::vector<std::string> PrintSettingWarnings() {
    std::vector<std::string> warnings;
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();
    const std::pair<const char*, double> sides[] = {
        {"Width", size.width}, {"Depth", size.depth}, {"Height", size.height}};
    for (const auto& [key, used] : sides) {
        const std::string text = Stored(key);
        const auto value = ParseNumber(text);
        if (!text.empty() && (!value || *value <= 0)) {
            warnings.push_back(
                Warning(key, text, value ? "is not above 0" : "is not a number", Number(used)));
        }
    }
    const std::string text = Stored("Spacing");
    if (!text.empty()) {
        const auto value = ParseNumber(text);
        const double used = SpacingUsed(text);
        const double narrowest = std::min(size.width, size.depth);
        if (!value) {
            warnings.push_back(Warning("Spacing", text, "is not a finite number", Number(used)));
        } else if (*value < 0) {
            warnings.push_back(Warning("Spacing", text, "is below 0", Number(used)));
        } else if (used > narrowest) {
            warnings.push_back(Warning("Spacing", text,
                                       "is more than the platform is wide (" + Number(narrowest) +
                                           "): no two models fit side by side",
                                       Number(used)));
        }
    }
    return warnings;
}

std::optional<std::string> DefaultSetting(const std::string& section, const std::string& key) {
    if (Lower(section) != Lower(kPlatformSection)) {
        return std::nullopt;
    }
    const std::string name = Lower(key);
    if (name == "width" || name == "depth" || name == "height") {
        return Number(ZEMDBEntityDatabase::kDefaultPlatformSide);
    }
    if (name == "spacing") {
        return Number(CPrintEntityAutoLayout::kModelSpacing);
    }
    return std::nullopt;
}

} // namespace zemrcli
