#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace health {

// How the facets meet along their edges.
struct EdgeCounts {
    std::size_t shells = 0;
    std::size_t openEdges = 0;
    std::size_t nonmanifoldEdges = 0;
    std::size_t inconsistentEdges = 0;
};

// Matches the facets' edges by their two vertices. vertexOf holds the vertex number of every
// corner of the mesh, three per facet in winding order, each below vertexCount.
EdgeCounts MatchEdges(const std::vector<Triangle>& mesh, const std::vector<std::uint32_t>& vertexOf,
                      std::uint32_t vertexCount);

} // namespace health
