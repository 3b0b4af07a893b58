#include <cli/SettingsText.h>

#include <cli/Text.h>

#include <platform/Module.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zemrcli {

namespace {

using Kind = ZEMRPrintSettings::Problem::Kind;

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

std::string Why(const ZEMRPrintSettings::Problem& problem) {
    switch (problem.kind) {
    case Kind::NotANumber:
        return "is not a number";
    case Kind::NotAboveZero:
        return "is not above 0";
    case Kind::NotAFiniteNumber:
        return "is not a finite number";
    case Kind::BelowZero:
        return "is below 0";
    case Kind::WiderThanPlatform:
        return "is more than the platform is wide (" + Number(problem.limit) +
               "): no two models fit side by side";
    }
    return "cannot be used";
}

} // namespace

std::string PrintParameterFile() {
    return Narrow(platform::FixedFilePath(platform::FixedFile::PrintParameters));
}

std::vector<std::string> SettingWarnings(const ZEMRPrintSettings& settings) {
    std::vector<std::string> warnings;
    for (const ZEMRPrintSettings::Problem& problem : settings.problems) {
        warnings.push_back("warning: " + PrintParameterFile() + ": [" +
                           ZEMRPrintSettings::kSection + "] " + problem.key + "=" +
                           ValidUtf8(problem.text) + " " + Why(problem) + "; using " +
                           Number(problem.used));
    }
    return warnings;
}

std::optional<std::string> DefaultSetting(const std::string& section, const std::string& key) {
    if (Lower(section) != Lower(ZEMRPrintSettings::kSection)) {
        return std::nullopt;
    }
    const std::string name = Lower(key);
    if (name == "width" || name == "depth" || name == "height") {
        return Number(ZEMRPrintSettings::kDefaultPlatformSide);
    }
    if (name == "spacing") {
        return Number(ZEMRPrintSettings::kDefaultSpacing);
    }
    return std::nullopt;
}

} // namespace zemrcli
