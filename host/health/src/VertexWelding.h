#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstdint>
#include <vector>

namespace health {

// Numbers the distinct vertices of the facets in order of first appearance and fills vertexOf
// with the number of every corner (three per facet, in facet order). Corners are equal when
// their coordinates are equal as 32-bit floats, -0 and +0 alike. Returns the number of
// vertices.
std::uint32_t WeldVertices(const std::vector<Triangle>& facets,
                           std::vector<std::uint32_t>& vertexOf);

// What a weld by distance found.
struct Weld {
    // The vertices, numbered in vertexOf from 0 in order of first appearance.
    std::uint32_t vertices = 0;
    // The distinct corners as stored (32-bit floats, -0 and +0 alike).
    std::uint32_t storedCorners = 0;
};

// Numbers the vertices of the facets' corners into vertexOf (three per facet, in facet order):
// corners stored equal, or no farther apart than distance, are one vertex, transitively: a
// chain of near corners is one vertex, whatever the order of the facets. With keepFacetsWhole,
// a chain that would join two corners of one facet (not stored equal) is tried again at a
// quarter of the distance, a few times, and is otherwise left apart (its corners stored equal
// still one vertex); without, it is joined and the facet loses its area. A distance of 0 is
// WeldVertices. Extra memory is about one 32-bit integer per facet beyond vertexOf.
Weld WeldCorners(const std::vector<Triangle>& facets, double distance,
                 std::vector<std::uint32_t>& vertexOf, bool keepFacetsWhole = true);

// Joins the vertices of vertexOf (numbered below vertexCount, as WeldVertices numbers them) that
// lie no farther apart than distance, transitively: a chain of near vertices becomes one vertex,
// whatever the order of the facets. With keepFacetsWhole, a chain that would join two vertices
// of one facet is tried again at a quarter of the distance, a few times, and is otherwise left
// apart; without, it is joined and the facet loses its area. With candidates not empty (one flag
// per vertex), only pairs with a flagged vertex are joined. Vertices are numbered again in order of
// first appearance; returns their number. Coordinates are not changed.
std::uint32_t JoinNearVertices(const std::vector<Triangle>& facets,
                               std::vector<std::uint32_t>& vertexOf, std::uint32_t vertexCount,
                               double distance, const std::vector<std::uint8_t>& candidates = {},
                               bool keepFacetsWhole = true);

} // namespace health
