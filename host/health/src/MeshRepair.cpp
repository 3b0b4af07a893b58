#include <health/MeshRepair.h>

#include "Direction.h"
#include "EdgeMatching.h"
#include "HealthCheck.h"
#include "HoleFilling.h"
#include "ShellNesting.h"
#include "VertexWelding.h"
#include "Wording.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace health {

namespace {

// Each widening step joins corners this many times farther apart than the one before.
constexpr double kWidenStep = 4;
// Walking around one vertex from one open edge to the next passes at most this many facets.
constexpr std::size_t kLongestFan = 100000;
// A facet without area closed a gap along the facet beyond it when the other corners of its
// hole lie within this part of that facet's edge from it (or within the weld distance).
constexpr double kSliverRatio = 1e-6;
// A facet lower than this part of its longest edge is a sliver: its edges do not bound the
// widening of the weld.
constexpr double kSliverHeight = 1e-3;
// Corners the weld moved by up to some distance have that much noise: a facet no higher than
// this many times it is degenerate.
constexpr double kNoiseHeights = 2;

// What happened to a facet, in the repair's state per facet.
enum FacetState : std::uint8_t {
    kReversed = 1, // faces the other way than in the file
    kMoved = 2,    // a corner moved, or the facet is new
    kAdded = 4,    // made by the repair
};

double SignedVolume(const std::vector<Triangle>& facets) {
    if (facets.empty()) {
        return 0;
    }
    const ZEMRGePoint3d& apex = facets.front().vertex[0];
    double sixfold = 0;
    for (const Triangle& t : facets) {
        sixfold += Dot(Between(apex, t.vertex[0]), Winding(t));
    }
    return sixfold / 6;
}

std::uint32_t PreviousEdge(std::uint32_t edge) {
    return edge % 3 == 0 ? edge + 2 : edge - 1;
}

bool Before(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b) {
    if (a.x != b.x) {
        return a.x < b.x;
    }
    if (a.y != b.y) {
        return a.y < b.y;
    }
    return a.z < b.z;
}

void Reverse(Triangle& t) {
    std::swap(t.vertex[1], t.vertex[2]);
}

// The repair of one model: the facets, the vertex of every corner, and each facet's state.
class Repair {
public:
    Repair(std::vector<Triangle>& facets, const RepairOptions& options, RepairReport& report)
        : m_facets(facets)
        , m_options(options)
        , m_report(report) {}

    void Run() {
        m_report.facetsBefore = m_facets.size();
        m_report.volumeBefore = SignedVolume(m_facets);
        m_report.weldDistance = WeldDistance(m_facets, HealthOptions{m_options.weldDistance});
        if (!m_facets.empty()) {
            m_state.assign(m_facets.size(), 0);
            Weld();
            RemoveDegenerateAndRepeated();
            RemoveSmallShells();
            Orient();
            FillHoles();
            OrientByNesting();
            SetNormals();
            Count();
            // Whole shells turned keep the edges' matches.
            m_report.after = CheckMatched(m_facets, m_vertexOf, m_matched, m_links);
        } else {
            m_report.after = CheckMeshHealth(m_facets, HealthOptions{0.0});
        }
        m_report.facetsAfter = m_facets.size();
        m_report.shellsAfter = m_report.after.shells;
        m_report.volumeAfter = m_report.after.volume;
    }

private:
    EdgeCounts Match(bool withPartners, bool withOpenVertices = false) {
        m_links.withPartners = withPartners;
        m_links.withOpenVertices = withOpenVertices;
        return MatchEdges(m_facets, m_vertexOf, m_vertices, m_links);
    }

    // Step 1: corners within the weld distance become one vertex; while open edges remain, the
    // distance widens for the corners on them.
    void Weld() {
        // Facets that the weld leaves without area are removed in the next step.
        const health::Weld weld = WeldCorners(m_facets, m_report.weldDistance, m_vertexOf, false);
        const std::uint32_t stored = weld.storedCorners;
        m_vertices = weld.vertices;
        EdgeCounts counts = Match(false, true);
        m_report.shellsBefore = counts.shells;
        double distance = m_report.weldDistance;
        const double widest =
            counts.openEdges > 0 && distance > 0 ? kWidestWeldFraction * ShortestEdge(distance) : 0;
        while (counts.openEdges > 0 && distance < widest) {
            distance = std::min(distance * kWidenStep, widest);
            // Only the flags of the vertices are needed while the weld widens.
            std::vector<std::uint8_t> open = std::move(m_links.openVertices);
            m_links = EdgeLinks();
            const std::uint32_t joined =
                JoinNearVertices(m_facets, m_vertexOf, m_vertices, distance, open, false);
            m_links.openVertices = std::move(open);
            if (joined != m_vertices) {
                m_report.widestWeld = distance;
                m_vertices = joined;
                counts = Match(false, true);
            }
        }
        m_links.openVertices = std::vector<std::uint8_t>();
        Match(true);
        m_report.verticesWelded = stored - m_vertices;
        if (m_report.verticesWelded > 0) {
            MoveCornersOntoVertices();
        }
    }

    // The shortest edge longer than the distance, of the facets that are not slivers (a sliver
    // is lower than kSliverHeight of its longest edge: a degenerate facet, its corners moved
    // apart); 0 when there is none.
    double ShortestEdge(double distance) const {
        double shortest = std::numeric_limits<double>::infinity();
        for (std::size_t f = 0; f < m_facets.size(); ++f) {
            const Triangle& t = m_facets[f];
            double lengths[3];
            for (int i = 0; i < 3; ++i) {
                const Direction d = Between(t.vertex[i], t.vertex[(i + 1) % 3]);
                lengths[i] = std::sqrt(Dot(d, d));
            }
            const double longest = std::max({lengths[0], lengths[1], lengths[2]});
            const Direction w = Winding(t);
            if (!(std::sqrt(Dot(w, w)) >= kSliverHeight * longest * longest)) {
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                if (lengths[i] > distance &&
                    m_vertexOf[3 * f + i] != m_vertexOf[3 * f + (i + 1) % 3]) {
                    shortest = std::min(shortest, lengths[i]);
                }
            }
        }
        return std::isfinite(shortest) ? shortest : 0;
    }

    ZEMRGePoint3d& Corner(std::uint32_t corner) { return m_facets[corner / 3].vertex[corner % 3]; }
    const ZEMRGePoint3d& Corner(std::uint32_t corner) const {
        return m_facets[corner / 3].vertex[corner % 3];
    }

    // Gives every corner of a vertex the same coordinates: the least of its corners', so that
    // the result does not follow the order of the facets.
    void MoveCornersOntoVertices() {
        std::vector<std::uint32_t> chosen(m_vertices, std::numeric_limits<std::uint32_t>::max());
        for (std::uint32_t corner = 0; corner < m_vertexOf.size(); ++corner) {
            std::uint32_t& c = chosen[m_vertexOf[corner]];
            if (c == std::numeric_limits<std::uint32_t>::max() ||
                Before(Corner(corner), Corner(c))) {
                c = corner;
            }
        }
        double farthest = 0;
        for (std::uint32_t corner = 0; corner < m_vertexOf.size(); ++corner) {
            const ZEMRGePoint3d& to = Corner(chosen[m_vertexOf[corner]]);
            ZEMRGePoint3d& p = Corner(corner);
            if (p.x != to.x || p.y != to.y || p.z != to.z) {
                const Direction moved = Between(p, to);
                farthest = std::max(farthest, Dot(moved, moved));
                p = to;
                m_state[corner / 3] |= kMoved;
            }
        }
        m_noise = std::sqrt(farthest);
    }

    // Keeps the facets for which keep(f) holds, in order, with their corners and states.
    template <typename Keep>
    std::size_t Compact(Keep keep) {
        std::size_t kept = 0;
        for (std::size_t f = 0; f < m_facets.size(); ++f) {
            if (!keep(f)) {
                continue;
            }
            if (kept != f) {
                m_facets[kept] = m_facets[f];
                m_state[kept] = m_state[f];
                for (int i = 0; i < 3; ++i) {
                    m_vertexOf[3 * kept + i] = m_vertexOf[3 * f + i];
                }
            }
            ++kept;
        }
        const std::size_t removed = m_facets.size() - kept;
        m_facets.resize(kept);
        m_state.resize(kept);
        m_vertexOf.resize(3 * kept);
        return removed;
    }

    // Whether the facet has no area, or is no higher than the weld distance or the noise of
    // the corners the weld moved.
    bool IsFlat(const Triangle& t) const {
        const Direction w = Winding(t);
        if (IsZero(w)) {
            return true;
        }
        double longest = 0;
        for (int i = 0; i < 3; ++i) {
            const Direction d = Between(t.vertex[i], t.vertex[(i + 1) % 3]);
            longest = std::max(longest, Dot(d, d));
        }
        const double lowest = std::max(m_report.weldDistance, kNoiseHeights * m_noise);
        return std::sqrt(Dot(w, w)) <= lowest * std::sqrt(longest);
    }

    // Step 2.
    void RemoveDegenerateAndRepeated() {
        std::vector<std::uint8_t> drop(m_facets.size(), 0);
        for (std::size_t f = 0; f < m_facets.size(); ++f) {
            const std::uint32_t* v = &m_vertexOf[3 * f];
            if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0] || IsFlat(m_facets[f])) {
                drop[f] = 1;
                ++m_report.degenerateFacetsRemoved;
            } else if ((m_links.flags[f] & kRepeatsAFacet) != 0) {
                drop[f] = 1;
                ++m_report.duplicateFacetsRemoved;
            }
        }
        if (Compact([&](std::size_t f) { return drop[f] == 0; }) > 0) {
            Match(true);
        }
    }

    // Step 2, when asked: shells of fewer facets than the option, the largest one kept.
    void RemoveSmallShells() {
        if (m_options.smallShellFacets == 0 || m_facets.empty()) {
            return;
        }
        std::vector<std::size_t> size;
        for (const std::uint32_t s : m_links.shellOf) {
            if (s >= size.size()) {
                size.resize(s + 1, 0);
            }
            ++size[s];
        }
        const auto largest =
            static_cast<std::uint32_t>(std::max_element(size.begin(), size.end()) - size.begin());
        std::vector<std::uint8_t> drop(size.size(), 0);
        for (std::uint32_t s = 0; s < size.size(); ++s) {
            if (s != largest && size[s] < m_options.smallShellFacets) {
                drop[s] = 1;
                ++m_report.smallShellsRemoved;
                m_report.smallShellFacetsRemoved += size[s];
            }
        }
        const std::vector<std::uint32_t> shellOf = m_links.shellOf;
        if (Compact([&](std::size_t f) { return drop[shellOf[f]] == 0; }) > 0) {
            Match(true);
        }
    }

    // Step 3: each shell's facets turned to agree with their neighbours, the larger part of the
    // shell keeping its way.
    void Orient() {
        const std::size_t facets = m_facets.size();
        std::vector<std::uint8_t> flip(facets, 0), seen(facets, 0);
        std::vector<std::uint32_t> part;
        for (std::uint32_t start = 0; start < facets; ++start) {
            if (seen[start] != 0) {
                continue;
            }
            part.assign(1, start);
            seen[start] = 1;
            std::size_t flipped = 0;
            for (std::size_t i = 0; i < part.size(); ++i) {
                const std::uint32_t f = part[i];
                for (std::uint32_t edge = 3 * f; edge < 3 * f + 3; ++edge) {
                    const std::uint32_t other = m_links.partner[edge];
                    if (other >= kUnpaired) {
                        continue;
                    }
                    const std::uint32_t g = other / 3;
                    // As stored, neighbours agree when one's edge starts where the other's ends.
                    const bool agree = m_vertexOf[edge] == m_vertexOf[EndCorner(other)];
                    const std::uint8_t want = flip[f] ^ (agree ? 0 : 1);
                    if (seen[g] == 0) {
                        seen[g] = 1;
                        flip[g] = want;
                        flipped += want;
                        part.push_back(g);
                    } else if (flip[g] != want && edge < other) {
                        ++m_report.unorientableEdges;
                    }
                }
            }
            if (2 * flipped > part.size()) {
                for (const std::uint32_t f : part) {
                    flip[f] ^= 1;
                }
            }
        }
        ReverseFacets(flip);
    }

    // Reverses the flagged facets, their corners' vertices and their edges' partners with them:
    // edge 0 of a reversed facet is its old edge 2 run backwards, and the other way round.
    void ReverseFacets(const std::vector<std::uint8_t>& flip) {
        bool any = false;
        for (std::size_t f = 0; f < flip.size(); ++f) {
            if (flip[f] == 0) {
                continue;
            }
            any = true;
            Reverse(m_facets[f]);
            std::swap(m_vertexOf[3 * f + 1], m_vertexOf[3 * f + 2]);
            m_state[f] ^= kReversed;
            if (!m_links.partner.empty()) {
                std::swap(m_links.partner[3 * f], m_links.partner[3 * f + 2]);
            }
        }
        if (!any || m_links.partner.empty()) {
            return;
        }
        for (std::uint32_t& other : m_links.partner) {
            if (other < kUnpaired && flip[other / 3] != 0 && other % 3 != 1) {
                other = other % 3 == 0 ? other + 2 : other - 2;
            }
        }
    }

    // A boundary loop found on the mesh: the open edges it runs along.
    struct FoundLoop {
        HoleLoop hole;
        std::vector<std::uint32_t> edges; // the open facet edge under each loop edge
    };

    // Walks the boundary from an open edge: the next one starts where this one ends, seen from
    // the hole, found by turning about that vertex through the facets from this edge's facet.
    bool TraceLoop(std::uint32_t first, std::vector<std::uint8_t>& traced, FoundLoop& loop) const {
        HoleLoop& hole = loop.hole;
        std::vector<std::vector<LoopNeighbour>> around;
        std::uint32_t edge = first;
        hole.points.push_back(Corner(EndCorner(edge)));
        hole.vertices.push_back(m_vertexOf[EndCorner(edge)]);
        bool closed = false;
        while (!closed) {
            if (traced[edge] != 0) {
                return false;
            }
            traced[edge] = 1;
            loop.edges.push_back(edge);
            hole.beyond.push_back(Corner(EndCorner(EndCorner(edge))));
            const std::uint32_t at = m_vertexOf[edge];
            std::vector<LoopNeighbour> neighbours;
            std::uint32_t turn = PreviousEdge(edge);
            for (std::size_t steps = 0;; ++steps) {
                const std::uint32_t other = m_links.partner[turn];
                if (other == kNoPartner) {
                    break;
                }
                if (other == kUnpaired || steps > kLongestFan || m_vertexOf[other] != at) {
                    return false;
                }
                neighbours.push_back({m_vertexOf[turn], Corner(turn), 0});
                turn = PreviousEdge(other);
            }
            // Around the vertex in order: the loop's point before, the neighbours, the next.
            for (std::size_t k = 0; k < neighbours.size(); ++k) {
                const ZEMRGePoint3d& before =
                    k == 0 ? Corner(EndCorner(edge)) : neighbours[k - 1].point;
                const ZEMRGePoint3d& after =
                    k + 1 == neighbours.size() ? Corner(turn) : neighbours[k + 1].point;
                const ZEMRGePoint3d& centre = Corner(edge);
                neighbours[k].weight = HalfCotangent(before, centre, neighbours[k].point) +
                                       HalfCotangent(after, centre, neighbours[k].point);
            }
            around.push_back(std::move(neighbours));
            // The walk ends on the open edge into this vertex: the loop's next edge.
            closed = turn == first;
            if (!closed) {
                hole.points.push_back(Corner(edge));
                hole.vertices.push_back(at);
            }
            edge = turn;
        }
        // Walk j turned about the start of edge j, which is point j + 1.
        const std::size_t n = hole.points.size();
        hole.neighbourStart.assign(1, 0);
        for (std::size_t k = 0; k < n; ++k) {
            const std::vector<LoopNeighbour>& list = around[(k + n - 1) % n];
            hole.neighbours.insert(hole.neighbours.end(), list.begin(), list.end());
            hole.neighbourStart.push_back(hole.neighbours.size());
        }
        return n >= 3;
    }

    // The loop cut where it meets a vertex again (two holes touching there) into loops that do
    // not; a vertex met twice gets the neighbours of both meetings.
    static std::vector<FoundLoop> SimpleLoops(const FoundLoop& loop) {
        const HoleLoop& hole = loop.hole;
        const std::size_t n = hole.points.size();
        std::vector<std::vector<std::size_t>> parts;
        std::vector<std::size_t> stack;
        std::unordered_map<std::uint32_t, std::size_t> place;
        std::unordered_map<std::uint32_t, std::vector<std::size_t>> meetings;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t v = hole.vertices[i];
            meetings[v].push_back(i);
            const auto found = place.find(v);
            if (found != place.end()) {
                const std::size_t from = found->second;
                parts.emplace_back(stack.begin() + static_cast<std::ptrdiff_t>(from), stack.end());
                for (std::size_t j = from; j < stack.size(); ++j) {
                    place.erase(hole.vertices[stack[j]]);
                }
                stack.resize(from);
            }
            place[v] = stack.size();
            stack.push_back(i);
        }
        if (parts.empty()) {
            return {loop};
        }
        parts.push_back(std::move(stack));
        std::vector<FoundLoop> loops;
        for (const std::vector<std::size_t>& part : parts) {
            FoundLoop simple;
            HoleLoop& h = simple.hole;
            h.neighbourStart.assign(1, 0);
            for (const std::size_t i : part) {
                h.points.push_back(hole.points[i]);
                h.vertices.push_back(hole.vertices[i]);
                h.beyond.push_back(hole.beyond[i]);
                simple.edges.push_back(loop.edges[i]);
                for (const std::size_t meeting : meetings[hole.vertices[i]]) {
                    h.neighbours.insert(
                        h.neighbours.end(),
                        hole.neighbours.begin() +
                            static_cast<std::ptrdiff_t>(hole.neighbourStart[meeting]),
                        hole.neighbours.begin() +
                            static_cast<std::ptrdiff_t>(hole.neighbourStart[meeting + 1]));
                }
                h.neighbourStart.push_back(h.neighbours.size());
            }
            loops.push_back(std::move(simple));
        }
        return loops;
    }

    // A loop whose points all lie along its longest edge is the gap a facet without area left:
    // the facet beyond that edge is split at the other points instead.
    bool SplitAlongSliver(const FoundLoop& loop, std::vector<std::uint8_t>& split,
                          std::vector<Triangle>& added, std::vector<std::uint32_t>& addedVertices) {
        const HoleLoop& hole = loop.hole;
        const std::size_t n = hole.points.size();
        if (n < 3) {
            return false;
        }
        std::size_t longest = 0;
        double length = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const Direction d = Between(hole.points[k], hole.points[(k + 1) % n]);
            if (Dot(d, d) > length) {
                length = Dot(d, d);
                longest = k;
            }
        }
        length = std::sqrt(length);
        const ZEMRGePoint3d& from = hole.points[longest];
        const Direction along = Between(from, hole.points[(longest + 1) % n]);
        for (const ZEMRGePoint3d& p : hole.points) {
            const Direction off = Cross(along, Between(from, p));
            if (std::sqrt(Dot(off, off)) >
                std::max(kSliverRatio * length, m_report.weldDistance) * length) {
                return false;
            }
        }
        const std::uint32_t edge = loop.edges[longest];
        const std::uint32_t facet = edge / 3;
        if (split[facet] != 0) {
            return false;
        }
        for (std::uint32_t e = 3 * facet; e < 3 * facet + 3; ++e) {
            if (e != edge && m_links.partner[e] == kNoPartner) {
                return false; // on another hole too
            }
        }
        split[facet] = 1;
        // The facet runs end -> start along the edge, then to its far corner; the loop's other
        // points run from the edge's end around to its start.
        const std::uint32_t farCorner = EndCorner(EndCorner(edge));
        const ZEMRGePoint3d far = Corner(farCorner);
        const std::uint32_t farVertex = m_vertexOf[farCorner];
        for (std::size_t j = 1; j < n; ++j) {
            const std::size_t a = (longest + j) % n, b = (longest + j + 1) % n;
            Triangle t = m_facets[facet];
            t.vertex[0] = hole.points[a];
            t.vertex[1] = hole.points[b];
            t.vertex[2] = far;
            const std::uint32_t vertices[3] = {hole.vertices[a], hole.vertices[b], farVertex};
            if (j == 1) {
                m_facets[facet] = t;
                std::copy(vertices, vertices + 3, m_vertexOf.begin() + 3 * facet);
                m_state[facet] |= kMoved;
            } else {
                added.push_back(t);
                addedVertices.insert(addedVertices.end(), vertices, vertices + 3);
            }
        }
        ++m_report.facetsSplit;
        m_report.facetsAdded += n - 2;
        ++m_report.holesFilled;
        return true;
    }

    // The edges at the vertices of the holes, by vertex: those of the mesh and those of the
    // facets made for holes so far, so that no fill makes one of them again.
    using KnownEdges = std::unordered_map<std::uint32_t, std::vector<std::uint32_t>>;

    // The mesh's edges at every vertex on an open edge: the whole ring, which a loop that
    // meets the vertex more than once sees only in parts.
    KnownEdges EdgesAtHoles() const {
        std::vector<std::uint8_t> onHole(m_vertices, 0);
        for (std::uint32_t edge = 0; edge < m_vertexOf.size(); ++edge) {
            if (m_links.partner[edge] == kNoPartner) {
                onHole[m_vertexOf[edge]] = 1;
            }
        }
        KnownEdges known;
        for (std::uint32_t corner = 0; corner < m_vertexOf.size(); ++corner) {
            const std::uint32_t v = m_vertexOf[corner];
            if (onHole[v] != 0) {
                std::vector<std::uint32_t>& ring = known[v];
                ring.push_back(m_vertexOf[EndCorner(corner)]);
                ring.push_back(m_vertexOf[EndCorner(EndCorner(corner))]);
            }
        }
        return known;
    }

    // Closes one loop with new facets, or keeps it for a split when it cannot be.
    void Close(FoundLoop& loop, std::vector<Triangle>& added,
               std::vector<std::uint32_t>& addedVertices, std::vector<FoundLoop>& unfilled,
               KnownEdges& known) {
        const std::unordered_set<std::uint32_t> onLoop(loop.hole.vertices.begin(),
                                                       loop.hole.vertices.end());
        for (const std::uint32_t v : loop.hole.vertices) {
            const auto found = known.find(v);
            if (found == known.end()) {
                continue;
            }
            for (const std::uint32_t w : found->second) {
                if (onLoop.contains(w)) {
                    loop.hole.joined.emplace_back(v, w);
                }
            }
        }
        const HoleFill fill = loop.hole.points.size() >= 3 ? FillHole(loop.hole) : HoleFill{};
        if (!fill.closed) {
            unfilled.push_back(std::move(loop));
            return;
        }
        const std::size_t n = loop.hole.points.size();
        const auto firstNew = static_cast<std::uint32_t>(m_vertices);
        m_vertices += static_cast<std::uint32_t>(fill.added.size());
        const auto pointOf = [&](std::uint32_t i) -> const ZEMRGePoint3d& {
            return i < n ? loop.hole.points[i] : fill.added[i - n];
        };
        for (const auto& f : fill.facets) {
            Triangle t;
            std::uint32_t vertices[3];
            for (int i = 0; i < 3; ++i) {
                t.vertex[i] = pointOf(f[i]);
                vertices[i] = f[i] < n ? loop.hole.vertices[f[i]]
                                       : firstNew + (f[i] - static_cast<std::uint32_t>(n));
                addedVertices.push_back(vertices[i]);
            }
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t a = vertices[i], b = vertices[(i + 1) % 3];
                if (a < firstNew && b < firstNew) { // only the loop's points meet other loops
                    known[a].push_back(b);
                    known[b].push_back(a);
                }
            }
            added.push_back(t);
        }
        ++m_report.holesFilled;
        m_report.facetsAdded += fill.facets.size();
    }

    // Step 4: every boundary loop closed.
    void FillHoles() {
        std::vector<Triangle> added;
        std::vector<std::uint32_t> addedVertices;
        FindFills(added, addedVertices);
        if (added.empty()) {
            return;
        }
        // The arrays grow once each, the partners gone first.
        m_links.partner = std::vector<std::uint32_t>();
        m_facets.reserve(m_facets.size() + added.size());
        m_facets.insert(m_facets.end(), added.begin(), added.end());
        m_state.resize(m_facets.size(), kAdded | kMoved);
        m_vertexOf.reserve(m_vertexOf.size() + addedVertices.size());
        m_vertexOf.insert(m_vertexOf.end(), addedVertices.begin(), addedVertices.end());
    }

    // The facets that close the loops, and their vertices.
    void FindFills(std::vector<Triangle>& added, std::vector<std::uint32_t>& addedVertices) {
        std::vector<std::uint8_t> traced(m_vertexOf.size(), 0);
        std::vector<std::uint8_t> split(m_facets.size(), 0);
        std::vector<FoundLoop> unfilled;
        KnownEdges known = EdgesAtHoles();
        for (std::uint32_t edge = 0; edge < m_vertexOf.size(); ++edge) {
            if (m_links.partner[edge] != kNoPartner || traced[edge] != 0) {
                continue;
            }
            FoundLoop found;
            if (!TraceLoop(edge, traced, found)) {
                ++m_report.holesLeftOpen;
                continue;
            }
            for (FoundLoop& loop : SimpleLoops(found)) {
                Close(loop, added, addedVertices, unfilled, known);
            }
        }
        // Splits change facets in place: only once every loop is traced.
        for (const FoundLoop& loop : unfilled) {
            if (!SplitAlongSliver(loop, split, added, addedVertices)) {
                ++m_report.holesLeftOpen;
            }
        }
    }

    // Step 5: closed shells face out, or in where they lie inside an odd number of others.
    void OrientByNesting() {
        m_matched = Match(false);
        const EdgeCounts& counts = m_matched;
        m_report.unpairedFacetEdges = counts.unpairedFacetEdges;
        ShellSums shells(counts.shells);
        for (std::size_t f = 0; f < m_facets.size(); ++f) {
            shells.Add(m_links.shellOf[f], m_facets[f], Winding(m_facets[f]), m_links.flags[f]);
        }
        const std::vector<double>& volume = shells.sixfoldVolume;
        std::vector<std::uint8_t>& closed = shells.closed;
        // A closed shell without volume (a sheet closed on itself) has no side to face.
        for (std::size_t s = 0; s < counts.shells; ++s) {
            if (closed[s] != 0 && EnclosesNoVolume(volume[s], shells.twiceArea[s])) {
                closed[s] = 0;
                ++m_report.flatShells;
            }
        }
        const std::vector<std::uint32_t> depth = NestingDepths(m_facets, m_links.shellOf, closed);
        std::vector<std::uint8_t> flip(m_facets.size(), 0);
        bool any = false;
        for (std::size_t f = 0; f < m_facets.size(); ++f) {
            const std::uint32_t s = m_links.shellOf[f];
            if (closed[s] != 0 && volume[s] != 0 && (volume[s] < 0) != (depth[s] % 2 == 1)) {
                flip[f] = 1;
                any = true;
            }
        }
        if (any) {
            ReverseFacets(flip);
        }
    }

    // Step 6: the normals of changed facets, and of those whose stored one disagrees, from the
    // winding.
    void SetNormals() {
        for (std::size_t f = 0; f < m_facets.size(); ++f) {
            Triangle& t = m_facets[f];
            const Direction winding = Winding(t);
            const Direction stored{t.normal.x, t.normal.y, t.normal.z};
            const bool disagrees = IsZero(stored) || !(Dot(stored, winding) > 0);
            if (disagrees && (m_state[f] & kAdded) == 0) {
                ++m_report.normalsFixed;
            }
            if (disagrees || m_state[f] != 0) {
                const double length = std::sqrt(Dot(winding, winding));
                t.normal = length > 0 ? ZEMRGeVector3d(winding.x / length, winding.y / length,
                                                       winding.z / length)
                                      : ZEMRGeVector3d(0, 0, 0);
            }
        }
    }

    void Count() {
        for (const std::uint8_t state : m_state) {
            if ((state & kAdded) == 0 && (state & kReversed) != 0) {
                ++m_report.facetsReversed;
            }
        }
    }

    std::vector<Triangle>& m_facets;
    const RepairOptions& m_options;
    RepairReport& m_report;
    std::vector<std::uint32_t> m_vertexOf;
    std::uint32_t m_vertices = 0;
    double m_noise = 0;     // the farthest the weld moved a corner
    EdgeCounts m_matched{}; // the last match, of the repaired facets
    std::vector<std::uint8_t> m_state;
    EdgeLinks m_links;
};

} // namespace

bool RepairReport::Changed() const {
    return verticesWelded > 0 || degenerateFacetsRemoved > 0 || duplicateFacetsRemoved > 0 ||
           smallShellFacetsRemoved > 0 || facetsReversed > 0 || facetsAdded > 0 ||
           facetsSplit > 0 || normalsFixed > 0;
}

bool RepairReport::Complete() const {
    return error.empty() && after.error.empty() && after.IsWatertight() && !after.IsInsideOut() &&
           after.degenerateFacets == 0 && after.closedShells == after.shells && flatShells == 0;
}

RepairReport RepairMesh(std::vector<Triangle>& facets, const RepairOptions& options) {
    RepairReport report;
    try {
        Repair(facets, options, report).Run();
    } catch (const std::bad_alloc&) {
        report.error = "out of memory";
    } catch (const std::exception& error) {
        report.error = error.what();
    }
    if (!report.error.empty()) {
        report.after = CheckMeshHealth(facets, HealthOptions{0.0});
        report.facetsAfter = facets.size();
        report.volumeAfter = report.after.volume;
        report.shellsAfter = report.after.shells;
    }
    return report;
}

std::vector<RepairFigure> RepairFigures(const RepairReport& r) {
    const auto n = [](std::size_t value) { return static_cast<double>(value); };
    return {
        {"facets_before", "facets before", n(r.facetsBefore), true},
        {"facets_after", "facets after", n(r.facetsAfter), true},
        {"weld_distance", "weld distance", r.weldDistance, false},
        {"widest_weld", "widest weld", r.widestWeld, false},
        {"vertices_welded", "vertices welded", n(r.verticesWelded), true},
        {"degenerate_facets_removed", "degenerate facets removed", n(r.degenerateFacetsRemoved),
         true},
        {"duplicate_facets_removed", "duplicate facets removed", n(r.duplicateFacetsRemoved), true},
        {"small_shells_removed", "small shells removed", n(r.smallShellsRemoved), true},
        {"small_shell_facets_removed", "small shell facets removed", n(r.smallShellFacetsRemoved),
         true},
        {"facets_reversed", "facets reversed", n(r.facetsReversed), true},
        {"unpaired_facet_edges", "unpaired facet edges", n(r.unpairedFacetEdges), true},
        {"unorientable_edges", "unorientable edges", n(r.unorientableEdges), true},
        {"holes_filled", "holes filled", n(r.holesFilled), true},
        {"facets_added", "facets added", n(r.facetsAdded), true},
        {"holes_left_open", "holes left open", n(r.holesLeftOpen), true},
        {"facets_split", "facets split", n(r.facetsSplit), true},
        {"normals_fixed", "normals fixed", n(r.normalsFixed), true},
        {"shells_without_volume", "shells without volume", n(r.flatShells), true},
        {"shells_before", "shells before", n(r.shellsBefore), true},
        {"shells_after", "shells after", n(r.shellsAfter), true},
        {"volume_before", "volume before", r.volumeBefore, false},
        {"volume_after", "volume after", r.volumeAfter, false},
    };
}

std::string SummarizeRepair(const RepairReport& r) {
    std::string text;
    if (r.verticesWelded > 0) {
        Append(text, "welded " + Counted(r.verticesWelded, "vertex"));
    }
    const std::size_t removed =
        r.degenerateFacetsRemoved + r.duplicateFacetsRemoved + r.smallShellFacetsRemoved;
    if (removed > 0) {
        std::string why;
        if (r.degenerateFacetsRemoved > 0) {
            Append(why, std::to_string(r.degenerateFacetsRemoved) + " degenerate");
        }
        if (r.duplicateFacetsRemoved > 0) {
            Append(why, std::to_string(r.duplicateFacetsRemoved) + " duplicate");
        }
        if (r.smallShellFacetsRemoved > 0) {
            Append(why, std::to_string(r.smallShellFacetsRemoved) + " in " +
                            Counted(r.smallShellsRemoved, "small shell"));
        }
        Append(text, "removed " + Counted(removed, "facet") + " (" + why + ")");
    }
    if (r.facetsReversed > 0) {
        Append(text, "reversed " + Counted(r.facetsReversed, "facet"));
    }
    if (r.holesFilled > 0) {
        Append(text, "filled " + Counted(r.holesFilled, "hole") + " with " +
                         Counted(r.facetsAdded, "facet"));
    }
    if (r.normalsFixed > 0) {
        Append(text, "fixed " + Counted(r.normalsFixed, "normal"));
    }
    return text.empty() ? "nothing to repair" : text;
}

std::string DescribeUnrepaired(const RepairReport& r) {
    std::string text;
    if (!r.error.empty()) {
        Append(text, r.error);
    }
    if (r.holesLeftOpen > 0) {
        Append(text, Counted(r.holesLeftOpen, "hole") + " left open");
    }
    AppendCount(text, r.unpairedFacetEdges, "unpaired facet edge");
    AppendCount(text, r.unorientableEdges, "unorientable edge");
    if (r.flatShells > 0) {
        Append(text, Counted(r.flatShells, "shell") + " without volume");
    }
    const std::string leaks = DescribeLeaks(r.after);
    if (!leaks.empty()) {
        Append(text, leaks);
    }
    const std::string insideOut = DescribeInsideOut(r.after);
    if (!insideOut.empty()) {
        Append(text, "inside out: " + insideOut);
    }
    AppendCount(text, r.after.degenerateFacets, "degenerate facet");
    return text;
}

} // namespace health
