#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace health {

// A closed shell whose volume is below this part of its area to the power 3/2 encloses none: a
// sheet closed on itself, which faces no way.
inline constexpr double kFlatShell = 1e-9;

// Whether a closed shell of these sums (six times its volume, twice its area) encloses nothing.
inline bool EnclosesNoVolume(double sixfoldVolume, double twiceArea) {
    return std::abs(sixfoldVolume) <= kFlatShell * std::pow(twiceArea, 1.5);
}

// For every shell flagged in closed (one flag per shell, shellOf giving each facet's shell), the
// number of other closed shells that enclose it whole; 0 for the shells that are not closed. A
// shell counts as enclosed when its bounding box lies in the other's and its extreme vertices
// and a facet's centre all lie inside the other: shells that overlap enclose each other not.
std::vector<std::uint32_t> NestingDepths(const std::vector<Triangle>& mesh,
                                         const std::vector<std::uint32_t>& shellOf,
                                         const std::vector<std::uint8_t>& closed);

} // namespace health
