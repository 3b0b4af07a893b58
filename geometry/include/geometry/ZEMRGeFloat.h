#pragma once

#include <cfloat>
#include <cmath>
#include <limits>

namespace ZEMRCAD {

// From this magnitude on a double rounds to an infinite float: the largest float plus half
// the gap to the float after it (2^128 - 2^103).
inline constexpr double kFloatOverflow = 3.4028235677973366e38;

// The float nearest to the double, as strtof would read it: an infinity for a value beyond
// the float range, where a plain conversion is undefined; NaN stays NaN.
inline float NearestFloat(double value) {
    if (value >= kFloatOverflow) {
        return std::numeric_limits<float>::infinity();
    }
    if (value <= -kFloatOverflow) {
        return -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

// True when the double is finite and no larger in magnitude than the largest float: a value
// a 32-bit float (an STL file's) holds without becoming infinite.
inline bool FitsFloat(double value) {
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

} // namespace ZEMRCAD
