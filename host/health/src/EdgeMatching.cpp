#include "EdgeMatching.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace health {

namespace {

// The corner an edge runs to: edge i of a facet runs from corner i to the next one.
std::uint32_t EndCorner(std::uint32_t edge) {
    return edge % 3 == 2 ? edge - 2 : edge + 1;
}

// Facets joined into shells; path halving keeps the trees flat.
class Shells {
public:
    explicit Shells(std::size_t facets)
        : m_parent(facets) {
        std::iota(m_parent.begin(), m_parent.end(), std::uint32_t{0});
    }

    std::uint32_t Root(std::uint32_t facet) {
        while (m_parent[facet] != facet) {
            m_parent[facet] = m_parent[m_parent[facet]];
            facet = m_parent[facet];
        }
        return facet;
    }

    void Join(std::uint32_t a, std::uint32_t b) {
        a = Root(a);
        b = Root(b);
        if (a != b) {
            m_parent[std::max(a, b)] = std::min(a, b);
        }
    }

    std::size_t Count() const {
        std::size_t roots = 0;
        for (std::uint32_t facet = 0; facet < m_parent.size(); ++facet) {
            roots += m_parent[facet] == facet ? 1 : 0;
        }
        return roots;
    }

private:
    std::vector<std::uint32_t> m_parent;
};

// An edge seen from its lower vertex: the other vertex, and the facet edge it came from.
struct EdgeEnd {
    std::uint32_t upper;
    std::uint32_t edge;
};

} // namespace

EdgeCounts MatchEdges(const std::vector<std::uint32_t>& vertexOf, std::uint32_t vertexCount) {
    EdgeCounts counts;
    const auto edges = static_cast<std::uint32_t>(vertexOf.size());

    // Every edge is filed under its lower vertex: a counting sort into one flat array.
    std::vector<std::uint32_t> start(std::size_t{vertexCount} + 1, 0);
    for (std::uint32_t edge = 0; edge < edges; ++edge) {
        const std::uint32_t a = vertexOf[edge];
        const std::uint32_t b = vertexOf[EndCorner(edge)];
        if (a == b) {
            ++counts.openEdges; // zero length: no other facet can have it
        } else {
            ++start[std::min(a, b) + 1];
        }
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<std::uint32_t> filed(start.back());
    for (std::uint32_t edge = 0; edge < edges; ++edge) {
        const std::uint32_t a = vertexOf[edge];
        const std::uint32_t b = vertexOf[EndCorner(edge)];
        if (a != b) {
            filed[start[std::min(a, b)]++] = edge;
        }
    }
    // Filing moved each start to the next vertex's start; move them back.
    std::copy_backward(start.begin(), start.end() - 1, start.end());
    start[0] = 0;

    Shells shells(edges / 3);
    std::vector<EdgeEnd> around; // the edges of one vertex; reused, it grows to the largest fan
    for (std::uint32_t lower = 0; lower < vertexCount; ++lower) {
        around.clear();
        for (std::uint32_t i = start[lower]; i < start[lower + 1]; ++i) {
            const std::uint32_t edge = filed[i];
            const std::uint32_t a = vertexOf[edge];
            around.push_back({a == lower ? vertexOf[EndCorner(edge)] : a, edge});
        }
        std::sort(around.begin(), around.end(),
                  [](const EdgeEnd& l, const EdgeEnd& r) { return l.upper < r.upper; });
        for (std::size_t first = 0; first < around.size();) {
            std::size_t last = first + 1;
            while (last < around.size() && around[last].upper == around[first].upper) {
                shells.Join(around[first].edge / 3, around[last].edge / 3);
                ++last;
            }
            const std::size_t facets = last - first;
            if (facets == 1) {
                ++counts.openEdges;
            } else if (facets > 2) {
                ++counts.nonmanifoldEdges;
            } else {
                // Neighbours that agree run along the shared edge in opposite directions.
                const bool firstRunsUp = vertexOf[around[first].edge] == lower;
                const bool secondRunsUp = vertexOf[around[first + 1].edge] == lower;
                if (firstRunsUp == secondRunsUp) {
                    ++counts.inconsistentEdges;
                }
            }
            first = last;
        }
    }
    counts.shells = shells.Count();
    return counts;
}

} // namespace health
