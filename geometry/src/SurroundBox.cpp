#include "SurroundBox.h"

#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePrint.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The search turns the mesh 71 times by 5 degrees, each turn applied to the already turned
// points, and compares the areas of the bounds. Only points on or next to the convex hull of
// the footprint (x, y) can set those bounds, so this turns only them, with the very same
// matrices and in the same order, and gets the same bounds bit for bit. A point counts as
// "next to" the hull when it lies less than kMargin (times the coordinates' magnitude) inside
// it: the rounding of 73 turns stays many orders of magnitude below that, so a point further
// inside can never come out above a hull point.

namespace surround {
namespace {

constexpr double kStep = 5.0;
constexpr int kTurns = 71;
constexpr double kMargin = 1e-9;
// Below this (times the magnitude) a margin no longer dwarfs the rounding.
constexpr double kMinMargin = 1e-11;
// Beyond this magnitude the hull arithmetic (squares and cross products of coordinate
// differences) could overflow, so the whole mesh is turned instead.
constexpr double kMaxMagnitude = 1e150;
// About one vertex in this many (the first of every such facet) seeds the first hull.
constexpr std::size_t kSampleStride = 64;

using Point2 = ZEMRGePoint2d;

double Cross(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Sorts and removes duplicates in place.
void SortUnique(std::vector<Point2>& points) {
    std::sort(points.begin(), points.end(), [](const Point2& a, const Point2& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }),
        points.end());
}

// A monotone stand-in for the polar angle of (dx, dy), in [0, 4).
double PseudoAngle(double dx, double dy) {
    const double p = dy / (std::fabs(dx) + std::fabs(dy));
    if (dx < 0.0) {
        return 2.0 - p;
    }
    if (dy < 0.0) {
        return 4.0 + p;
    }
    return p;
}

// Tells the points that lie at least a given margin inside a convex polygon (whose vertices
// are points of the mesh). The polygon is shrunk towards an inner point by just enough that
// its edges move the margin inwards; a point inside the shrunk polygon is then found with a
// circle test or a search among the wedges around the inner point.
class InteriorTest {
public:
    InteriorTest(const std::vector<Point2>& hull, double margin) {
        if (hull.size() < 3) {
            return;
        }
        Point2 inner{0.0, 0.0};
        for (const Point2& p : hull) {
            inner.x += p.x;
            inner.y += p.y;
        }
        inner.x /= static_cast<double>(hull.size());
        inner.y /= static_cast<double>(hull.size());
        double inradius = -1.0;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const Point2& a = hull[i];
            const Point2& b = hull[(i + 1) % hull.size()];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const double distance = Cross(a, b, inner) / length;
            if (inradius < 0.0 || distance < inradius) {
                inradius = distance;
            }
        }
        if (!(inradius > 4.0 * margin)) {
            return;
        }
        const double shrink = 1.0 - 2.0 * margin / inradius;
        m_inner = inner;
        m_radiusSquare = (shrink * inradius * 0.999) * (shrink * inradius * 0.999);
        m_vertices.reserve(hull.size());
        for (const Point2& p : hull) {
            m_vertices.push_back(
                Point2{inner.x + (p.x - inner.x) * shrink, inner.y + (p.y - inner.y) * shrink});
        }
        // Start the wedges at the smallest angle so that the angles ascend.
        std::size_t first = 0;
        for (std::size_t i = 0; i < m_vertices.size(); ++i) {
            m_angles.push_back(PseudoAngle(m_vertices[i].x - inner.x, m_vertices[i].y - inner.y));
            if (m_angles[i] < m_angles[first]) {
                first = i;
            }
        }
        std::rotate(m_vertices.begin(), m_vertices.begin() + static_cast<std::ptrdiff_t>(first),
                    m_vertices.end());
        std::rotate(m_angles.begin(), m_angles.begin() + static_cast<std::ptrdiff_t>(first),
                    m_angles.end());
        // For each slice of angles, how many wedges start at or before the slice's start.
        m_startedBefore.resize(kSlices);
        std::size_t started = 0;
        for (std::size_t slice = 0; slice < kSlices; ++slice) {
            const double start = 4.0 * static_cast<double>(slice) / kSlices;
            while (started < m_angles.size() && m_angles[started] <= start) {
                ++started;
            }
            m_startedBefore[slice] = started;
        }
        m_usable = true;
    }

    bool Usable() const { return m_usable; }

    bool IsDeepInside(double x, double y) const {
        const double dx = x - m_inner.x;
        const double dy = y - m_inner.y;
        if (dx * dx + dy * dy < m_radiusSquare) {
            return true;
        }
        const double angle = PseudoAngle(dx, dy);
        if (!(angle >= 0.0 && angle < 4.0)) {
            return false; // not a usable angle: count the point as outside
        }
        const std::size_t n = m_vertices.size();
        const std::size_t slice =
            std::min(static_cast<std::size_t>(angle * (kSlices / 4.0)), kSlices - 1);
        // The wedge holding the angle is the last whose start is not above it; before the
        // first start, the angle is in the last wedge, which wraps around.
        std::size_t started = m_startedBefore[slice];
        while (started < n && m_angles[started] <= angle) {
            ++started;
        }
        const std::size_t i = started == 0 ? n - 1 : started - 1;
        const Point2& a = m_vertices[i];
        const Point2& b = m_vertices[(i + 1) % n];
        return Cross(a, b, Point2{x, y}) > 0.0;
    }

private:
    bool m_usable = false;
    Point2 m_inner{0.0, 0.0};
    double m_radiusSquare = 0.0;
    std::vector<Point2> m_vertices;
    std::vector<double> m_angles;
    std::vector<std::size_t> m_startedBefore;
    static constexpr std::size_t kSlices = 1024;
};

// Bounds in x and y of the points.
void Bounds(const std::vector<ZEMRGePoint3d>& points, ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) {
    lower.x = upper.x = points.front().x;
    lower.y = upper.y = points.front().y;
    for (const ZEMRGePoint3d& p : points) {
        Extend(p.x, lower.x, upper.x);
        Extend(p.y, lower.y, upper.y);
    }
}

// Transforms the points; false when one of them comes out infinite or NaN.
bool Transform(const ZEMRGeMatrix3d& matrix, std::vector<ZEMRGePoint3d>& points) {
    double m[16];
    matrix.GetMatrix(m);
    double finite = 0.0; // stays 0 unless a coordinate is infinite or NaN
    for (ZEMRGePoint3d& p : points) {
        p = TransformPoint(m, p);
        finite += p.x * 0.0 + p.y * 0.0;
    }
    return finite == 0.0;
}

double Area(const ZEMRGePoint3d& lower, const ZEMRGePoint3d& upper) {
    return (upper.y - lower.y) * (upper.x - lower.x);
}

// Remembers recently seen footprint points, so that a vertex shared by neighbouring facets is
// kept once. A miss only costs a duplicate, which the later sort removes.
class RecentPoints {
public:
    RecentPoints()
        : m_slots(kSlots, Point2{std::nan(""), std::nan("")}) {}

    // True when the point was not among the remembered ones; it is remembered from now on.
    bool Insert(const Point2& p) {
        std::uint64_t bx = 0;
        std::uint64_t by = 0;
        std::memcpy(&bx, &p.x, sizeof bx);
        std::memcpy(&by, &p.y, sizeof by);
        const std::uint64_t hash = (bx * 0x9E3779B97F4A7C15ULL) ^ (by * 0xC2B2AE3D27D4EB4FULL);
        Point2& slot = m_slots[(hash >> 40) & (kSlots - 1)];
        if (slot.x == p.x && slot.y == p.y) {
            return false;
        }
        slot = p;
        return true;
    }

private:
    static constexpr std::size_t kSlots = 1 << 14;
    std::vector<Point2> m_slots;
};

// One pass over the mesh: its bounds, exactly as the mesh computes them, and the footprint
// of every vertex that is not at least the margin inside the first hull. Returns false, with
// the pass cut short, at the first coordinate that is infinite or NaN.
bool CollectNearHull(const std::vector<Triangle>& facets, const InteriorTest& test,
                     std::vector<Point2>& near, ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) {
    near.clear();
    lower = facets.front().vertex[0];
    upper = lower;
    RecentPoints recent;
    const bool usable = test.Usable();
    for (const Triangle& facet : facets) {
        for (const ZEMRGePoint3d& v : facet.vertex) {
            // Zero unless a coordinate is infinite or NaN.
            if (!(v.x * 0.0 + v.y * 0.0 + v.z * 0.0 == 0.0)) {
                return false;
            }
            Extend(v, lower, upper);
            if (!usable || !test.IsDeepInside(v.x, v.y)) {
                const Point2 p{v.x, v.y};
                if (recent.Insert(p)) {
                    near.push_back(p);
                }
            }
        }
    }
    return true;
}

// The search done on a copy of the whole mesh. Used where the shortcut's reasoning does not
// hold: with infinite or NaN coordinates a turn can make x or y NaN, and which points then
// take part in the bounds depends on every point.
Footprint TurnWholeMesh(const std::vector<Triangle>& facets) {
    Footprint result;
    ZEMRGePrint work;
    work.SetGePrint(facets);
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    work.GetMinMaxPoint(lower, upper);
    const ZEMRGeVector3d vertical(0.0, 0.0, 1.0);
    result.centre = ZEMRGePoint3d((lower.x + upper.x) * 0.5, (lower.y + upper.y) * 0.5, 0.0);
    double bestArea = Area(lower, upper);
    for (int turn = 1; turn <= kTurns; ++turn) {
        work.RotateBy(kStep, vertical, result.centre);
        work.GetMinMaxPoint(lower, upper);
        const double area = Area(lower, upper);
        if (area < bestArea) {
            bestArea = area;
            result.angle = kStep * turn;
        }
    }
    work.RotateBy(-kStep * kTurns, vertical, result.centre);
    work.RotateBy(result.angle, vertical, result.centre);
    work.GetMinMaxPoint(result.lower, result.upper);
    return result;
}

double Magnitude(double a, double b, double c, double d) {
    return std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
}

} // namespace

Footprint SmallestFootprint(const std::vector<Triangle>& facets) {
    Footprint result;
    if (facets.empty()) {
        return result;
    }

    // A first hull from a sample of the vertices; it lies inside the true hull.
    std::vector<Point2> sample;
    sample.reserve(facets.size() / kSampleStride + 1);
    double sampleScale = 0.0;
    for (std::size_t i = 0; i < facets.size(); i += kSampleStride) {
        const ZEMRGePoint3d& v = facets[i].vertex[0];
        if (std::fabs(v.x) <= kMaxMagnitude && std::fabs(v.y) <= kMaxMagnitude) {
            sample.push_back(Point2{v.x, v.y});
            sampleScale = std::max({sampleScale, std::fabs(v.x), std::fabs(v.y)});
        }
    }
    const std::vector<Point2> sampleHull = ZEMRCAD::ConvexHull(sample);

    // The margin must dwarf the rounding of the turns, which grows with the coordinates'
    // magnitude. The sample may understate that magnitude; if it does by far, go again.
    double margin = kMargin * sampleScale;
    std::vector<Point2> near;
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    if (!CollectNearHull(facets, InteriorTest(sampleHull, margin), near, lower, upper)) {
        return TurnWholeMesh(facets);
    }
    const double scale = Magnitude(lower.x, upper.x, lower.y, upper.y);
    if (scale > kMaxMagnitude) {
        return TurnWholeMesh(facets);
    }
    if (margin < kMinMargin * scale) {
        margin = kMargin * scale;
        CollectNearHull(facets, InteriorTest(sampleHull, margin), near, lower, upper);
    }

    // The true hull, and the points on or next to it.
    SortUnique(near);
    result.hull = ZEMRCAD::ConvexHull(near);
    const InteriorTest test(result.hull, margin);
    std::vector<ZEMRGePoint3d> points;
    for (const Point2& p : near) {
        if (!test.Usable() || !test.IsDeepInside(p.x, p.y)) {
            points.emplace_back(p.x, p.y, 0.0);
        }
    }

    // The turns, as the whole mesh would take them. Should a turn overflow the outer points,
    // the bounds would depend on which points overflow first: turn the whole mesh then.
    const ZEMRGeVector3d vertical(0.0, 0.0, 1.0);
    result.centre = ZEMRGePoint3d((lower.x + upper.x) * 0.5, (lower.y + upper.y) * 0.5, 0.0);
    double bestArea = Area(lower, upper);
    double bestAngle = 0.0;
    ZEMRGeMatrix3d step;
    step.Rotation(kStep, vertical, result.centre);
    ZEMRGePoint3d turnedLower;
    ZEMRGePoint3d turnedUpper;
    for (int turn = 1; turn <= kTurns; ++turn) {
        if (!Transform(step, points)) {
            return TurnWholeMesh(facets);
        }
        Bounds(points, turnedLower, turnedUpper);
        const double area = Area(turnedLower, turnedUpper);
        if (area < bestArea) {
            bestArea = area;
            bestAngle = kStep * turn;
        }
    }
    ZEMRGeMatrix3d back;
    back.Rotation(-kStep * kTurns, vertical, result.centre);
    ZEMRGeMatrix3d best;
    best.Rotation(bestAngle, vertical, result.centre);
    if (!Transform(back, points) || !Transform(best, points)) {
        return TurnWholeMesh(facets);
    }
    Bounds(points, turnedLower, turnedUpper);

    result.lower = ZEMRGePoint3d(turnedLower.x, turnedLower.y, lower.z);
    result.upper = ZEMRGePoint3d(turnedUpper.x, turnedUpper.y, upper.z);
    result.angle = bestAngle;
    return result;
}

} // namespace surround
