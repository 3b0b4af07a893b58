#include "EdgeMatching.h"

#include "Direction.h"
#include "Groups.h"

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
    std::uint32_t edge;
};

const ZEMRGePoint3d& Corner(const std::vector<Triangle>& mesh, std::uint32_t corner) {
    return mesh[corner / 3].vertex[corner % 3];
}

// Joins the facets on one non-manifold edge that bound the same solid. Turning about the edge
// (right hand, thumb from the lower vertex to the upper one), a facet whose winding runs up the
// edge has its solid side behind it, one that runs down ahead of it; a solid lies between two
// facets next to each other that both face it. So two cubes that share only an edge stay two
// shells, whatever the order of their facets. Returns how many facets found no such neighbour;
// the pairs become partners (when links has them) and the others are marked.
std::size_t JoinSolidWedges(const std::vector<Triangle>& mesh,
                            const std::vector<std::uint32_t>& vertexOf, std::uint32_t lower,
                            std::span<const EdgeEnd> edges, std::vector<Wedge>& wedges,
                            Groups& shells, EdgeLinks& links) {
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
        wedges.push_back({std::isnan(angle) ? 0.0 : angle, vertexOf[edge] == lower, edge});
    }
    std::sort(wedges.begin(), wedges.end(), [](const Wedge& l, const Wedge& r) {
        return l.angle != r.angle ? l.angle < r.angle : l.edge < r.edge;
    });
    // A facet that runs down pairs only with the next one, one that runs up only with the one
    // before: each facet has at most one partner.
    std::size_t paired = 0;
    for (std::size_t i = 0; i < wedges.size(); ++i) {
        const Wedge& next = wedges[(i + 1) % wedges.size()];
        if (!wedges[i].runsUp && next.runsUp) {
            shells.Join(wedges[i].edge / 3, next.edge / 3);
            paired += 2;
            if (links.withPartners) {
                links.partner[wedges[i].edge] = next.edge;
                links.partner[next.edge] = wedges[i].edge;
            }
        }
    }
    if (paired < wedges.size()) {
        for (std::size_t i = 0; i < wedges.size(); ++i) {
            const Wedge& next = wedges[(i + 1) % wedges.size()];
            const Wedge& before = wedges[(i + wedges.size() - 1) % wedges.size()];
            const bool hasPartner = wedges[i].runsUp ? !before.runsUp : next.runsUp;
            if (!hasPartner) {
                links.flags[wedges[i].edge / 3] |= kOnUnpairedEdge;
                if (links.withPartners) {
                    links.partner[wedges[i].edge] = kUnpaired;
                }
            }
        }
    }
    return wedges.size() - paired;
}

// Marks the facets among those of one edge that repeat the three vertices of an earlier one: on
// the same edge, with the same third vertex.
void MarkRepeatedFacets(const std::vector<std::uint32_t>& vertexOf, std::span<const EdgeEnd> group,
                        EdgeLinks& links) {
    for (std::size_t i = 0; i < group.size(); ++i) {
        const std::uint32_t a = group[i].edge;
        for (std::size_t j = i + 1; j < group.size(); ++j) {
            const std::uint32_t b = group[j].edge;
            if (a / 3 != b / 3 &&
                vertexOf[EndCorner(EndCorner(a))] == vertexOf[EndCorner(EndCorner(b))]) {
                links.flags[std::max(a, b) / 3] |= kRepeatsAFacet;
            }
        }
    }
}

} // namespace

EdgeCounts MatchEdges(const std::vector<Triangle>& mesh, const std::vector<std::uint32_t>& vertexOf,
                      std::uint32_t vertexCount, EdgeLinks& links) {
    EdgeCounts counts;
    const auto edges = static_cast<std::uint32_t>(vertexOf.size());
    std::vector<std::uint32_t>().swap(links.shellOf); // made again at the end
    links.flags.assign(edges / 3, 0);
    links.partner.clear();
    if (links.withPartners) {
        links.partner.assign(edges, kNoPartner);
    }
    links.openVertices.clear();
    if (links.withOpenVertices) {
        links.openVertices.assign(vertexCount, 0);
    }

    // Every edge is filed under its lower vertex: a counting sort, a range of lower vertices at a
    // time, so that the filed edges need a third of the room of all of them.
    std::vector<std::uint32_t> start(std::size_t{vertexCount} + 1, 0);
    for (std::uint32_t edge = 0; edge < edges; ++edge) {
        const std::uint32_t a = vertexOf[edge];
        const std::uint32_t b = vertexOf[EndCorner(edge)];
        if (a == b) {
            ++counts.openEdges; // zero length: no other facet can have it
            links.flags[edge / 3] |= kOnOpenEdge;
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

    // The facets' shells, numbered at the end in their own array.
    std::vector<std::uint32_t> shellOf(edges / 3);
    Groups shells(shellOf);
    // Scratch space, reused: it grows to the largest non-manifold edge.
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
                if (links.withPartners && facets > 1) {
                    MarkRepeatedFacets(vertexOf, around.subspan(one, facets), links);
                }
                if (facets == 1) {
                    ++counts.openEdges;
                    links.flags[around[one].edge / 3] |= kOnOpenEdge;
                    if (links.withOpenVertices) {
                        links.openVertices[lower] = 1;
                        links.openVertices[around[one].upper] = 1;
                    }
                } else if (facets == 2) {
                    const std::uint32_t edge = around[one].edge;
                    const std::uint32_t other = around[one + 1].edge;
                    shells.Join(edge / 3, other / 3);
                    // Neighbours that agree run along the shared edge in opposite directions.
                    const bool inconsistent =
                        (vertexOf[edge] == lower) == (vertexOf[other] == lower);
                    counts.inconsistentEdges += inconsistent ? 1 : 0;
                    if (inconsistent) {
                        links.flags[edge / 3] |= kOnInconsistentEdge;
                        links.flags[other / 3] |= kOnInconsistentEdge;
                    }
                    if (links.withPartners) {
                        links.partner[edge] = other;
                        links.partner[other] = edge;
                    }
                } else {
                    ++counts.nonmanifoldEdges;
                    counts.unpairedFacetEdges += JoinSolidWedges(
                        mesh, vertexOf, lower, around.subspan(one, facets), wedges, shells, links);
                }
                one = end;
            }
        }
        first = last;
    }
    counts.shells = shells.Number();
    links.shellOf = std::move(shellOf);
    return counts;
}

} // namespace health
