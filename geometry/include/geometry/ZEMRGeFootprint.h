#pragma once

#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeometryExport.h>

#include <array>
#include <vector>

// What a mesh stands on, seen from above: the outline of its projection on the XY plane
// (its convex hull) and its smallest footprint box, found together in one pass over the
// facets. It is carried through the transformations that keep the view from above (turns
// about the vertical, moves, stretches along Z) without looking at the facets again.
class ZEMRGEOMETRY_EXPORT ZEMRGeFootprint {
public:
    // No outline; the box at the origin, not turned.
    ZEMRGeFootprint();
    // The footprint of the mesh: the outline as ZEMRCAD::FootprintHull gives it, the box and
    // its turn as ZEMRGePrint::ProjectionSurroundBox gives them.
    explicit ZEMRGeFootprint(const ZEMRGePrint& mesh);

    // The outline, counter-clockwise from the lowest x (then lowest y); empty for a mesh
    // with no finite point.
    const std::vector<ZEMRGePoint2d>& Hull() const;
    // Corners 0 to 3 of the smallest box, in x and y: the first edge runs from corner 0 to
    // corner 1, the second from corner 0 to corner 3.
    const std::array<ZEMRGePoint2d, 4>& Box() const;
    // Length of the box's first edge.
    double Width() const;
    // Length of the box's second edge.
    double Depth() const;
    // The turn about the vertical, in degrees from 0 up to 360, that lays the box along the
    // axes.
    double Turn() const;

    // Carries the footprint through the transformation of its mesh (points as row vectors)
    // when it keeps the view from above: x and y taken to x and y by a turn and a move
    // (within rounding), whatever it does along Z. Returns false, changing nothing, for any
    // other transformation: the footprint must then be found again from the mesh.
    bool TransformBy(const ZEMRGeMatrix3d& matrix);

private:
    std::vector<ZEMRGePoint2d> m_hull;
    std::array<ZEMRGePoint2d, 4> m_box{};
    double m_turn = 0.0;
};
