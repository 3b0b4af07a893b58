#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace health {

// The weld distance when none is given, as a fraction of the diagonal of the model's bounding
// box: a millionth, so that corners a file stores a rounding step apart (a sphere's seam at 0
// and 1e-16) are one vertex, and the corners of a model's smallest real features are not.
inline constexpr double kDefaultWeldFraction = 1e-6;

// How the check tells which corners are one vertex.
struct HealthOptions {
    // Corners no farther apart than this, in the model's units, are one vertex: transitively (a
    // chain of near corners is one vertex, whatever the order of the facets), but never two
    // corners of one facet. 0: only corners stored equal are one vertex. Unset: the default,
    // kDefaultWeldFraction of the bounding box's diagonal.
    std::optional<double> weldDistance;
};

// The weld distance the options give for these facets (the default resolved; never negative).
double WeldDistance(const std::vector<Triangle>& facets, const HealthOptions& options);

// What a model's facets say about whether it can be printed. Corners are first the same when
// their coordinates are equal as an STL file stores them (32-bit floats, -0 and +0 equal), then
// joined by the weld distance. An edge joins two different vertices; a facet with two equal
// vertices also has a zero-length edge, which no other facet can share.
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
    // The weld distance used.
    double weldDistance = 0;
    // Vertices joined to another by the weld distance: distinct stored corners less vertices.
    std::size_t weldedVertices = 0;
    // Shells without open or inconsistent edges, whose non-manifold edges pair every facet with
    // one that bounds the same solid.
    std::size_t closedShells = 0;
    // Closed shells facing the wrong way: inward while inside an even number of others (none,
    // most often), outward while inside an odd number (a void faces into the hollow).
    std::size_t insideOutShells = 0;
    // The facets of those shells: how many to reverse.
    std::size_t reversedFacets = 0;
    // Why the check could not be made (too many facets, out of memory); empty when it was.
    std::string error;

    // No open, non-manifold or inconsistent edge.
    bool IsWatertight() const {
        return openEdges == 0 && nonmanifoldEdges == 0 && inconsistentEdges == 0;
    }
    // Some closed shell faces the wrong way (all of them in a model that is wholly inside out).
    bool IsInsideOut() const { return insideOutShells > 0; }
};

// Checks the facets, joining corners as the options say. Extra memory is about eight 32-bit
// integers per facet; nothing is allocated per facet. Throws nothing: a check that cannot be
// made says why in error.
MeshHealth CheckMeshHealth(const std::vector<Triangle>& facets, const HealthOptions& options = {});

// What makes the mesh not watertight, for a warning: "3 open edges, 1 inconsistent edge";
// empty when it is watertight.
std::string DescribeLeaks(const MeshHealth& health);

// How the mesh is inside out, for a warning: "12 facets reversed" (the one closed shell), "3
// shells, 36 facets reversed" (all of them), "1 of 2 shells, 12 facets reversed"; empty when no
// closed shell faces the wrong way.
std::string DescribeInsideOut(const MeshHealth& health);

} // namespace health
