#pragma once

#include <vector>

// Size of the build platform. The platform is centred on the origin in X and
// Y and stands on Z = 0: it spans [-width/2, width/2] x [-depth/2, depth/2] x
// [0, height].
struct ZEMRPlatformSize {
    double width = 0.0;
    double depth = 0.0;
    double height = 0.0;
};

// One way in which an entity's bounds leave the platform, with the numbers
// that show it. The bounds may stick out by kTolerance, the rounding of a
// move, and still count as on the platform.
struct ZEMROffPlatform {
    enum class Way {
        BeyondX,     // low and high: the bounds along X; limit: half the platform's width
        BeyondY,     // low and high: the bounds along Y; limit: half the platform's depth
        AboveHeight, // high: the top; limit: the platform's height
        BelowZero,   // low: the bottom
        NotFinite    // a bound is not a number: no other way is told
    };
    Way way = Way::NotFinite;
    double low = 0.0;
    double high = 0.0;
    double limit = 0.0;

    static constexpr double kTolerance = 1e-6;
};
