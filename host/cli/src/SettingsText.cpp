#include <cli/SettingsText.h>

#include <cli/Text.h>

#include <common/ZEMRMachine.h>
#include <platform/LeadingNumber.h>
#include <platform/Module.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace zemrcli {

namespace {

using Kind = ZEMRPrintSettings::Problem::Kind;

std::string Why(const ZEMRPrintSettings::Problem& problem) {
    switch (problem.kind) {
    case Kind::NotANumber:
        return "is not a number";
    case Kind::NotAboveZero:
        return "is not above 0";
    case Kind::BeyondLargest:
        return "is beyond the largest platform zemr takes (" + ShortNumber(problem.limit) + " mm)";
    case Kind::NotAFiniteNumber:
        return "is not a finite number";
    case Kind::BelowZero:
        return "is below 0";
    case Kind::WiderThanPlatform:
        return "is more than the platform is wide (" + ShortNumber(problem.limit) +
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
                           ShortNumber(problem.used));
    }
    return warnings;
}

const std::vector<NumericSetting>& NumericSettings() {
    static const std::vector<NumericSetting> settings = {
        {ZEMRPrintSettings::kSection, "Width", "the platform's width in mm",
         ZEMRPrintSettings::kDefaultPlatformSide},
        {ZEMRPrintSettings::kSection, "Depth", "the platform's depth in mm",
         ZEMRPrintSettings::kDefaultPlatformSide},
        {ZEMRPrintSettings::kSection, "Height", "the platform's height in mm",
         ZEMRPrintSettings::kDefaultPlatformSide},
        {ZEMRPrintSettings::kSection, "Spacing", "the space between arranged models in mm",
         ZEMRPrintSettings::kDefaultSpacing},
        {"MACHINE", "MotorXSpeed", "the X motor's speed", ZEMRMachine::kDefaultSpeedX},
        {"MACHINE", "MotorYSpeed", "the Y motor's speed", ZEMRMachine::kDefaultSpeedY},
        {"MACHINE", "MotorZSpeed", "the Z motor's speed", ZEMRMachine::kDefaultSpeedZ},
    };
    return settings;
}

const NumericSetting* FindNumericSetting(const std::string& section, const std::string& key) {
    for (const NumericSetting& setting : NumericSettings()) {
        if (Lower(section) == Lower(setting.section) && Lower(key) == Lower(setting.key)) {
            return &setting;
        }
    }
    return nullptr;
}

namespace {

// The range a platform setting takes, for messages.
std::string PlatformRange(const std::string& key) {
    const std::string limit = ShortNumber(ZEMRPrintSettings::kMaxPlatformSide);
    return Lower(key) == "spacing" ? "a number of 0 or more"
                                   : "a number above 0 and at most " + limit;
}

// Why the text is no number above 0 (the motors' rule), or empty.
std::string SpeedWhy(const std::string& text) {
    const platform::LeadingNumber number =
        platform::ReadLeadingNumber(text, platform::NumberRule::Decimal);
    if (number.length == 0 || number.length != text.size() || !std::isfinite(number.value)) {
        return "is not a number";
    }
    return number.value > 0.0 ? std::string() : "is not above 0";
}

} // namespace

std::optional<std::string> DefaultSetting(const std::string& section, const std::string& key) {
    const NumericSetting* setting = FindNumericSetting(section, key);
    if (setting == nullptr) {
        return std::nullopt;
    }
    return ShortNumber(setting->fallback);
}

std::string SettingValueWhy(const std::string& section, const std::string& key,
                            const std::string& value) {
    const NumericSetting* setting = FindNumericSetting(section, key);
    if (setting == nullptr) {
        return {};
    }
    std::string why;
    if (Lower(section) == Lower(ZEMRPrintSettings::kSection)) {
        const std::vector<ZEMRPrintSettings::Problem> problems =
            ZEMRPrintSettings::CheckValue(key, value);
        if (problems.empty()) {
            return {};
        }
        why = Why(problems.front()) + " (" + setting->what + " is " + PlatformRange(key) + ")";
    } else {
        why = SpeedWhy(value);
        if (why.empty()) {
            return {};
        }
        why += std::string(" (") + setting->what + " is a number above 0)";
    }
    return why;
}

std::string StoredValueWhy(const NumericSetting& setting, const std::string& value,
                           const ZEMRPrintSettings& settings) {
    if (value.empty()) {
        return {};
    }
    if (Lower(setting.section) == Lower(ZEMRPrintSettings::kSection)) {
        for (const ZEMRPrintSettings::Problem& problem : settings.problems) {
            if (Lower(problem.key) == Lower(setting.key)) {
                return Why(problem);
            }
        }
        return {};
    }
    return SpeedWhy(value);
}

} // namespace zemrcli
