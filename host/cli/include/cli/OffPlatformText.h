#pragma once

#include <entitydb/ZEMRPlatformBounds.h>

#include <string>
#include <vector>

namespace zemrcli {

// The way as a person reads it, with the numbers that show it: "beyond the
// platform in X (-110.000 to 90.000; the platform spans -100.000 to 100.000)".
std::string OffPlatformText(const ZEMROffPlatform& way);
// The way without the numbers in brackets: "beyond the platform in X".
std::string OffPlatformBrief(const ZEMROffPlatform& way);
// Each way as OffPlatformText (or OffPlatformBrief), joined by "; ".
std::string OffPlatformText(const std::vector<ZEMROffPlatform>& ways, bool brief = false);

} // namespace zemrcli
