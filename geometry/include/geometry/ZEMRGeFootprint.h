#pragma once

#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeometryExport.h>

#include <array>
#include <cstddef>
#include <vector>

// What a mesh stands on, seen from above: the convex hull of its projection on the XY plane,
// the outline of that projection (its outer boundaries and holes, which for most meshes is the
// hull itself) and its smallest footprint box, measured together from the facets. It is
// carried through the transformations that keep the view from above (turns about the
// vertical, moves, stretches along Z) without looking at the facets again.
class ZEMRGEOMETRY_EXPORT ZEMRGeFootprint {
public:
    // No outline; the box at the origin, not turned.
    ZEMRGeFootprint();
    // The footprint of the mesh: the hull as ZEMRCAD::FootprintHull gives it, the box and
    // its turn as ZEMRGePrint::ProjectionSurroundBox gives them, and the outline.
    explicit ZEMRGeFootprint(const ZEMRGePrint& mesh);

    // The convex hull of the projection, counter-clockwise from the lowest x (then lowest y);
    // empty for a mesh with no finite point.
    const std::vector<ZEMRGePoint2d>& Hull() const;
    // The outline of the projection: outer boundaries counter-clockwise, holes clockwise,
    // simple and apart. It holds the projection and lies within OutlineTolerance() of it;
    // notches, holes and gaps narrower than that may be filled. The hull alone when no notch
    // or hole reaches deeper than that into the hull, or the mesh has coordinates that are
    // not finite; empty for a mesh with no finite point.
    const std::vector<std::vector<ZEMRGePoint2d>>& Outline() const;
    // True when the outline is the hull alone.
    bool OutlineIsHull() const;
    // How far the outline may stand out of the projection: 0 where it is exact (found from the
    // edges of the mesh's upward faces, as for extrusions) or is the hull of a mesh with
    // coordinates that are not finite; otherwise a small share of the footprint's size.
    double OutlineTolerance() const;
    // The outline cut into convex counter-clockwise pieces that meet only along their edges
    // and together make up the outline: the hull alone when the outline is the hull.
    const std::vector<std::vector<ZEMRGePoint2d>>& ConvexPieces() const;
    // Convex counter-clockwise pieces that make up the outline with notches and holes up to
    // CoarseTolerance() filled: at most kMostCoarsePieces of them, few enough to pack. The
    // hull alone when the outline is the hull, or when more pieces would be needed.
    const std::vector<std::vector<ZEMRGePoint2d>>& CoarsePieces() const;
    // How far the coarse pieces may stand out of the projection.
    double CoarseTolerance() const;
    // The most coarse pieces a footprint has; an enumerator, so that no program using the DLL
    // needs it as exported data.
    enum : std::size_t { kMostCoarsePieces = 12 };
    // The area that the outlines of this footprint and the other share (0 when they lie
    // apart or only touch), as they stand.
    double OverlapArea(const ZEMRGeFootprint& other) const;
    // True when the outlines share an area beyond rounding: more than kOverlapShare of the
    // smaller outline's area. Outlines closer than their tolerances may count as overlapping.
    bool Overlaps(const ZEMRGeFootprint& other) const;
    // The share of the smaller outline's area that two outlines must share to overlap.
    static constexpr double kOverlapShare = 1e-9;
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

    // Carries the footprint (hull, outline, pieces and box) through the transformation of its
    // mesh (points as row vectors) when it keeps the view from above: x and y taken to x and y
    // by a turn and a move (within rounding), whatever it does along Z. Returns false,
    // changing nothing, for any other transformation: the footprint must then be found again
    // from the mesh.
    bool TransformBy(const ZEMRGeMatrix3d& matrix);

private:
    std::vector<ZEMRGePoint2d> m_hull;
    std::vector<std::vector<ZEMRGePoint2d>> m_outline;
    std::vector<std::vector<ZEMRGePoint2d>> m_pieces;
    std::vector<std::vector<ZEMRGePoint2d>> m_coarsePieces;
    double m_outlineTolerance = 0.0;
    double m_coarseTolerance = 0.0;
    bool m_outlineIsHull = true;
    std::array<ZEMRGePoint2d, 4> m_box{};
    double m_turn = 0.0;
};
