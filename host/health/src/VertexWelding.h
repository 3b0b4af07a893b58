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

} // namespace health
