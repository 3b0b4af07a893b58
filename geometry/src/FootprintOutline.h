#pragma once

// Internal to the geometry library: the outline of a mesh seen from above, found on a raster
// of its projection, and the convex pieces it is cut into.

#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <vector>

namespace outline {

using Loop = std::vector<ZEMRGePoint2d>;

// The outline as measured.
struct Outline {
    // Outer boundaries counter-clockwise, holes clockwise; empty when the outline is the hull.
    std::vector<Loop> loops;
    // Convex counter-clockwise pieces that together make up the loops, meeting only along
    // their edges; empty when the outline is the hull.
    std::vector<Loop> pieces;
    // How far the outline may stand out of the projection.
    double tolerance = 0.0;
    // Convex pieces of the outline with deeper notches and holes filled, at most
    // kMostCoarsePieces of them (the hull alone when more would be needed); empty when the
    // outline is the hull.
    std::vector<Loop> coarsePieces;
    // How far the coarse pieces may stand out of the projection.
    double coarseTolerance = 0.0;
};

// The most coarse pieces an outline is cut into.
inline constexpr std::size_t kMostCoarsePieces = 12;

// Raster cells along the longer side of the projection's box, unless they would be finer than
// kFinestCell (in the mesh's units, millimetres).
inline constexpr int kCells = 2048;
inline constexpr double kFinestCell = 0.05;
// The outline lies within this many cells of the projection.
inline constexpr double kToleranceCells = 8.0;

// The outline of the facets' projection, whose convex hull is given (counter-clockwise, every
// point finite): the loops and pieces stay empty when no notch or hole reaches deeper into the
// hull than a few cells, and the tolerance is that of the raster all the same.
Outline Measure(const std::vector<Triangle>& facets, const Loop& hull);

// The area of the polygon (counter-clockwise positive).
double Area(const Loop& polygon);

// The area two convex counter-clockwise polygons share.
double ConvexOverlapArea(const Loop& a, const Loop& b);

} // namespace outline
