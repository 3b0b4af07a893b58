#pragma once

// Internal to the geometry library: a polygon region with holes cut into convex pieces.

#include <geometry/ZEMRGeConvexHull.h>

#include <vector>

namespace outline {

// Twice the loop's area, counter-clockwise positive.
double TwiceArea(const std::vector<ZEMRGePoint2d>& loop);

// The region of the loops (outer boundaries counter-clockwise, holes clockwise, each simple,
// none touching another) cut into convex counter-clockwise pieces that meet only along their
// edges. The points must be whole numbers of a magnitude below 2^20, so that every test is
// exact: the outline's raster corners are.
std::vector<std::vector<ZEMRGePoint2d>>
ConvexPieces(const std::vector<std::vector<ZEMRGePoint2d>>& loops);

} // namespace outline
