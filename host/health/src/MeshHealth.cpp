#include <health/MeshHealth.h>

#include "Direction.h"
#include "EdgeMatching.h"
#include "VertexWelding.h"

#include <cmath>

namespace health {

namespace {

bool IsZero(const Direction& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// "3 open edges" or "1 open edge".
void AppendCount(std::string& text, std::size_t count, const char* what) {
    if (count == 0) {
        return;
    }
    if (!text.empty()) {
        text += ", ";
    }
    text += std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

} // namespace

MeshHealth CheckMeshHealth(const std::vector<Triangle>& facets) {
    MeshHealth health;
    if (facets.empty()) {
        return health;
    }
    std::vector<std::uint32_t> vertexOf;
    const std::uint32_t vertices = WeldVertices(facets, vertexOf);

    // Volume as a sum of tetrahedra from a point on the mesh, which keeps the terms small.
    const ZEMRGePoint3d& apex = facets.front().vertex[0];
    double sixfoldVolume = 0;
    double twiceArea = 0;
    for (std::size_t f = 0; f < facets.size(); ++f) {
        const Triangle& t = facets[f];
        const Direction winding =
            Cross(Between(t.vertex[0], t.vertex[1]), Between(t.vertex[0], t.vertex[2]));
        sixfoldVolume += Dot(Between(apex, t.vertex[0]), winding);
        twiceArea += std::sqrt(Dot(winding, winding));

        const std::uint32_t* corner = &vertexOf[3 * f];
        const bool zeroArea = IsZero(winding);
        if (zeroArea || corner[0] == corner[1] || corner[1] == corner[2] ||
            corner[2] == corner[0]) {
            ++health.degenerateFacets;
        }
        const Direction stored{t.normal.x, t.normal.y, t.normal.z};
        if (IsZero(stored) || (!zeroArea && !(Dot(stored, winding) > 0))) {
            ++health.normalsDisagreeing;
        }
    }
    health.volume = sixfoldVolume / 6;
    health.area = twiceArea / 2;

    const EdgeCounts edges = MatchEdges(facets, vertexOf, vertices);
    health.shells = edges.shells;
    health.openEdges = edges.openEdges;
    health.nonmanifoldEdges = edges.nonmanifoldEdges;
    health.inconsistentEdges = edges.inconsistentEdges;
    return health;
}

std::string DescribeLeaks(const MeshHealth& health) {
    std::string text;
    AppendCount(text, health.openEdges, "open edge");
    AppendCount(text, health.nonmanifoldEdges, "non-manifold edge");
    AppendCount(text, health.inconsistentEdges, "inconsistent edge");
    return text;
}

} // namespace health
