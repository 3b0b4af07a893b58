#include "ShellNesting.h"

#include "Direction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace health {

namespace {

// Up to this many closed shells, the pairs whose boxes nest are found before any ray is cast.
constexpr std::size_t kPairwiseShells = 4096;
// The grid of the projected facets holds at most this many filings per facet on average.
constexpr std::size_t kFilingsPerFacet = 16;
constexpr std::size_t kLargestGridSide = 2048;
// A crossing this close to a facet's edge, relative to its size, or to the point itself counts
// as uncertain: that point says nothing about that shell.
constexpr double kEdgeMargin = 1e-12;
constexpr double kDepthMargin = 1e-10;

// The direction of every ray: along no axis, diagonal or simple fraction of the model's.
constexpr Direction kRay{0.3141592653589793, 0.5772156649015329, 0.7548776662466927};

struct Box {
    double low[3] = {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double high[3] = {-std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity()};

    void Add(const ZEMRGePoint3d& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], c[i]);
            high[i] = std::max(high[i], c[i]);
        }
    }
    bool Within(const Box& other) const {
        for (int i = 0; i < 3; ++i) {
            if (low[i] < other.low[i] || high[i] > other.high[i]) {
                return false;
            }
        }
        return true;
    }
};

Direction Unit(const Direction& d) {
    const double length = std::sqrt(Dot(d, d));
    return {d.x / length, d.y / length, d.z / length};
}

// A point as seen along the ray: two coordinates across it and its depth along it.
struct Seen {
    double u, v, w;
};

class Projection {
public:
    Projection() {
        m_along = Unit(kRay);
        m_across = Unit(Cross(m_along, Direction{1, 0, 0}));
        m_up = Cross(m_along, m_across);
    }
    Seen Of(const ZEMRGePoint3d& p) const {
        const Direction d{p.x, p.y, p.z};
        return {Dot(d, m_across), Dot(d, m_up), Dot(d, m_along)};
    }

private:
    Direction m_along{}, m_across{}, m_up{};
};

// The facets of the enclosing candidates, filed by the cells of a grid across the ray that
// their projections cover.
class RayGrid {
public:
    RayGrid(const std::vector<Triangle>& mesh, const std::vector<std::uint32_t>& facets,
            const Projection& projection)
        : m_mesh(mesh)
        , m_projection(projection) {
        for (const std::uint32_t f : facets) {
            for (const ZEMRGePoint3d& p : mesh[f].vertex) {
                const Seen s = projection.Of(p);
                m_lowU = std::min(m_lowU, s.u);
                m_highU = std::max(m_highU, s.u);
                m_lowV = std::min(m_lowV, s.v);
                m_highV = std::max(m_highV, s.v);
            }
        }
        m_side = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::sqrt(static_cast<double>(facets.size()))), 1,
            kLargestGridSide);
        // Large facets cover many cells: a coarser grid keeps the filings bounded.
        while (m_side > 1 && Filings(facets) > kFilingsPerFacet * facets.size()) {
            m_side /= 2;
        }
        m_start.assign(m_side * m_side + 1, 0);
        ForEachCell(facets, [&](std::size_t cell, std::uint32_t) { ++m_start[cell + 1]; });
        for (std::size_t i = 1; i < m_start.size(); ++i) {
            m_start[i] += m_start[i - 1];
        }
        m_filed.resize(m_start.back());
        std::vector<std::size_t> fill(m_start.begin(), m_start.end() - 1);
        ForEachCell(facets, [&](std::size_t cell, std::uint32_t f) { m_filed[fill[cell]++] = f; });
    }

    // Calls visit(facet) for every facet whose projection may hold the point's.
    template <typename Visit>
    void Candidates(const Seen& s, Visit visit) const {
        const std::size_t cell = CellU(s.u) + m_side * CellV(s.v);
        for (std::size_t i = m_start[cell]; i < m_start[cell + 1]; ++i) {
            visit(m_filed[i]);
        }
    }

private:
    std::size_t Cell(double value, double low, double high) const {
        if (!(high > low)) {
            return 0;
        }
        const double at = (value - low) / (high - low) * static_cast<double>(m_side);
        return std::min(m_side - 1, static_cast<std::size_t>(std::max(0.0, at)));
    }
    std::size_t CellU(double u) const { return Cell(u, m_lowU, m_highU); }
    std::size_t CellV(double v) const { return Cell(v, m_lowV, m_highV); }

    template <typename Visit>
    void ForEachCell(const std::vector<std::uint32_t>& facets, Visit visit) const {
        for (const std::uint32_t f : facets) {
            std::size_t u0 = m_side, u1 = 0, v0 = m_side, v1 = 0;
            for (const ZEMRGePoint3d& p : m_mesh[f].vertex) {
                const Seen s = m_projection.Of(p);
                u0 = std::min(u0, CellU(s.u));
                u1 = std::max(u1, CellU(s.u));
                v0 = std::min(v0, CellV(s.v));
                v1 = std::max(v1, CellV(s.v));
            }
            for (std::size_t v = v0; v <= v1; ++v) {
                for (std::size_t u = u0; u <= u1; ++u) {
                    visit(u + m_side * v, f);
                }
            }
        }
    }

    std::size_t Filings(const std::vector<std::uint32_t>& facets) const {
        std::size_t count = 0;
        ForEachCell(facets, [&](std::size_t, std::uint32_t) { ++count; });
        return count;
    }

    const std::vector<Triangle>& m_mesh;
    const Projection& m_projection;
    double m_lowU = std::numeric_limits<double>::infinity();
    double m_highU = -std::numeric_limits<double>::infinity();
    double m_lowV = std::numeric_limits<double>::infinity();
    double m_highV = -std::numeric_limits<double>::infinity();
    std::size_t m_side = 1;
    std::vector<std::size_t> m_start;
    std::vector<std::uint32_t> m_filed;
};

enum class Crossing { None, Ahead, Uncertain };

double Cross2(double au, double av, double bu, double bv) {
    return au * bv - av * bu;
}

// Whether the ray from the point crosses the facet ahead of it.
Crossing RayCrosses(const Seen& p, const Seen (&t)[3], double depthMargin) {
    const double du[3] = {t[0].u - p.u, t[1].u - p.u, t[2].u - p.u};
    const double dv[3] = {t[0].v - p.v, t[1].v - p.v, t[2].v - p.v};
    double weight[3];
    double margin[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        weight[i] = Cross2(du[j], dv[j], du[k], dv[k]);
        margin[i] = kEdgeMargin * std::hypot(du[j], dv[j]) * std::hypot(du[k], dv[k]);
    }
    double area = weight[0] + weight[1] + weight[2];
    if (area == 0 || !std::isfinite(area)) {
        return Crossing::None; // seen edge-on: the facets beside it are crossed instead
    }
    if (area < 0) {
        area = -area;
        for (double& w : weight) {
            w = -w;
        }
    }
    bool onEdge = false;
    for (int i = 0; i < 3; ++i) {
        if (weight[i] < -margin[i]) {
            return Crossing::None;
        }
        onEdge = onEdge || weight[i] <= margin[i];
    }
    const double depth = (weight[0] * t[0].w + weight[1] * t[1].w + weight[2] * t[2].w) / area;
    if (onEdge || std::abs(depth - p.w) <= depthMargin) {
        return Crossing::Uncertain;
    }
    return depth > p.w ? Crossing::Ahead : Crossing::None;
}

// What the points of one shell said about an enclosing candidate.
struct Verdicts {
    std::uint32_t shell;
    std::uint32_t inside = 0;
    std::uint32_t uncertain = 0;
};

} // namespace

std::vector<std::uint32_t> NestingDepths(const std::vector<Triangle>& mesh,
                                         const std::vector<std::uint32_t>& shellOf,
                                         const std::vector<std::uint8_t>& closed) {
    const std::size_t shells = closed.size();
    std::vector<std::uint32_t> depth(shells, 0);
    std::vector<std::uint32_t> closedShells;
    for (std::uint32_t s = 0; s < shells; ++s) {
        if (closed[s] != 0) {
            closedShells.push_back(s);
        }
    }
    if (closedShells.size() < 2) {
        return depth;
    }
    std::vector<Box> boxes(shells);
    for (std::size_t f = 0; f < mesh.size(); ++f) {
        if (closed[shellOf[f]] != 0) {
            for (const ZEMRGePoint3d& p : mesh[f].vertex) {
                boxes[shellOf[f]].Add(p);
            }
        }
    }
    // Which shells may enclose another, and which may be enclosed.
    std::vector<std::uint8_t> container(shells, 0), contained(shells, 0);
    if (closedShells.size() <= kPairwiseShells) {
        for (const std::uint32_t s : closedShells) {
            for (const std::uint32_t t : closedShells) {
                if (s != t && boxes[s].Within(boxes[t])) {
                    contained[s] = 1;
                    container[t] = 1;
                }
            }
        }
    } else {
        for (const std::uint32_t s : closedShells) {
            contained[s] = container[s] = 1;
        }
    }

    // The points of each shell that may be enclosed: its extreme vertices and its first facet's
    // centre.
    constexpr std::size_t kPoints = 7;
    std::vector<std::array<ZEMRGePoint3d, kPoints>> points(shells);
    std::vector<std::uint8_t> started(shells, 0);
    std::vector<std::uint32_t> candidates;
    double scale = 0;
    for (std::size_t f = 0; f < mesh.size(); ++f) {
        const std::uint32_t s = shellOf[f];
        if (container[s] != 0) {
            candidates.push_back(static_cast<std::uint32_t>(f));
        }
        if (contained[s] == 0) {
            continue;
        }
        const Triangle& t = mesh[f];
        std::array<ZEMRGePoint3d, kPoints>& at = points[s];
        if (started[s] == 0) {
            started[s] = 1;
            at.fill(t.vertex[0]);
            at[kPoints - 1] = ZEMRGePoint3d((t.vertex[0].x + t.vertex[1].x + t.vertex[2].x) / 3,
                                            (t.vertex[0].y + t.vertex[1].y + t.vertex[2].y) / 3,
                                            (t.vertex[0].z + t.vertex[1].z + t.vertex[2].z) / 3);
        }
        for (const ZEMRGePoint3d& p : t.vertex) {
            at[0] = p.x < at[0].x ? p : at[0];
            at[1] = p.x > at[1].x ? p : at[1];
            at[2] = p.y < at[2].y ? p : at[2];
            at[3] = p.y > at[3].y ? p : at[3];
            at[4] = p.z < at[4].z ? p : at[4];
            at[5] = p.z > at[5].z ? p : at[5];
        }
    }
    if (candidates.empty()) {
        return depth;
    }
    for (const std::uint32_t s : closedShells) {
        for (int i = 0; i < 3; ++i) {
            scale = std::max({scale, std::abs(boxes[s].low[i]), std::abs(boxes[s].high[i])});
        }
    }
    const double depthMargin = kDepthMargin * scale;

    const Projection projection;
    const RayGrid grid(mesh, candidates, projection);
    std::vector<std::pair<std::uint32_t, Crossing>> crossings;
    std::vector<Verdicts> verdicts;
    for (const std::uint32_t s : closedShells) {
        if (contained[s] == 0) {
            continue;
        }
        verdicts.clear();
        for (const ZEMRGePoint3d& point : points[s]) {
            const Seen p = projection.Of(point);
            crossings.clear();
            grid.Candidates(p, [&](std::uint32_t f) {
                const std::uint32_t t = shellOf[f];
                if (t == s || !boxes[s].Within(boxes[t])) {
                    return;
                }
                const Seen corners[3] = {projection.Of(mesh[f].vertex[0]),
                                         projection.Of(mesh[f].vertex[1]),
                                         projection.Of(mesh[f].vertex[2])};
                const Crossing c = RayCrosses(p, corners, depthMargin);
                if (c != Crossing::None) {
                    crossings.emplace_back(t, c);
                }
            });
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t i = 0; i < crossings.size();) {
                const std::uint32_t t = crossings[i].first;
                std::size_t ahead = 0;
                bool uncertain = false;
                for (; i < crossings.size() && crossings[i].first == t; ++i) {
                    ahead += crossings[i].second == Crossing::Ahead ? 1 : 0;
                    uncertain = uncertain || crossings[i].second == Crossing::Uncertain;
                }
                auto v = std::find_if(verdicts.begin(), verdicts.end(),
                                      [t](const Verdicts& x) { return x.shell == t; });
                if (v == verdicts.end()) {
                    verdicts.push_back({t});
                    v = verdicts.end() - 1;
                }
                if (uncertain) {
                    ++v->uncertain;
                } else if (ahead % 2 == 1) {
                    ++v->inside;
                }
            }
        }
        // Enclosed: every point inside, but those that could not tell.
        for (const Verdicts& v : verdicts) {
            if (v.inside > 0 && v.inside + v.uncertain == kPoints) {
                ++depth[s];
            }
        }
    }
    return depth;
}

} // namespace health
