#include "HoleFilling.h"

#include "Direction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace health {

namespace {

using Index = std::uint32_t;
using Facet = std::array<Index, 3>;

// Bends (one less the cosine between two facets' normals) closer than this are equal, and the
// smaller area decides: a flat hole's triangulations bend alike.
constexpr double kBendTie = 1e-9;
// A facet whose height is below this part of its longest edge has no area to speak of.
constexpr double kFlatRatio = 1e-9;
// A long loop is cut by the shortest chord found from this many of its points, each offering
// its shortest few.
constexpr std::size_t kChordStarts = 256;
constexpr std::size_t kChordsPerStart = 8;
// Refinement splits a facet whose centre lies this many times farther from each corner than
// the edges around those corners are long (the square root of 2: Liepa's density).
constexpr double kDensity = std::numbers::sqrt2;
constexpr std::size_t kMostAddedVertices = 20000;
constexpr int kRefineRounds = 60;
constexpr int kRelaxPasses = 100;
// Fairing stops after this many steps of conjugate gradients, or when the residual has fallen
// by this factor.
constexpr std::size_t kMostFairingSteps = 1000;
constexpr double kFairingTolerance = 1e-10;
// Fairing moves the new points along the patch's normals, taken again this many times.
constexpr int kFairingPasses = 3;
// Cotangent weights are kept within these, so that an obtuse or a flat facet neither pushes nor
// pins its edge's ends.
constexpr double kLeastCotangent = 0.05;
constexpr double kMostCotangent = 20;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

Direction Normal(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b, const ZEMRGePoint3d& c) {
    return Cross(Between(a, b), Between(a, c));
}

double Length(const Direction& d) {
    return std::sqrt(Dot(d, d));
}

double Distance(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b) {
    return Length(Between(a, b));
}

} // namespace

double HalfCotangent(const ZEMRGePoint3d& at, const ZEMRGePoint3d& a, const ZEMRGePoint3d& b) {
    const Direction u = Between(at, a), v = Between(at, b);
    const double sine = Length(Cross(u, v));
    const double cotangent = sine > 0 ? Dot(u, v) / sine : kMostCotangent;
    return 0.5 * std::clamp(cotangent, kLeastCotangent, kMostCotangent);
}

namespace {

bool IsFlat(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b, const ZEMRGePoint3d& c) {
    const double longest = std::max({Distance(a, b), Distance(b, c), Distance(c, a)});
    return !(Length(Normal(a, b, c)) > kFlatRatio * longest * longest);
}

// One less the cosine of the angle between two normals: 0 flat on, 2 folded back.
double Bend(const Direction& n1, const Direction& n2) {
    const double lengths = Length(n1) * Length(n2);
    return lengths > 0 ? 1 - Dot(n1, n2) / lengths : 2;
}

// The worst bend along a triangulation's edges, then its area.
struct Weight {
    double bend = kInfinity;
    double area = kInfinity;
};

bool Better(const Weight& a, const Weight& b) {
    if (a.bend < b.bend - kBendTie) {
        return true;
    }
    if (a.bend > b.bend + kBendTie) {
        return false;
    }
    return a.area < b.area;
}

std::uint64_t EdgeKey(Index a, Index b) {
    return (std::uint64_t{a} << 32) | b;
}

// The hole's facets as they are made: the loop's points first, then the new ones.
class Patch {
public:
    explicit Patch(const HoleLoop& loop)
        : m_loop(loop)
        , m_points(loop.points)
        , m_loopSize(loop.points.size()) {
        std::unordered_map<std::uint32_t, Index> loopIndex;
        for (Index k = 0; k < m_loopSize; ++k) {
            loopIndex.emplace(loop.vertices[k], k);
        }
        m_spacing.resize(m_loopSize);
        for (Index k = 0; k < m_loopSize; ++k) {
            const Index before = k == 0 ? static_cast<Index>(m_loopSize - 1) : k - 1;
            const Index after = k + 1 == m_loopSize ? 0 : k + 1;
            double sum =
                Distance(m_points[k], m_points[before]) + Distance(m_points[k], m_points[after]);
            std::size_t edges = 2;
            for (std::size_t i = loop.neighbourStart[k]; i < loop.neighbourStart[k + 1]; ++i) {
                const LoopNeighbour& n = loop.neighbours[i];
                sum += Distance(m_points[k], n.point);
                ++edges;
                if (loopIndex.contains(n.vertex)) {
                    m_joined.insert(VertexPair(loop.vertices[k], n.vertex));
                }
            }
            m_spacing[k] = sum / static_cast<double>(edges);
        }
        for (const auto& [a, b] : loop.joined) {
            m_joined.insert(VertexPair(a, b));
        }
    }

    // Whether a new edge may join the two points: not one vertex, not an edge of the mesh
    // already.
    bool MayJoin(Index a, Index b) const {
        if (a >= m_loopSize || b >= m_loopSize) {
            return a != b;
        }
        const std::uint32_t va = m_loop.vertices[a], vb = m_loop.vertices[b];
        return va != vb && !m_joined.contains(VertexPair(va, vb));
    }

    const std::vector<ZEMRGePoint3d>& Points() const { return m_points; }

    // Closes the loop by a fan about a new point at the centre of the loop's points; false
    // (and nothing made) when a facet of it would have no area.
    bool Star() {
        ZEMRGePoint3d centre(0, 0, 0);
        double spacing = 0;
        for (Index k = 0; k < m_loopSize; ++k) {
            centre = ZEMRGePoint3d(centre.x + m_points[k].x, centre.y + m_points[k].y,
                                   centre.z + m_points[k].z);
            spacing += m_spacing[k];
        }
        const auto count = static_cast<double>(m_loopSize);
        centre = ZEMRGePoint3d(centre.x / count, centre.y / count, centre.z / count);
        for (Index k = 0; k < m_loopSize; ++k) {
            if (IsFlat(m_points[k], m_points[(k + 1) % m_loopSize], centre)) {
                return false;
            }
        }
        const auto middle = static_cast<Index>(m_points.size());
        m_points.push_back(centre);
        m_spacing.push_back(spacing / count);
        m_facets.clear();
        for (Index k = 0; k < m_loopSize; ++k) {
            m_facets.push_back({k, static_cast<Index>((k + 1) % m_loopSize), middle});
        }
        return true;
    }
    std::vector<Facet>& Facets() { return m_facets; }
    std::size_t LoopSize() const { return m_loopSize; }

    // The normal of the mesh's facet beyond loop edge k.
    Direction BeyondNormal(std::size_t k) const {
        const std::size_t next = k + 1 == m_loopSize ? 0 : k + 1;
        return Normal(m_points[next], m_points[k], m_loop.beyond[k]);
    }

    void IndexEdges() {
        m_facetOf.clear();
        for (Index t = 0; t < m_facets.size(); ++t) {
            for (int i = 0; i < 3; ++i) {
                m_facetOf[EdgeKey(m_facets[t][i], m_facets[t][(i + 1) % 3])] = t;
            }
        }
    }

    // Splits facets larger than the spacing around them at their centres and relaxes the
    // edges, until none is.
    void Refine() {
        IndexEdges();
        for (int round = 0; round < kRefineRounds; ++round) {
            std::size_t splits = 0;
            const std::size_t facets = m_facets.size();
            for (Index t = 0; t < facets; ++t) {
                if (m_points.size() - m_loopSize >= kMostAddedVertices) {
                    break;
                }
                const Facet f = m_facets[t];
                const ZEMRGePoint3d centre(
                    (m_points[f[0]].x + m_points[f[1]].x + m_points[f[2]].x) / 3,
                    (m_points[f[0]].y + m_points[f[1]].y + m_points[f[2]].y) / 3,
                    (m_points[f[0]].z + m_points[f[1]].z + m_points[f[2]].z) / 3);
                const double spacing = (m_spacing[f[0]] + m_spacing[f[1]] + m_spacing[f[2]]) / 3;
                bool large = true;
                for (const Index corner : f) {
                    const double reach = kDensity * Distance(centre, m_points[corner]);
                    large = large && reach > spacing && reach > m_spacing[corner];
                }
                if (large) {
                    Split(t, centre, spacing);
                    for (int i = 0; i < 3; ++i) {
                        Relax(f[i], f[(i + 1) % 3]);
                    }
                    ++splits;
                }
            }
            if (splits == 0) {
                break;
            }
            RelaxAll();
        }
    }

    // Moves the new points to least thin-plate energy of the surface (cotangent weights), each
    // along the normal of the refined patch at it, so that the patch bulges as the surface
    // around it does and keeps its facets' layout across (no facet folds over): the loop's
    // points and their neighbours around the hole stay.
    void Fair() {
        if (m_points.size() == m_loopSize) {
            return;
        }
        std::unordered_map<std::uint64_t, double> weight;
        const auto add = [&](Index a, Index b, double w) {
            weight[EdgeKey(std::min(a, b), std::max(a, b))] += w;
        };
        for (const Facet& f : m_facets) {
            for (int i = 0; i < 3; ++i) {
                const Index a = f[i], b = f[(i + 1) % 3], c = f[(i + 2) % 3];
                add(a, b, HalfCotangent(m_points[c], m_points[a], m_points[b]));
            }
        }
        for (Index k = 0; k < m_loopSize; ++k) {
            const Index next = k + 1 == m_loopSize ? 0 : k + 1;
            add(k, next, HalfCotangent(m_loop.beyond[k], m_points[next], m_points[k]));
        }
        std::vector<std::vector<Link>> around(m_points.size());
        std::vector<double> degree(m_points.size(), 0);
        for (const auto& [key, w] : weight) {
            const auto a = static_cast<Index>(key >> 32), b = static_cast<Index>(key);
            around[a].push_back({b, w});
            around[b].push_back({a, w});
            degree[a] += w;
            degree[b] += w;
        }
        for (Index v = 0; v < m_loopSize; ++v) {
            for (std::size_t i = m_loop.neighbourStart[v]; i < m_loop.neighbourStart[v + 1]; ++i) {
                degree[v] += m_loop.neighbours[i].weight;
            }
        }
        // Each pass moves along the normals of the surface the one before left.
        for (int pass = 0; pass < kFairingPasses; ++pass) {
            FairAlongNormals(around, degree);
        }
    }

private:
    // An edge of the patch seen from one end, with its weight in the Laplacian.
    struct Link {
        Index to;
        double weight;
    };

    static std::uint64_t VertexPair(std::uint32_t a, std::uint32_t b) {
        return EdgeKey(std::min(a, b), std::max(a, b));
    }

    static double& Coordinate(ZEMRGePoint3d& p, int axis) {
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    }
    static double Coordinate(const ZEMRGePoint3d& p, int axis) {
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    }

    void Split(Index t, const ZEMRGePoint3d& centre, double spacing) {
        const Facet f = m_facets[t];
        const auto x = static_cast<Index>(m_points.size());
        m_points.push_back(centre);
        m_spacing.push_back(spacing);
        const auto t2 = static_cast<Index>(m_facets.size());
        const Index t3 = t2 + 1;
        m_facets[t] = {f[0], f[1], x};
        m_facets.push_back({f[1], f[2], x});
        m_facets.push_back({f[2], f[0], x});
        for (const Index s : {t, t2, t3}) {
            for (int i = 0; i < 3; ++i) {
                m_facetOf[EdgeKey(m_facets[s][i], m_facets[s][(i + 1) % 3])] = s;
            }
        }
    }

    static Index Third(const Facet& f, Index a, Index b) {
        for (const Index v : f) {
            if (v != a && v != b) {
                return v;
            }
        }
        return f[0];
    }

    double AngleAt(Index at, Index a, Index b) const {
        const Direction u = Between(m_points[at], m_points[a]);
        const Direction v = Between(m_points[at], m_points[b]);
        return std::atan2(Length(Cross(u, v)), Dot(u, v));
    }

    // Swaps the edge a-b of two facets of the patch for the other diagonal of their quad where
    // that makes the pair Delaunay, keeps them facing the same way and joins no joined points.
    bool Relax(Index a, Index b) {
        const auto one = m_facetOf.find(EdgeKey(a, b));
        const auto two = m_facetOf.find(EdgeKey(b, a));
        if (one == m_facetOf.end() || two == m_facetOf.end()) {
            return false; // the loop's own edge
        }
        const Index t1 = one->second, t2 = two->second;
        const Index c = Third(m_facets[t1], a, b);
        const Index d = Third(m_facets[t2], a, b);
        if (c == d || AngleAt(c, a, b) + AngleAt(d, a, b) <= std::numbers::pi + 1e-12) {
            return false;
        }
        if (!MayJoin(c, d) || m_facetOf.contains(EdgeKey(c, d)) ||
            m_facetOf.contains(EdgeKey(d, c))) {
            return false;
        }
        const Direction n1 = Normal(m_points[a], m_points[b], m_points[c]);
        const Direction n2 = Normal(m_points[b], m_points[a], m_points[d]);
        const Direction before{n1.x + n2.x, n1.y + n2.y, n1.z + n2.z};
        const Facet f1{c, a, d}, f2{d, b, c};
        for (const Facet& f : {f1, f2}) {
            const ZEMRGePoint3d &p = m_points[f[0]], &q = m_points[f[1]], &r = m_points[f[2]];
            if (IsFlat(p, q, r) || !(Dot(Normal(p, q, r), before) > 0)) {
                return false;
            }
        }
        m_facetOf.erase(EdgeKey(a, b));
        m_facetOf.erase(EdgeKey(b, a));
        m_facets[t1] = f1;
        m_facets[t2] = f2;
        m_facetOf[EdgeKey(c, a)] = t1;
        m_facetOf[EdgeKey(a, d)] = t1;
        m_facetOf[EdgeKey(d, c)] = t1;
        m_facetOf[EdgeKey(d, b)] = t2;
        m_facetOf[EdgeKey(b, c)] = t2;
        m_facetOf[EdgeKey(c, d)] = t2;
        return true;
    }

    void RelaxAll() {
        for (int pass = 0; pass < kRelaxPasses; ++pass) {
            std::size_t swaps = 0;
            for (Index t = 0; t < m_facets.size(); ++t) {
                for (int i = 0; i < 3; ++i) {
                    const Index a = m_facets[t][i], b = m_facets[t][(i + 1) % 3];
                    if (a < b && Relax(a, b)) {
                        ++swaps;
                        break; // the facet changed
                    }
                }
            }
            if (swaps == 0) {
                break;
            }
        }
    }

    // The Laplacian of one coordinate at every point of the patch, the unknown points' values
    // taken from x (the others as zero) and, with fixed, the loop's and its neighbours'.
    void Laplacian(int axis, const std::vector<std::vector<Link>>& around,
                   const std::vector<double>& degree, const std::vector<double>& x, bool fixed,
                   std::vector<double>& out) const {
        for (std::size_t v = 0; v < m_points.size(); ++v) {
            double sum = 0;
            for (const Link& link : around[v]) {
                if (link.to >= m_loopSize) {
                    sum += fixed ? 0 : link.weight * x[link.to - m_loopSize];
                } else if (fixed) {
                    sum += link.weight * Coordinate(m_points[link.to], axis);
                }
            }
            if (v >= m_loopSize) {
                sum -= fixed ? 0 : degree[v] * x[v - m_loopSize];
            } else if (fixed) {
                for (std::size_t i = m_loop.neighbourStart[v]; i < m_loop.neighbourStart[v + 1];
                     ++i) {
                    const LoopNeighbour& n = m_loop.neighbours[i];
                    sum += n.weight * Coordinate(n.point, axis);
                }
                sum -= degree[v] * Coordinate(m_points[v], axis);
            }
            out[v] = sum;
        }
    }

    // The Laplacian taken again, at the unknown points only.
    void Again(const std::vector<std::vector<Link>>& around, const std::vector<double>& degree,
               const std::vector<double>& y, std::vector<double>& out) const {
        for (std::size_t j = m_loopSize; j < m_points.size(); ++j) {
            double sum = -degree[j] * y[j];
            for (const Link& link : around[j]) {
                sum += link.weight * y[link.to];
            }
            out[j - m_loopSize] = sum;
        }
    }

    // The unit normals of the refined patch at the new points (zero where the facets around
    // cancel out).
    std::vector<Direction> NewPointNormals() const {
        std::vector<Direction> normals(m_points.size() - m_loopSize, Direction{0, 0, 0});
        for (const Facet& f : m_facets) {
            const Direction n = Normal(m_points[f[0]], m_points[f[1]], m_points[f[2]]);
            for (const Index v : f) {
                if (v >= m_loopSize) {
                    Direction& sum = normals[v - m_loopSize];
                    sum = {sum.x + n.x, sum.y + n.y, sum.z + n.z};
                }
            }
        }
        for (Direction& n : normals) {
            const double length = Length(n);
            n = length > 0 ? Direction{n.x / length, n.y / length, n.z / length}
                           : Direction{0, 0, 0};
        }
        return normals;
    }

    // Solves for the offsets t of the new points along their normals n that make the
    // thin-plate energy least: the gradient n . M (x0 + n t), M the Laplacian taken twice,
    // vanishes. Conjugate gradients on the offsets.
    void FairAlongNormals(const std::vector<std::vector<Link>>& around,
                          const std::vector<double>& degree) {
        const std::size_t n = m_points.size() - m_loopSize;
        const std::vector<Direction> normal = NewPointNormals();
        std::vector<double> y(m_points.size()), fixedPart(m_points.size()), in(n), out(n);
        const auto component = [](const Direction& d, int axis) {
            return axis == 0 ? d.x : axis == 1 ? d.y : d.z;
        };
        // M applied to the field n t, seen along each point's normal.
        const auto apply = [&](const std::vector<double>& t, std::vector<double>& result) {
            std::fill(result.begin(), result.end(), 0.0);
            for (int axis = 0; axis < 3; ++axis) {
                for (std::size_t j = 0; j < n; ++j) {
                    in[j] = component(normal[j], axis) * t[j];
                }
                Laplacian(axis, around, degree, in, false, y);
                Again(around, degree, y, out);
                for (std::size_t j = 0; j < n; ++j) {
                    result[j] += component(normal[j], axis) * out[j];
                }
            }
        };
        // The right side: minus the gradient where the points are now.
        std::vector<double> b(n, 0.0);
        for (int axis = 0; axis < 3; ++axis) {
            for (std::size_t j = 0; j < n; ++j) {
                in[j] = Coordinate(m_points[m_loopSize + j], axis);
            }
            Laplacian(axis, around, degree, in, true, fixedPart);
            Laplacian(axis, around, degree, in, false, y);
            for (std::size_t v = 0; v < y.size(); ++v) {
                y[v] += fixedPart[v];
            }
            Again(around, degree, y, out);
            for (std::size_t j = 0; j < n; ++j) {
                b[j] -= component(normal[j], axis) * out[j];
            }
        }
        const auto dot = [](const std::vector<double>& u, const std::vector<double>& v) {
            double sum = 0;
            for (std::size_t i = 0; i < u.size(); ++i) {
                sum += u[i] * v[i];
            }
            return sum;
        };
        std::vector<double> t(n, 0.0), r = b, p = b, q(n);
        double rr = dot(r, r);
        const double goal = kFairingTolerance * kFairingTolerance * rr;
        for (std::size_t step = 0; step < kMostFairingSteps && rr > goal; ++step) {
            apply(p, q);
            const double pq = dot(p, q);
            if (!(pq > 0)) {
                break;
            }
            const double alpha = rr / pq;
            for (std::size_t j = 0; j < n; ++j) {
                t[j] += alpha * p[j];
                r[j] -= alpha * q[j];
            }
            const double next = dot(r, r);
            const double beta = next / rr;
            rr = next;
            for (std::size_t j = 0; j < n; ++j) {
                p[j] = r[j] + beta * p[j];
            }
        }
        for (std::size_t j = 0; j < n; ++j) {
            if (std::isfinite(t[j])) {
                ZEMRGePoint3d& point = m_points[m_loopSize + j];
                point = ZEMRGePoint3d(point.x + t[j] * normal[j].x, point.y + t[j] * normal[j].y,
                                      point.z + t[j] * normal[j].z);
            }
        }
    }

    const HoleLoop& m_loop;
    std::vector<ZEMRGePoint3d> m_points;
    std::size_t m_loopSize;
    std::vector<double> m_spacing;
    std::unordered_set<std::uint64_t> m_joined; // vertex pairs joined on the mesh
    std::vector<Facet> m_facets;
    std::unordered_map<std::uint64_t, Index> m_facetOf; // by directed edge
};

// Triangulates a loop of the patch's points (edge j runs from ids[j] to the next): the least
// bending one, then the least area, where a bend is taken against the mesh's facet beyond an
// edge (free edges, chords of a longer loop, have none) and between the new facets.
class LoopTriangulation {
public:
    LoopTriangulation(const Patch& patch, const std::vector<Index>& ids,
                      const std::vector<Direction>& beyond, const std::vector<std::uint8_t>& free)
        : m_patch(patch)
        , m_ids(ids)
        , m_beyond(beyond)
        , m_free(free)
        , m_size(ids.size())
        , m_weight(m_size * m_size)
        , m_middle(m_size * m_size, 0) {}

    bool Run(std::vector<Facet>& out) {
        const std::size_t n = m_size;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            m_weight[At(i, i + 1)] = {0, 0};
        }
        for (std::size_t length = 2; length < n; ++length) {
            for (std::size_t i = 0; i + length < n; ++i) {
                Solve(i, i + length);
            }
        }
        if (!std::isfinite(m_weight[At(0, n - 1)].bend)) {
            return false;
        }
        std::vector<std::pair<std::size_t, std::size_t>> pending{{0, n - 1}};
        while (!pending.empty()) {
            const auto [i, k] = pending.back();
            pending.pop_back();
            const std::size_t m = m_middle[At(i, k)];
            out.push_back({m_ids[i], m_ids[m], m_ids[k]});
            if (m - i >= 2) {
                pending.emplace_back(i, m);
            }
            if (k - m >= 2) {
                pending.emplace_back(m, k);
            }
        }
        return true;
    }

private:
    std::size_t At(std::size_t i, std::size_t k) const { return i * m_size + k; }

    const ZEMRGePoint3d& Point(std::size_t i) const { return m_patch.Points()[m_ids[i]]; }

    // The normal across the side i-k of a facet on it: the mesh's beyond a loop edge, or the
    // best triangulation's of the part i..k; none (zero) for a free edge.
    Direction Across(std::size_t i, std::size_t k) const {
        if (k == i + 1) {
            return m_free[i] != 0 ? Direction{0, 0, 0} : m_beyond[i];
        }
        const std::size_t m = m_middle[At(i, k)];
        return Normal(Point(i), Point(m), Point(k));
    }

    void Solve(std::size_t i, std::size_t k) {
        Weight best;
        const bool closing = i == 0 && k == m_size - 1;
        if (!closing && !m_patch.MayJoin(m_ids[i], m_ids[k])) {
            m_weight[At(i, k)] = best;
            return;
        }
        for (std::size_t m = i + 1; m < k; ++m) {
            const Weight& left = m_weight[At(i, m)];
            const Weight& right = m_weight[At(m, k)];
            if (!std::isfinite(left.bend) || !std::isfinite(right.bend)) {
                continue;
            }
            const ZEMRGePoint3d &a = Point(i), &b = Point(m), &c = Point(k);
            if (IsFlat(a, b, c)) {
                continue;
            }
            const Direction normal = Normal(a, b, c);
            double bend = std::max(left.bend, right.bend);
            for (const Direction& other : {Across(i, m), Across(m, k)}) {
                if (other.x != 0 || other.y != 0 || other.z != 0) {
                    bend = std::max(bend, Bend(normal, other));
                }
            }
            if (closing && m_free[m_size - 1] == 0) {
                bend = std::max(bend, Bend(normal, m_beyond[m_size - 1]));
            }
            const Weight w{bend, left.area + right.area + Length(normal) / 2};
            if (Better(w, best)) {
                best = w;
                m_middle[At(i, k)] = m;
            }
        }
        m_weight[At(i, k)] = best;
    }

    const Patch& m_patch;
    const std::vector<Index>& m_ids;
    const std::vector<Direction>& m_beyond;
    const std::vector<std::uint8_t>& m_free;
    std::size_t m_size;
    std::vector<Weight> m_weight;
    std::vector<std::size_t> m_middle;
};

// A long loop seen across: its points projected on the plane across its area normal (the
// normal the fill faces along), in which the fill lies to the left of every edge.
class LoopView {
public:
    LoopView(const std::vector<ZEMRGePoint3d>& points, const std::vector<Index>& ids)
        : m_points(points)
        , m_ids(ids) {
        Direction normal{0, 0, 0};
        const ZEMRGePoint3d& o = points[ids[0]];
        for (std::size_t k = 1; k + 1 < ids.size(); ++k) {
            const Direction n = Normal(o, points[ids[k]], points[ids[k + 1]]);
            normal = {normal.x + n.x, normal.y + n.y, normal.z + n.z};
        }
        const double length = Length(normal);
        m_normal = length > 0 ? Direction{normal.x / length, normal.y / length, normal.z / length}
                              : Direction{0, 0, 1};
        const double ax = std::abs(m_normal.x), ay = std::abs(m_normal.y),
                     az = std::abs(m_normal.z);
        const Direction axis = ax <= ay && ax <= az ? Direction{1, 0, 0}
                               : ay <= az           ? Direction{0, 1, 0}
                                                    : Direction{0, 0, 1};
        const Direction across = Cross(m_normal, axis);
        const double acrossLength = Length(across);
        m_u = {across.x / acrossLength, across.y / acrossLength, across.z / acrossLength};
        m_v = Cross(m_normal, m_u);
    }

    // Whether the chord from loop point i to k starts into the hole: between the edge out of i
    // and the edge into it, turning to the left.
    bool StartsInside(std::size_t i, std::size_t k) const {
        const std::size_t n = m_ids.size();
        const Direction out = Between(At(i), At((i + 1) % n));
        const Direction back = Between(At(i), At((i + n - 1) % n));
        const Direction chord = Between(At(i), At(k));
        return Turn(out, chord) < Turn(out, back) && Turn(out, chord) > 0;
    }

    // Whether the chord from i to k crosses none of the loop's edges, seen across.
    bool CrossesNoEdge(std::size_t i, std::size_t k) const {
        const std::size_t n = m_ids.size();
        const auto [ax, ay] = Flat(At(i));
        const auto [bx, by] = Flat(At(k));
        for (std::size_t e = 0; e < n; ++e) {
            const std::size_t f = (e + 1) % n;
            if (e == i || f == i || e == k || f == k) {
                continue;
            }
            const auto [cx, cy] = Flat(At(e));
            const auto [dx, dy] = Flat(At(f));
            const double d1 = Side(ax, ay, bx, by, cx, cy), d2 = Side(ax, ay, bx, by, dx, dy);
            const double d3 = Side(cx, cy, dx, dy, ax, ay), d4 = Side(cx, cy, dx, dy, bx, by);
            if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) {
                return false;
            }
        }
        return true;
    }

private:
    const ZEMRGePoint3d& At(std::size_t k) const { return m_points[m_ids[k]]; }

    std::pair<double, double> Flat(const ZEMRGePoint3d& p) const {
        const Direction d{p.x, p.y, p.z};
        return {Dot(d, m_u), Dot(d, m_v)};
    }

    static double Side(double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    }

    // The angle from a to b turning left about the normal, from 0 to two pi.
    double Turn(const Direction& a, const Direction& b) const {
        const double angle = std::atan2(Dot(m_normal, Cross(a, b)), Dot(a, b));
        return angle < 0 ? angle + 2 * std::numbers::pi : angle;
    }

    const std::vector<ZEMRGePoint3d>& m_points;
    const std::vector<Index>& m_ids;
    Direction m_normal{}, m_u{}, m_v{};
};

// The chord that cuts a long loop in two, each at least a quarter of it: the shortest from a
// few of its points that runs inside the hole at both ends and, seen across, crosses no edge;
// failing that, the shortest inside at both ends; failing that, the shortest.
template <typename MayJoin>
bool ChooseChord(const std::vector<ZEMRGePoint3d>& points, const std::vector<Index>& ids,
                 MayJoin mayJoin, std::size_t& from, std::size_t& to) {
    const std::size_t n = ids.size();
    const std::size_t stride = std::max<std::size_t>(1, n / kChordStarts);
    struct Chord {
        double length;
        std::size_t from, to;
    };
    const auto shorter = [](const Chord& a, const Chord& b) { return a.length < b.length; };
    std::vector<Chord> chords, fromHere;
    for (std::size_t i = 0; i < n; i += stride) {
        fromHere.clear();
        for (std::size_t step = n / 4; step <= n - n / 4; ++step) {
            const std::size_t k = (i + step) % n;
            if (mayJoin(ids[i], ids[k])) {
                fromHere.push_back({Distance(points[ids[i]], points[ids[k]]), i, k});
            }
        }
        // The shortest few from each point are enough to choose among.
        const std::size_t kept = std::min(fromHere.size(), kChordsPerStart);
        std::partial_sort(fromHere.begin(), fromHere.begin() + static_cast<std::ptrdiff_t>(kept),
                          fromHere.end(), shorter);
        chords.insert(chords.end(), fromHere.begin(),
                      fromHere.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    if (chords.empty()) {
        return false;
    }
    std::sort(chords.begin(), chords.end(), shorter);
    const LoopView view(points, ids);
    const Chord* inside = nullptr;
    for (const Chord& c : chords) {
        if (!view.StartsInside(c.from, c.to) || !view.StartsInside(c.to, c.from)) {
            continue;
        }
        inside = inside != nullptr ? inside : &c;
        if (view.CrossesNoEdge(c.from, c.to)) {
            inside = &c;
            break;
        }
    }
    const Chord& chosen = inside != nullptr ? *inside : chords.front();
    from = chosen.from;
    to = chosen.to;
    return true;
}

// Triangulates the loop of patch points ids (edge j from ids[j] to the next; free[j] set where
// no mesh facet lies beyond it), cutting loops longer than kCubicLoopEdges along their shortest
// chords first.
bool Triangulate(const Patch& patch, const std::vector<Index>& ids,
                 const std::vector<Direction>& beyond, const std::vector<std::uint8_t>& free,
                 std::vector<Facet>& out) {
    const std::size_t n = ids.size();
    if (n < 3) {
        return false;
    }
    if (n <= kCubicLoopEdges) {
        return LoopTriangulation(patch, ids, beyond, free).Run(out);
    }
    std::size_t from = n, to = n;
    if (!ChooseChord(
            patch.Points(), ids, [&](Index a, Index b) { return patch.MayJoin(a, b); }, from, to)) {
        return false;
    }
    // Two loops: from..to closed by the chord to -> from, and to..from by from -> to.
    for (const auto& [start, end] : {std::pair{from, to}, std::pair{to, from}}) {
        std::vector<Index> part;
        std::vector<Direction> partBeyond;
        std::vector<std::uint8_t> partFree;
        for (std::size_t j = start; j != end; j = (j + 1) % n) {
            part.push_back(ids[j]);
            partBeyond.push_back(beyond[j]);
            partFree.push_back(free[j]);
        }
        part.push_back(ids[end]);
        partBeyond.push_back({0, 0, 0});
        partFree.push_back(1);
        if (!Triangulate(patch, part, partBeyond, partFree, out)) {
            return false;
        }
    }
    return true;
}

} // namespace

HoleFill FillHole(const HoleLoop& loop) {
    HoleFill fill;
    const std::size_t n = loop.points.size();
    if (n < 3 || loop.vertices.size() != n || loop.beyond.size() != n ||
        loop.neighbourStart.size() != n + 1) {
        return fill;
    }
    Patch patch(loop);
    std::vector<Index> ids(n);
    std::vector<Direction> beyond(n);
    for (Index k = 0; k < n; ++k) {
        ids[k] = k;
        beyond[k] = patch.BeyondNormal(k);
    }
    const std::vector<std::uint8_t> free(n, 0);
    patch.Facets().clear();
    // Where every triangulation of the loop's points would make an edge the mesh has already,
    // a new point in the middle joins them all.
    if (!Triangulate(patch, ids, beyond, free, patch.Facets()) && !patch.Star()) {
        return fill;
    }
    patch.Refine();
    patch.Fair();
    fill.closed = true;
    fill.added.assign(patch.Points().begin() + static_cast<std::ptrdiff_t>(n),
                      patch.Points().end());
    fill.facets = std::move(patch.Facets());
    return fill;
}

} // namespace health
