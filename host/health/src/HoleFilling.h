#pragma once

#include <geometry/ZEMRGePoint3d.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace health {

// A neighbour of a loop's vertex on the mesh around the hole.
struct LoopNeighbour {
    std::uint32_t vertex;
    ZEMRGePoint3d point;
    // The edge's weight in the surface's Laplacian: half the cotangents of the angles that face
    // it in its two facets, summed.
    double weight;
};

// One boundary loop to close, as the repair finds it on the mesh.
struct HoleLoop {
    // The loop's vertices in the order the new facets run along them: a new facet has the
    // directed edge points[k] -> points[k + 1] (the last point runs to the first).
    std::vector<ZEMRGePoint3d> points;
    // The vertex number of each point on the mesh: a vertex met twice, or two joined already,
    // get no new edge between them.
    std::vector<std::uint32_t> vertices;
    // For edge k, the far corner of the mesh's facet on its other side.
    std::vector<ZEMRGePoint3d> beyond;
    // For point k, its neighbours on the mesh other than the points before and after it, from
    // neighbourStart[k] to neighbourStart[k + 1].
    std::vector<LoopNeighbour> neighbours;
    std::vector<std::size_t> neighbourStart;
    // Vertex numbers of the loop's points joined by edges the neighbours do not show (of facets
    // made for other holes): no new edge between them either.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> joined;
};

// The facets that close a loop, and the vertices they add.
struct HoleFill {
    // Whether the loop could be closed; nothing else is set when not.
    bool closed = false;
    // The new vertices: number points.size() + i in facets.
    std::vector<ZEMRGePoint3d> added;
    // The new facets, by the loop's point numbers and the new vertices' numbers after them.
    std::vector<std::array<std::uint32_t, 3>> facets;
};

// Closes the loop with facets that follow the surface around it: a triangulation of least
// dihedral angle with the facets beside it (then of least area), found in cubic time for loops of
// up to kCubicLoopEdges edges, and for longer ones after cutting them in parts of about that
// size (where every triangulation would make an edge the mesh has already, a fan about a new
// point in the middle); then refined until its facets are as large as those around the hole,
// and faired so that its new vertices continue the surface (least thin-plate energy).
HoleFill FillHole(const HoleLoop& loop);

// Half the cotangent of the angle at the corner at between a and b, kept within bounds: an
// edge's share of its weight in the Laplacian of a surface.
double HalfCotangent(const ZEMRGePoint3d& at, const ZEMRGePoint3d& a, const ZEMRGePoint3d& b);

// Loops of up to this many edges are triangulated as a whole.
inline constexpr std::size_t kCubicLoopEdges = 300;

} // namespace health
