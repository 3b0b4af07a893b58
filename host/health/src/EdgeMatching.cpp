#include "EdgeMatching.h"

#include "Direction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <span>
#include <utility>

namespace health {

namespace {

// Passes over the edges that file them; each files the edges of a range of lower vertices.
constexpr std::uint32_t kFilingRounds = 3;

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

// A facet around a non-manifold edge: its direction seen along the edge, and whether its winding
// runs along the edge from the lower vertex to the upper one.
struct Wedge {
    double angle;
    bool runsUp;
    std::uint32_t facet;
};

const ZEMRGePoint3d& Corner(const std::vector<Triangle>& mesh, std::uint32_t corner) {
    return mesh[corner / 3].vertex[corner % 3];
}

// Joins the facets on one non-manifold edge that bound the same solid. Turning about the edge
// (right hand, thumb from the lower vertex to the upper one), a facet whose winding runs up the
// edge has its solid side behind it, one that runs down ahead of it; a solid lies between two
// facets next to each other that both face it. So two cubes that share only an edge stay two
// shells, whatever the order of their facets.
void JoinSolidWedges(const std::vector<Triangle>& mesh, const std::vector<std::uint32_t>& vertexOf,
                     std::uint32_t lower, const std::vector<EdgeEnd>& edges,
                     std::vector<Wedge>& wedges, Shells& shells) {
    const std::uint32_t reference = edges.front().edge;
    Direction along = Between(Corner(mesh, reference), Corner(mesh, EndCorner(reference)));
    if (vertexOf[reference] != lower) {
        along = {-along.x, -along.y, -along.z};
    }
    // Two directions across the edge, a quarter turn apart counter-clockwise seen along it.
    const double ax = std::abs(along.x), ay = std::abs(along.y), az = std::abs(along.z);
    const Direction axis = ax <= ay && ax <= az ? Direction{1, 0, 0}
                           : ay <= az           ? Direction{0, 1, 0}
                                                : Direction{0, 0, 1};
    const Direction across = Cross(along, axis);
    const Direction quarter = Cross(along, across);

    wedges.clear();
    for (const EdgeEnd& end : edges) {
        const std::uint32_t edge = end.edge;
        const std::uint32_t apex = EndCorner(EndCorner(edge));
        const Direction toApex = Between(Corner(mesh, edge), Corner(mesh, apex));
        const double angle = std::atan2(Dot(toApex, quarter), Dot(toApex, across));
        // A coordinate that is not a number must not break the order of the sort.
        wedges.push_back({std::isnan(angle) ? 0.0 : angle, vertexOf[edge] == lower, edge / 3});
    }
    std::sort(wedges.begin(), wedges.end(), [](const Wedge& l, const Wedge& r) {
        return l.angle != r.angle ? l.angle < r.angle : l.facet < r.facet;
    });
    for (std::size_t i = 0; i < wedges.size(); ++i) {
        const Wedge& next = wedges[(i + 1) % wedges.size()];
        if (!wedges[i].runsUp && next.runsUp) {
            shells.Join(wedges[i].facet, next.facet);
        }
    }
}

} // namespace

EdgeCounts MatchEdges(const std::vector<Triangle>& mesh, const std::vector<std::uint32_t>& vertexOf,
                      std::uint32_t vertexCount) {
    EdgeCounts counts;
    const auto edges = static_cast<std::uint32_t>(vertexOf.size());

    // Every edge is filed under its lower vertex: a counting sort, a range of lower vertices at a
    // time, so that the filed edges need a third of the room of all of them.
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
    std::uint32_t largest = 0;
    for (std::uint32_t lower = 0; lower < vertexCount; ++lower) {
        largest = std::max(largest, start[lower + 1]);
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    const std::uint32_t room = std::max(largest, start.back() / kFilingRounds + 1);
    std::vector<EdgeEnd> filed(room);

    Shells shells(edges / 3);
    // Scratch space, reused: it grows to the largest non-manifold edge.
    std::vector<EdgeEnd> fan;
    std::vector<Wedge> wedges;
    for (std::uint32_t first = 0; first < vertexCount;) {
        const std::uint32_t base = start[first];
        std::uint32_t last = first;
        while (last < vertexCount && start[last + 1] - base <= room) {
            ++last;
        }
        for (std::uint32_t edge = 0; edge < edges; ++edge) {
            const std::uint32_t a = vertexOf[edge];
            const std::uint32_t b = vertexOf[EndCorner(edge)];
            const std::uint32_t lower = std::min(a, b);
            if (a != b && lower - first < last - first) {
                filed[start[lower]++ - base] = {std::max(a, b), edge};
            }
        }
        // Filing moved each start to the next vertex's start; move them back.
        std::copy_backward(start.begin() + first, start.begin() + last - 1, start.begin() + last);
        start[first] = base;

        for (std::uint32_t lower = first; lower < last; ++lower) {
            const std::span<EdgeEnd> around(filed.data() + (start[lower] - base),
                                            start[lower + 1] - start[lower]);
            std::sort(around.begin(), around.end(),
                      [](const EdgeEnd& l, const EdgeEnd& r) { return l.upper < r.upper; });
            for (std::size_t one = 0; one < around.size();) {
                std::size_t end = one + 1;
                while (end < around.size() && around[end].upper == around[one].upper) {
                    ++end;
                }
                const std::size_t facets = end - one;
                if (facets == 1) {
                    ++counts.openEdges;
                } else if (facets == 2) {
                    const std::uint32_t edge = around[one].edge;
                    const std::uint32_t other = around[one + 1].edge;
                    shells.Join(edge / 3, other / 3);
                    // Neighbours that agree run along the shared edge in opposite directions.
                    if ((vertexOf[edge] == lower) == (vertexOf[other] == lower)) {
                        ++counts.inconsistentEdges;
                    }
                } else {
                    ++counts.nonmanifoldEdges;
                    fan.assign(around.begin() + static_cast<std::ptrdiff_t>(one),
                               around.begin() + static_cast<std::ptrdiff_t>(end));
                    JoinSolidWedges(mesh, vertexOf, lower, fan, wedges, shells);
                }
                one = end;
            }
        }
        first = last;
    }
    counts.shells = shells.Count();
    return counts;
}

} // namespace health
