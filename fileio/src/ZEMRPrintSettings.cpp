#include <fileio/ZEMRPrintSettings.h>

#include <fileio/ZEMRFileIni.h>
#include <fileio/ZEMRFileIniBase.h>
#include <platform/LeadingNumber.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Kind = ZEMRPrintSettings::Problem::Kind;

// The number the text begins with, as GetIniProfileDouble reads it.
platform::LeadingNumber Leading(const std::string& text) {
    return platform::ReadLeadingNumber(text, platform::NumberRule::Decimal);
}

// The whole text as a finite number, or nothing.
std::optional<double> Whole(const std::string& text) {
    const platform::LeadingNumber number = Leading(text);
    if (number.length == 0 || number.length != text.size() || !std::isfinite(number.value)) {
        return std::nullopt;
    }
    return number.value;
}

double Side(const std::string& key, const std::string& text,
            std::vector<ZEMRPrintSettings::Problem>& problems) {
    const double leading = Leading(text).value;
    const double used = leading > 0.0 ? leading : ZEMRPrintSettings::kDefaultPlatformSide;
    const std::optional<double> whole = Whole(text);
    if (!text.empty() && (!whole || *whole <= 0.0)) {
        problems.push_back({whole ? Kind::NotAboveZero : Kind::NotANumber, key, text, used, 0.0});
    }
    return used;
}

} // namespace

ZEMRPrintSettings ZEMRPrintSettings::Read() {
    return Read(*ZEMRFileIni::GetFileIniObject());
}

ZEMRPrintSettings ZEMRPrintSettings::Read(ZEMRFileIniBase& ini) {
    std::vector<std::string> texts;
    ini.GetIniProfileStrings(kSection, {"Width", "Depth", "Height", "Spacing"}, texts);
    texts.resize(4);
    ZEMRPrintSettings settings;
    settings.width = Side("Width", texts[0], settings.problems);
    settings.depth = Side("Depth", texts[1], settings.problems);
    settings.height = Side("Height", texts[2], settings.problems);

    const std::string& spacing = texts[3];
    const platform::LeadingNumber leading = Leading(spacing);
    if (leading.length > 0 && std::isfinite(leading.value) && leading.value >= 0.0) {
        settings.spacing = leading.value;
    }
    if (!spacing.empty()) {
        const std::optional<double> whole = Whole(spacing);
        const double narrowest = std::min(settings.width, settings.depth);
        const auto problem = [&](Kind kind, double limit) {
            settings.problems.push_back({kind, "Spacing", spacing, settings.spacing, limit});
        };
        if (!whole) {
            problem(Kind::NotAFiniteNumber, 0.0);
        } else if (*whole < 0.0) {
            problem(Kind::BelowZero, 0.0);
        } else if (settings.spacing > narrowest) {
            problem(Kind::WiderThanPlatform, narrowest);
        }
    }
    return settings;
}
