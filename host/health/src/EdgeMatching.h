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
    // Facets on non-manifold edges that bound no solid with any other facet there.
    std::size_t unpairedFacetEdges = 0;
};

// What a facet's edges met, in EdgeLinks::flags.
enum FacetFlag : std::uint8_t {
    kOnOpenEdge = 1,         // an edge of no other facet, or of zero length
    kOnInconsistentEdge = 2, // an edge its neighbour runs along the same way
    kOnUnpairedEdge = 4,     // an edge of more than two facets, none bounding a solid with it
    kRepeatsAFacet = 8,      // the three vertices of a facet that comes earlier
};

// The other side of a facet edge in EdgeLinks::partner: none at all, or none of the facets of a
// non-manifold edge.
inline constexpr std::uint32_t kNoPartner = 0xFFFFFFFFu;
inline constexpr std::uint32_t kUnpaired = 0xFFFFFFFEu;

// What the matching found per facet, for the shells' checks and the repair.
struct EdgeLinks {
    // Asked for: the partner of every facet edge, and the facets that repeat another.
    bool withPartners = false;
    // Asked for: the vertices on open edges.
    bool withOpenVertices = false;
    // The shell of every facet, numbered from 0 in order of the shells' first facets.
    std::vector<std::uint32_t> shellOf;
    // FacetFlag bits of every facet.
    std::vector<std::uint8_t> flags;
    // With withPartners: for facet edge 3 f + i (from corner i to the next), the facet edge that
    // runs between the same two vertices on the other side, kNoPartner or kUnpaired. Around a
    // non-manifold edge, the facets that bound the same solid are partners.
    std::vector<std::uint32_t> partner;
    // With withOpenVertices: 1 for every vertex at an end of an open edge (of non-zero length).
    std::vector<std::uint8_t> openVertices;
};

// The corner an edge runs to: edge i of a facet runs from corner i to the next one.
inline std::uint32_t EndCorner(std::uint32_t edge) {
    return edge % 3 == 2 ? edge - 2 : edge + 1;
}

// Matches the facets' edges by their two vertices. vertexOf holds the vertex number of every
// corner of the mesh, three per facet in winding order, each below vertexCount. Also fills the
// links, with what they ask for.
EdgeCounts MatchEdges(const std::vector<Triangle>& mesh, const std::vector<std::uint32_t>& vertexOf,
                      std::uint32_t vertexCount, EdgeLinks& links);

} // namespace health
