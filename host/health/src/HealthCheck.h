#pragma once

#include "EdgeMatching.h"

#include <health/MeshHealth.h>

#include <cstdint>
#include <vector>

namespace health {

// The health of facets whose corners are numbered already and whose edges are matched (with
// links): what CheckMeshHealth reports but the weld's own figures.
MeshHealth CheckMatched(const std::vector<Triangle>& facets,
                        const std::vector<std::uint32_t>& vertexOf, const EdgeCounts& edges,
                        const EdgeLinks& links);

} // namespace health
