#pragma once

#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeometryExport.h>

#include <vector>

// A point of the XY plane.
struct ZEMRGePoint2d {
    double x = 0.0;
    double y = 0.0;
};

namespace ZEMRCAD {

// The convex hull of the finite points, counter-clockwise from the lowest x (then lowest y),
// without repeated or collinear points; every vertex is one of the points. One or two
// distinct points come back as they are.
ZEMRGEOMETRY_EXPORT std::vector<ZEMRGePoint2d> ConvexHull(std::vector<ZEMRGePoint2d> points);

// The convex hull of the mesh's projection on the XY plane: the outline it stands on.
ZEMRGEOMETRY_EXPORT std::vector<ZEMRGePoint2d> FootprintHull(const std::vector<Triangle>& facets);

} // namespace ZEMRCAD
