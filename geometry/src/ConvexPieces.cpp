#include "ConvexPieces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <numeric>
#include <utility>

// Each hole is joined to its outer boundary by a bridge, which makes one polygon that runs
// along the bridge twice; that polygon is cut into triangles by clipping ears, and the
// triangles are joined again across their shared edges while the union stays convex. The
// points are whole numbers, so the cross products of the tests are exact.

namespace outline {
namespace {

using Point = ZEMRGePoint2d;
using Loop = std::vector<Point>;

double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Same(const Point& a, const Point& b) {
    return a.x == b.x && a.y == b.y;
}

bool Before(const Point& a, const Point& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// True when p lies inside the loop (p is on none of its edges).
bool Inside(const Loop& loop, const Point& p) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const Point& a = loop[i];
        const Point& b = loop[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            // The edge crosses the line y = p.y to the right of p.
            const double side = Cross(a, b, p);
            if ((b.y > a.y) ? side > 0.0 : side < 0.0) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// True when the direction d from the polygon's vertex i points into the polygon there.
bool InCone(const Loop& polygon, std::size_t i, const Point& towards) {
    const std::size_t n = polygon.size();
    const Point& prev = polygon[(i + n - 1) % n];
    const Point& at = polygon[i];
    const Point& next = polygon[(i + 1) % n];
    if (Cross(prev, at, next) > 0.0) {
        return Cross(at, next, towards) > 0.0 && Cross(at, towards, prev) > 0.0;
    }
    return !(Cross(at, prev, towards) >= 0.0 && Cross(at, towards, next) >= 0.0);
}

// True when p lies in the triangle abc (counter-clockwise), its edges included.
bool InTriangle(const Point& a, const Point& b, const Point& c, const Point& p) {
    return Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 && Cross(c, a, p) >= 0.0;
}

// Joins the hole (clockwise) to the polygon (counter-clockwise, holding it) by a bridge from
// the hole's rightmost point to a polygon vertex it sees.
void Bridge(Loop& polygon, const Loop& hole) {
    std::size_t m = 0;
    for (std::size_t i = 1; i < hole.size(); ++i) {
        if (hole[i].x > hole[m].x || (hole[i].x == hole[m].x && hole[i].y < hole[m].y)) {
            m = i;
        }
    }
    const Point& M = hole[m];
    // The nearest edge that the ray from M to the right meets, going up (the polygon's
    // inside lies to its left).
    const std::size_t n = polygon.size();
    double nearest = 0.0;
    std::size_t edge = n;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        if (!(a.y <= M.y && M.y <= b.y && a.y < b.y)) {
            continue;
        }
        const double x = a.x + (M.y - a.y) / (b.y - a.y) * (b.x - a.x);
        if (x < M.x) {
            continue;
        }
        if (edge == n || x < nearest) {
            nearest = x;
            edge = i;
        }
    }
    std::size_t target = n;
    if (edge != n) {
        const Point& a = polygon[edge];
        const Point& b = polygon[(edge + 1) % n];
        if (a.y == M.y && a.x == nearest) {
            target = edge;
        } else if (b.y == M.y && b.x == nearest) {
            target = (edge + 1) % n;
        } else {
            // The edge's end with the larger x, unless a reflex vertex stands in the triangle
            // between M, the hit and that end: then the one seen at the smallest angle.
            const std::size_t end = a.x > b.x ? edge : (edge + 1) % n;
            const Point hit{nearest, M.y};
            const Point& P = polygon[end];
            target = end;
            double bestAngle = 0.0;
            double bestDistance = 0.0;
            bool found = false;
            for (std::size_t i = 0; i < n; ++i) {
                const Point& r = polygon[i];
                if (i == end || Cross(polygon[(i + n - 1) % n], r, polygon[(i + 1) % n]) > 0.0) {
                    continue;
                }
                const bool inside = P.y > M.y ? InTriangle(M, hit, P, r) : InTriangle(M, P, hit, r);
                if (!inside || Same(r, M)) {
                    continue;
                }
                const double dx = r.x - M.x;
                const double dy = std::abs(r.y - M.y);
                const double distance = dx * dx + dy * dy;
                const double angle = dy / dx;
                if (!found || angle < bestAngle ||
                    (angle == bestAngle && distance < bestDistance)) {
                    bestAngle = angle;
                    bestDistance = distance;
                    target = i;
                    found = true;
                }
            }
        }
    }
    if (target == n) {
        return; // not inside: cannot happen for a hole of this polygon
    }
    // A vertex met more than once (an earlier bridge's end): the copy whose corner the bridge
    // enters.
    for (std::size_t i = 0; i < n; ++i) {
        if (Same(polygon[i], polygon[target]) && InCone(polygon, i, M)) {
            target = i;
            break;
        }
    }
    Loop joined;
    joined.reserve(n + hole.size() + 2);
    joined.insert(joined.end(), polygon.begin(),
                  polygon.begin() + static_cast<std::ptrdiff_t>(target) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k) {
        joined.push_back(hole[(m + k) % hole.size()]);
    }
    joined.insert(joined.end(), polygon.begin() + static_cast<std::ptrdiff_t>(target),
                  polygon.end());
    polygon = std::move(joined);
}

// Triangles of the polygon (counter-clockwise, possibly running along bridges twice), as
// indices into it.
std::vector<std::array<std::size_t, 3>> Triangulate(const Loop& polygon) {
    const std::size_t n = polygon.size();
    std::vector<std::size_t> prev(n);
    std::vector<std::size_t> next(n);
    for (std::size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    std::vector<bool> alive(n, true);
    std::vector<std::array<std::size_t, 3>> triangles;
    std::size_t left = n;
    const auto isEar = [&](std::size_t i) {
        const Point& a = polygon[prev[i]];
        const Point& b = polygon[i];
        const Point& c = polygon[next[i]];
        if (!(Cross(a, b, c) > 0.0)) {
            return false;
        }
        for (std::size_t k = next[next[i]]; k != prev[i]; k = next[k]) {
            const Point& p = polygon[k];
            if (Same(p, a) || Same(p, b) || Same(p, c)) {
                continue;
            }
            if (Cross(polygon[prev[k]], p, polygon[next[k]]) <= 0.0 && InTriangle(a, b, c, p)) {
                return false;
            }
        }
        return true;
    };
    const auto unlink = [&](std::size_t i) {
        next[prev[i]] = next[i];
        prev[next[i]] = prev[i];
        alive[i] = false;
        --left;
    };
    std::size_t i = 0;
    std::size_t since = 0; // vertices looked at since the last cut
    while (left > 3) {
        const Point& a = polygon[prev[i]];
        const Point& b = polygon[i];
        const Point& c = polygon[next[i]];
        const double turn = Cross(a, b, c);
        if (turn == 0.0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) > 0.0) {
            // A point on a straight edge makes no triangle.
            const std::size_t after = next[i];
            unlink(i);
            i = after;
            since = 0;
            continue;
        }
        if (isEar(i) || (since > left && turn > 0.0)) {
            triangles.push_back({prev[i], i, next[i]});
            const std::size_t after = next[i];
            unlink(i);
            i = after;
            since = 0;
            continue;
        }
        i = next[i];
        if (++since > 2 * left) {
            break; // no ear at all: rounding cannot cause this with whole numbers
        }
    }
    if (left == 3 && Cross(polygon[prev[i]], polygon[i], polygon[next[i]]) > 0.0) {
        triangles.push_back({prev[i], i, next[i]});
    }
    return triangles;
}

} // namespace

double TwiceArea(const Loop& loop) {
    double twice = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point& a = loop[i];
        const Point& b = loop[(i + 1) % loop.size()];
        twice += a.x * b.y - a.y * b.x;
    }
    return twice;
}

std::vector<Loop> ConvexPieces(const std::vector<Loop>& loops) {
    std::vector<std::size_t> outers;
    std::vector<std::size_t> holes;
    std::vector<double> areas(loops.size());
    for (std::size_t i = 0; i < loops.size(); ++i) {
        areas[i] = TwiceArea(loops[i]);
        if (loops[i].size() >= 3) {
            (areas[i] > 0.0 ? outers : holes).push_back(i);
        }
    }
    // Each hole belongs to the smallest outer boundary around it.
    std::vector<std::vector<std::size_t>> holesOf(loops.size());
    for (std::size_t h : holes) {
        std::size_t owner = loops.size();
        for (std::size_t o : outers) {
            if (Inside(loops[o], loops[h][0]) &&
                (owner == loops.size() || areas[o] < areas[owner])) {
                owner = o;
            }
        }
        if (owner != loops.size()) {
            holesOf[owner].push_back(h);
        }
    }
    std::vector<Loop> pieces;
    for (std::size_t o : outers) {
        Loop polygon = loops[o];
        // The holes from right to left, so that each bridge crosses no hole still apart.
        std::vector<std::size_t>& mine = holesOf[o];
        const auto rightmost = [&loops](std::size_t h) {
            return *std::max_element(loops[h].begin(), loops[h].end(), Before);
        };
        std::sort(mine.begin(), mine.end(),
                  [&](std::size_t a, std::size_t b) { return Before(rightmost(b), rightmost(a)); });
        for (std::size_t h : mine) {
            Bridge(polygon, loops[h]);
        }
        const std::vector<std::array<std::size_t, 3>> triangles = Triangulate(polygon);

        // The points by value, so that the two sides of a bridge are one edge.
        std::map<std::pair<double, double>, std::size_t> ids;
        std::vector<std::size_t> id(polygon.size());
        std::vector<Point> byId;
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const auto [it, added] =
                ids.emplace(std::make_pair(polygon[i].x, polygon[i].y), byId.size());
            if (added) {
                byId.push_back(polygon[i]);
            }
            id[i] = it->second;
        }
        // Pieces as point ids, joined across shared edges while both ends stay convex.
        std::vector<std::array<std::size_t, 3>> corners(triangles.size());
        std::vector<std::vector<std::size_t>> piece(triangles.size());
        std::vector<std::size_t> root(triangles.size());
        std::iota(root.begin(), root.end(), 0);
        std::map<std::pair<std::size_t, std::size_t>, std::size_t> edgeOf;
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                corners[t][k] = id[triangles[t][k]];
            }
            piece[t].assign(corners[t].begin(), corners[t].end());
            for (std::size_t k = 0; k < 3; ++k) {
                edgeOf.emplace(std::make_pair(corners[t][k], corners[t][(k + 1) % 3]), t);
            }
        }
        const auto find = [&root](std::size_t t) {
            while (root[t] != t) {
                root[t] = root[root[t]];
                t = root[t];
            }
            return t;
        };
        const auto convexAt = [&byId](const std::vector<std::size_t>& p, std::size_t k) {
            const std::size_t n = p.size();
            return Cross(byId[p[(k + n - 1) % n]], byId[p[k]], byId[p[(k + 1) % n]]) >= 0.0;
        };
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t a = corners[t][k];
                const std::size_t b = corners[t][(k + 1) % 3];
                const auto other = edgeOf.find(std::make_pair(b, a));
                if (other == edgeOf.end()) {
                    continue;
                }
                const std::size_t p = find(t);
                const std::size_t q = find(other->second);
                if (p == q) {
                    continue;
                }
                // p runs a -> b, q runs b -> a: the union runs from b round p to a, then
                // round q back to b.
                const std::vector<std::size_t>& P = piece[p];
                const std::vector<std::size_t>& Q = piece[q];
                std::size_t ip = P.size();
                for (std::size_t j = 0; j < P.size(); ++j) {
                    if (P[j] == a && P[(j + 1) % P.size()] == b) {
                        ip = j;
                    }
                }
                std::size_t iq = Q.size();
                for (std::size_t j = 0; j < Q.size(); ++j) {
                    if (Q[j] == b && Q[(j + 1) % Q.size()] == a) {
                        iq = j;
                    }
                }
                if (ip == P.size() || iq == Q.size()) {
                    continue;
                }
                std::vector<std::size_t> joined;
                for (std::size_t j = 1; j <= P.size(); ++j) {
                    joined.push_back(P[(ip + j) % P.size()]); // b ... a
                }
                for (std::size_t j = 2; j < Q.size(); ++j) {
                    joined.push_back(Q[(iq + j) % Q.size()]); // after a ... before b
                }
                // a stands at P.size() - 1, b at 0.
                if (!convexAt(joined, 0) || !convexAt(joined, P.size() - 1)) {
                    continue;
                }
                piece[p] = std::move(joined);
                piece[q].clear();
                root[q] = p;
            }
        }
        for (std::size_t t = 0; t < triangles.size(); ++t) {
            if (find(t) != t || piece[t].size() < 3) {
                continue;
            }
            // Without the points on straight edges.
            const std::vector<std::size_t>& p = piece[t];
            Loop out;
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (Cross(byId[p[(k + p.size() - 1) % p.size()]], byId[p[k]],
                          byId[p[(k + 1) % p.size()]]) != 0.0) {
                    out.push_back(byId[p[k]]);
                }
            }
            if (out.size() >= 3) {
                pieces.push_back(std::move(out));
            }
        }
    }
    return pieces;
}

} // namespace outline
