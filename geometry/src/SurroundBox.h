#pragma once

// Internal to the geometry library: the point arithmetic shared by the mesh transforms and the
// smallest-footprint search, so that both round the same way.

#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeVector3d.h>

#include <vector>

namespace surround {

// The point as the row vector (x, y, z, 1) times the row-major matrix m.
inline ZEMRGePoint3d TransformPoint(const double* m, const ZEMRGePoint3d& p) {
    return ZEMRGePoint3d(p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12],
                         p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
                         p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
}

// The vector times the 3 x 3 part of the row-major matrix m.
inline ZEMRGeVector3d TransformDirection(const double* m, const ZEMRGeVector3d& v) {
    return ZEMRGeVector3d(v.x * m[0] + v.y * m[4] + v.z * m[8],
                          v.x * m[1] + v.y * m[5] + v.z * m[9],
                          v.x * m[2] + v.y * m[6] + v.z * m[10]);
}

// Widens the bounds by one coordinate. A greater value raises the upper bound, a smaller one
// lowers the lower bound, NaN changes neither; written as min and max (the same as comparing
// with upper first, since lower never exceeds upper) so that the compiler need not branch.
inline void Extend(double v, double& lower, double& upper) {
    upper = upper < v ? v : upper;
    lower = v < lower ? v : lower;
}

// Widens the bounds by one point, coordinate by coordinate as above.
inline void Extend(const ZEMRGePoint3d& p, ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) {
    upper.x = upper.x < p.x ? p.x : upper.x;
    upper.y = upper.y < p.y ? p.y : upper.y;
    upper.z = upper.z < p.z ? p.z : upper.z;
    lower.x = p.x < lower.x ? p.x : lower.x;
    lower.y = p.y < lower.y ? p.y : lower.y;
    lower.z = p.z < lower.z ? p.z : lower.z;
}

// The outcome of the search over turns about the vertical.
struct Footprint {
    ZEMRGePoint3d lower;  // bounds of the mesh turned by angle
    ZEMRGePoint3d upper;  // bounds of the mesh turned by angle
    ZEMRGePoint3d centre; // the centre of the unturned bounds, on z = 0
    double angle = 0.0;   // the chosen turn in degrees
    // The convex hull of the footprint (x, y), when the search found it on its way; empty
    // from the search over the whole mesh (coordinates that are not finite, or huge).
    std::vector<ZEMRGePoint2d> hull;
};

// The turn among 0, 5, ..., 355 degrees about the vertical through the bounds' centre that
// gives the smallest bounding rectangle, with the bounds of the mesh so turned.
Footprint SmallestFootprint(const std::vector<Triangle>& facets);

} // namespace surround
