#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstdint>
#include <vector>

namespace health {

// For every shell flagged in closed (one flag per shell, shellOf giving each facet's shell), the
// number of other closed shells that enclose it whole; 0 for the shells that are not closed. A
// shell counts as enclosed when its bounding box lies in the other's and its extreme vertices
// and a facet's centre all lie inside the other: shells that overlap enclose each other not.
std::vector<std::uint32_t> NestingDepths(const std::vector<Triangle>& mesh,
                                         const std::vector<std::uint32_t>& shellOf,
                                         const std::vector<std::uint8_t>& closed);

} // namespace health
