#pragma once

#include <geometry/ZEMRGePrint.h>

namespace health {

// A direction in space, for the sums of the checks.
struct Direction {
    double x, y, z;
};

inline Direction Between(const ZEMRGePoint3d& from, const ZEMRGePoint3d& to) {
    return {to.x - from.x, to.y - from.y, to.z - from.z};
}

inline Direction Cross(const Direction& u, const Direction& v) {
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

inline double Dot(const Direction& u, const Direction& v) {
    return u.x * v.x + u.y * v.y + u.z * v.z;
}

inline bool IsZero(const Direction& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// The normal of a facet's winding, as long as twice its area.
inline Direction Winding(const Triangle& t) {
    return Cross(Between(t.vertex[0], t.vertex[1]), Between(t.vertex[0], t.vertex[2]));
}

} // namespace health
