#include <health/MeshHealth.h>

#include "Direction.h"
#include "EdgeMatching.h"
#include "HealthCheck.h"
#include "ShellNesting.h"
#include "VertexWelding.h"
#include "Wording.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

namespace health {

namespace {

MeshHealth Check(const std::vector<Triangle>& facets, const HealthOptions& options) {
    const double distance = WeldDistance(facets, options);
    if (facets.empty()) {
        MeshHealth health;
        health.weldDistance = distance;
        return health;
    }
    std::vector<std::uint32_t> vertexOf;
    const Weld weld = WeldCorners(facets, distance, vertexOf);
    EdgeLinks links;
    const EdgeCounts edges = MatchEdges(facets, vertexOf, weld.vertices, links);
    MeshHealth health = CheckMatched(facets, vertexOf, edges, links);
    health.weldDistance = distance;
    health.weldedVertices = weld.storedCorners - weld.vertices;
    return health;
}

} // namespace

MeshHealth CheckMatched(const std::vector<Triangle>& facets,
                        const std::vector<std::uint32_t>& vertexOf, const EdgeCounts& edges,
                        const EdgeLinks& links) {
    MeshHealth health;
    if (facets.empty()) {
        return health;
    }
    health.shells = edges.shells;
    health.openEdges = edges.openEdges;
    health.nonmanifoldEdges = edges.nonmanifoldEdges;
    health.inconsistentEdges = edges.inconsistentEdges;

    // The volume as a sum of tetrahedra from a point on the mesh, which keeps the terms small.
    const ZEMRGePoint3d& apex = facets.front().vertex[0];
    double sixfoldVolume = 0;
    double twiceArea = 0;
    ShellSums shells(edges.shells);
    for (std::size_t f = 0; f < facets.size(); ++f) {
        const Triangle& t = facets[f];
        const Direction winding = Winding(t);
        sixfoldVolume += Dot(Between(apex, t.vertex[0]), winding);
        twiceArea += std::sqrt(Dot(winding, winding));
        shells.Add(links.shellOf[f], t, winding, links.flags[f]);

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

    const std::vector<std::uint32_t> depth = NestingDepths(facets, links.shellOf, shells.closed);
    for (std::size_t s = 0; s < edges.shells; ++s) {
        if (shells.closed[s] == 0) {
            continue;
        }
        ++health.closedShells;
        const bool isVoid = depth[s] % 2 == 1;
        const double volume = shells.sixfoldVolume[s];
        if (!EnclosesNoVolume(volume, shells.twiceArea[s]) && (volume < 0) != isVoid) {
            ++health.insideOutShells;
            health.reversedFacets += shells.facets[s];
        }
    }
    return health;
}

double WeldDistance(const std::vector<Triangle>& facets, const HealthOptions& options) {
    if (options.weldDistance) {
        const double given = *options.weldDistance;
        return given > 0 && std::isfinite(given) ? given : 0;
    }
    double low[3] = {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double high[3] = {-low[0], -low[1], -low[2]};
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& p : t.vertex) {
            const double c[3] = {p.x, p.y, p.z};
            for (int i = 0; i < 3; ++i) {
                if (std::isfinite(c[i])) {
                    low[i] = std::min(low[i], c[i]);
                    high[i] = std::max(high[i], c[i]);
                }
            }
        }
    }
    double squared = 0;
    for (int i = 0; i < 3; ++i) {
        if (high[i] >= low[i]) {
            squared += (high[i] - low[i]) * (high[i] - low[i]);
        }
    }
    const double diagonal = std::sqrt(squared);
    return std::isfinite(diagonal) ? kDefaultWeldFraction * diagonal : 0;
}

MeshHealth CheckMeshHealth(const std::vector<Triangle>& facets, const HealthOptions& options) {
    try {
        return Check(facets, options);
    } catch (const std::bad_alloc&) {
        MeshHealth failed;
        failed.error = "out of memory";
        return failed;
    } catch (const std::exception& error) {
        MeshHealth failed;
        failed.error = error.what();
        return failed;
    }
}

std::string DescribeLeaks(const MeshHealth& health) {
    std::string text;
    AppendCount(text, health.openEdges, "open edge");
    AppendCount(text, health.nonmanifoldEdges, "non-manifold edge");
    AppendCount(text, health.inconsistentEdges, "inconsistent edge");
    return text;
}

std::string DescribeInsideOut(const MeshHealth& health) {
    std::string text;
    if (health.insideOutShells == 0) {
        return text;
    }
    if (health.insideOutShells < health.closedShells) {
        text = std::to_string(health.insideOutShells) + " of " +
               std::to_string(health.closedShells) + " shells";
    } else if (health.closedShells > 1) {
        text = std::to_string(health.closedShells) + " shells";
    }
    AppendCount(text, health.reversedFacets, "facet");
    return text + " reversed";
}

} // namespace health
