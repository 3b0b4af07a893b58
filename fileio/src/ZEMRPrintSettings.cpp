#include <fileio/ZEMRPrintSettings.h>

#include <fileio/ZEMRFileIni.h>
#include <fileio/ZEMRFileIniBase.h>
#include <platform/LeadingNumber.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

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
    const platform::LeadingNumber leading = Leading(text);
    const bool usable = leading.value > 0.0 && leading.value <= ZEMRPrintSettings::kMaxPlatformSide;
    const double used = usable ? leading.value : ZEMRPrintSettings::kDefaultPlatformSide;
    if (text.empty()) {
        return used;
    }
    const std::optional<double> whole = Whole(text);
    if (leading.length > 0 && leading.value > ZEMRPrintSettings::kMaxPlatformSide) {
        problems.push_back(
            {Kind::BeyondLargest, key, text, used, ZEMRPrintSettings::kMaxPlatformSide});
    } else if (!whole || *whole <= 0.0) {
        problems.push_back({whole ? Kind::NotAboveZero : Kind::NotANumber, key, text, used, 0.0});
    }
    return used;
}

// Which of Width, Depth, Height and Spacing the key is (any case), or -1.
int KeyIndex(const std::string& key) {
    const char* const keys[] = {"width", "depth", "height", "spacing"};
    for (int i = 0; i < 4; ++i) {
        const std::string_view name = keys[i];
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return i;
        }
    }
    return -1;
}

} // namespace

ZEMRPrintSettings ZEMRPrintSettings::Read() {
    return Read(*ZEMRFileIni::GetFileIniObject());
}

ZEMRPrintSettings ZEMRPrintSettings::Read(ZEMRFileIniBase& ini) {
    std::vector<std::string> texts;
    ini.GetIniProfileStrings(kSection, {"Width", "Depth", "Height", "Spacing"}, texts);
    texts.resize(4);
    return FromTexts(texts[0], texts[1], texts[2], texts[3]);
}

ZEMRPrintSettings ZEMRPrintSettings::FromTexts(const std::string& width, const std::string& depth,
                                               const std::string& height,
                                               const std::string& spacing) {
    ZEMRPrintSettings settings;
    settings.width = Side("Width", width, settings.problems);
    settings.depth = Side("Depth", depth, settings.problems);
    settings.height = Side("Height", height, settings.problems);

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

bool ZEMRPrintSettings::IsSetting(const std::string& key) {
    return KeyIndex(key) >= 0;
}

std::vector<ZEMRPrintSettings::Problem> ZEMRPrintSettings::CheckValue(const std::string& key,
                                                                      const std::string& text) {
    std::string texts[4];
    const int index = KeyIndex(key);
    if (index < 0) {
        return {};
    }
    texts[index] = text;
    std::vector<Problem> problems = FromTexts(texts[0], texts[1], texts[2], texts[3]).problems;
    std::erase_if(problems, [](const Problem& p) { return p.kind == Kind::WiderThanPlatform; });
    return problems;
}
