#include <cli/OffPlatformText.h>

#include <cstdio>

namespace zemrcli {

namespace {

using Way = ZEMROffPlatform::Way;

std::string Millimetres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The text before the numbers and the numbers, in brackets.
std::string Details(const ZEMROffPlatform& way) {
    switch (way.way) {
    case Way::BeyondX:
    case Way::BeyondY:
        return "(" + Millimetres(way.low) + " to " + Millimetres(way.high) +
               "; the platform spans " + Millimetres(-way.limit) + " to " + Millimetres(way.limit) +
               ")";
    case Way::AboveHeight:
        return "(top at Z = " + Millimetres(way.high) + ")";
    case Way::BelowZero:
        return "(bottom at Z = " + Millimetres(way.low) + ")";
    case Way::NotFinite:
        break;
    }
    return {};
}

} // namespace

std::string OffPlatformBrief(const ZEMROffPlatform& way) {
    switch (way.way) {
    case Way::BeyondX:
        return "beyond the platform in X";
    case Way::BeyondY:
        return "beyond the platform in Y";
    case Way::AboveHeight:
        return "taller than the platform's height " + Millimetres(way.limit);
    case Way::BelowZero:
        return "below Z = 0";
    case Way::NotFinite:
        break;
    }
    return "its bounds are not finite";
}

std::string OffPlatformText(const ZEMROffPlatform& way) {
    const std::string details = Details(way);
    return OffPlatformBrief(way) + (details.empty() ? "" : " " + details);
}

std::string OffPlatformText(const std::vector<ZEMROffPlatform>& ways, bool brief) {
    std::string text;
    for (const ZEMROffPlatform& way : ways) {
        text += (text.empty() ? "" : "; ") + (brief ? OffPlatformBrief(way) : OffPlatformText(way));
    }
    return text;
}

} // namespace zemrcli
