#pragma once

#include "Direction.h"
#include "EdgeMatching.h"

#include <health/MeshHealth.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace health {

// What the facets of every shell add up to, added facet by facet: the volume as a sum of
// tetrahedra from a point on the shell, which keeps the terms small.
class ShellSums {
public:
    explicit ShellSums(std::size_t shells)
        : sixfoldVolume(shells, 0)
        , twiceArea(shells, 0)
        , facets(shells, 0)
        , closed(shells, 1)
        , m_apex(shells, nullptr) {}

    // Adds a facet of the shell, given its winding and its FacetFlag bits.
    void Add(std::uint32_t shell, const Triangle& t, const Direction& winding, std::uint8_t flags) {
        if (m_apex[shell] == nullptr) {
            m_apex[shell] = &t.vertex[0];
        }
        sixfoldVolume[shell] += Dot(Between(*m_apex[shell], t.vertex[0]), winding);
        twiceArea[shell] += std::sqrt(Dot(winding, winding));
        ++facets[shell];
        if ((flags & (kOnOpenEdge | kOnInconsistentEdge | kOnUnpairedEdge)) != 0) {
            closed[shell] = 0;
        }
    }

    std::vector<double> sixfoldVolume;
    std::vector<double> twiceArea;
    std::vector<std::size_t> facets;
    // 1 for a shell without open, inconsistent or unpaired edges.
    std::vector<std::uint8_t> closed;

private:
    std::vector<const ZEMRGePoint3d*> m_apex;
};

// The health of facets whose corners are numbered already and whose edges are matched (with
// links): what CheckMeshHealth reports but the weld's own figures.
MeshHealth CheckMatched(const std::vector<Triangle>& facets,
                        const std::vector<std::uint32_t>& vertexOf, const EdgeCounts& edges,
                        const EdgeLinks& links);

} // namespace health
