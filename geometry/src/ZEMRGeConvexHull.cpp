/*
 * Computes convex hulls in the x-y plane, either of a plain point list or of a triangle mesh seen
 * along z. The mesh version makes two passes over the facets: the first finds extreme vertices,
 * the second collects the vertices that could still lie on the hull. Both the small octagon of
 * extremes and the final candidates go through the same hull routine. That routine returns its
 * corners counter-clockwise without repeating the first, an order the inside test relies on.
 */
#include <geometry/ZEMRGeConvexHull.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Positive when o, a, b turn left, negative when they turn right, zero when they are in line. With
// o (0,0), a (1,0), b (1,1) it gives 1.
double Cross(const ZEMRGePoint2d& o, const ZEMRGePoint2d& a, const ZEMRGePoint2d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Finite(const ZEMRGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

} // namespace

namespace ZEMRCAD {

std::vector<ZEMRGePoint2d> ConvexHull(std::vector<ZEMRGePoint2d> points) {
    // Non-finite values must go before the sort, because NaN breaks the strict ordering that
    // std::sort requires.
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const ZEMRGePoint2d& p) {
                                    return !std::isfinite(p.x) || !std::isfinite(p.y);
                                }),
                 points.end());
    std::sort(points.begin(), points.end(), [](const ZEMRGePoint2d& a, const ZEMRGePoint2d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const ZEMRGePoint2d& a, const ZEMRGePoint2d& b) {
                                 return a.x == b.x && a.y == b.y;
                             }),
                 points.end());
    const std::size_t n = points.size();
    // One or two distinct points come back as they are, in x then y order.
    if (n < 3) {
        return points;
    }
    // Andrew's monotone chain: the lower chain left to right, then the upper one back.
    std::vector<ZEMRGePoint2d> hull(2 * n);
    // k is the current chain length. The lower chain pushes n points and the upper n - 1, so 2 * n
    // slots suffice.
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Popping on zero as well drops points in the middle of an edge: for (0,0), (1,0), (2,0)
        // the point (1,0) goes.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0) {
            --k;
        }
        hull[k++] = points[i];
    }
    // lowerSize stops the upper chain from popping the rightmost point, where the lower chain
    // ended. The last push repeats the first point, which the resize removes.
    for (std::size_t i = n - 1, lowerSize = k + 1; i > 0; --i) {
        while (k >= lowerSize && Cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0.0) {
            --k;
        }
        hull[k++] = points[i - 1];
    }
    // Points all on one line leave the chain's two ends.
    hull.resize(k - 1);
    return hull;
}

std::vector<ZEMRGePoint2d> FootprintHull(const std::vector<Triangle>& facets) {
    // The eight extreme points (along x, y and both diagonals) span an octagon inside the
    // hull; a point strictly inside it cannot be a hull vertex, which spares sorting most
    // of a large mesh.
    const ZEMRGePoint3d* extreme[8] = {};
    const auto key = [](const ZEMRGePoint3d& p, int k) {
        switch (k) {
        case 0:
            return p.x;
        case 1:
            return p.y;
        case 2:
            return p.x + p.y;
        default:
            return p.x - p.y;
        }
    };
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            if (!Finite(v)) {
                continue;
            }
            for (int k = 0; k < 4; ++k) {
                // Pairs 2k and 2k + 1 hold the minimum and maximum of key k. The pointers refer
                // into facets, which stays unchanged here.
                if (extreme[2 * k] == nullptr || key(v, k) < key(*extreme[2 * k], k)) {
                    extreme[2 * k] = &v;
                }
                if (extreme[2 * k + 1] == nullptr || key(v, k) > key(*extreme[2 * k + 1], k)) {
                    extreme[2 * k + 1] = &v;
                }
            }
        }
    }
    // The first finite vertex fills all eight slots, so one null means there was none.
    if (extreme[0] == nullptr) {
        return {};
    }
    std::vector<ZEMRGePoint2d> corners;
    for (const ZEMRGePoint3d* p : extreme) {
        corners.push_back({p->x, p->y});
    }
    const std::vector<ZEMRGePoint2d> octagon = ConvexHull(corners);
    const auto deepInside = [&octagon](const ZEMRGePoint2d& p) {
        if (octagon.size() < 3) {
            return false;
        }
        for (std::size_t i = 0; i < octagon.size(); ++i) {
            // Points on an octagon edge count as outside and are kept.
            if (Cross(octagon[i], octagon[(i + 1) % octagon.size()], p) <= 0.0) {
                return false;
            }
        }
        return true;
    };
    std::vector<ZEMRGePoint2d> points = corners;
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            const ZEMRGePoint2d p{v.x, v.y};
            if (Finite(v) && !deepInside(p)) {
                points.push_back(p);
            }
        }
    }
    return ConvexHull(std::move(points));
}

} // namespace ZEMRCAD
