#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <string>
#include <vector>

namespace health {

// What a model's facets say about whether it can be printed. Two corners are the same vertex
// when their coordinates are equal as an STL file stores them: as 32-bit floats, with -0 and +0
// equal. An edge joins two different vertices; a facet with two equal vertices also has a
// zero-length edge, which no other facet can share.
struct MeshHealth {
    // Connected parts: facets that share an edge belong to the same shell.
    std::size_t shells = 0;
    // Signed volume from the facets' winding: positive when they run counter-clockwise seen from
    // outside.
    double volume = 0;
    // Sum of the facets' areas.
    double area = 0;
    // Edges that belong to one facet only (zero-length edges included).
    std::size_t openEdges = 0;
    // Edges shared by more than two facets.
    std::size_t nonmanifoldEdges = 0;
    // Facets of zero area or with two equal vertices.
    std::size_t degenerateFacets = 0;
    // Edges whose two facets run along them the same way: flipped neighbours.
    std::size_t inconsistentEdges = 0;
    // Facets whose stored normal is zero or points away from the normal of their winding.
    std::size_t normalsDisagreeing = 0;

    // No open, non-manifold or inconsistent edge.
    bool IsWatertight() const {
        return openEdges == 0 && nonmanifoldEdges == 0 && inconsistentEdges == 0;
    }
};

// Checks the facets. Extra memory is about eight 32-bit integers per facet; nothing is
// allocated per facet.
MeshHealth CheckMeshHealth(const std::vector<Triangle>& facets);

// What makes the mesh not watertight, for a warning: "3 open edges, 1 inconsistent edge";
// empty when it is watertight.
std::string DescribeLeaks(const MeshHealth& health);

} // namespace health
