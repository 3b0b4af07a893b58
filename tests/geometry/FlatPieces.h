#pragma once

// Flat pieces seen from above, raised into prisms, for the tests and benchmarks of the outline
// and the arrangement: polygons with notches and holes, each kept as convex parts (the
// triangles of a simple polygon, the quads of a ring) whose prisms together make its mesh, so
// that its true outline stays known exactly wherever the mesh is moved.

#include <geometry/ZEMRGeometry.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace flatpiece {

using Point = ZEMRGePoint2d;
using Polygon = std::vector<Point>;

// A piece: convex counter-clockwise parts that meet only along their edges.
struct Piece {
    std::vector<Polygon> parts;
};

inline double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Signed: counter-clockwise positive.
inline double Area(const Polygon& polygon) {
    double twice = 0.0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - a.y * b.x;
    }
    return twice / 2.0;
}

inline double Area(const Piece& piece) {
    double area = 0.0;
    for (const Polygon& part : piece.parts) {
        area += Area(part);
    }
    return area;
}

// The triangles of a simple counter-clockwise polygon, by clipping ears.
inline std::vector<Polygon> Triangles(Polygon polygon) {
    std::vector<Polygon> triangles;
    while (polygon.size() > 3) {
        const std::size_t n = polygon.size();
        bool cut = false;
        for (std::size_t i = 0; i < n && !cut; ++i) {
            const Point& a = polygon[(i + n - 1) % n];
            const Point& b = polygon[i];
            const Point& c = polygon[(i + 1) % n];
            if (Cross(a, b, c) <= 1e-9) {
                continue; // not convex, or three points on a line
            }
            bool empty = true;
            for (std::size_t k = 0; k < n && empty; ++k) {
                const Point& p = polygon[k];
                if (k == i || k == (i + 1) % n || k == (i + n - 1) % n) {
                    continue;
                }
                // A corner inside the ear, or on the edge that would cut it off, spoils it.
                const bool inside =
                    Cross(a, b, p) > 1e-12 && Cross(b, c, p) > 1e-12 && Cross(c, a, p) > 1e-12;
                const bool onCut = std::fabs(Cross(c, a, p)) <= 1e-12 &&
                                   std::min(a.x, c.x) <= p.x && p.x <= std::max(a.x, c.x) &&
                                   std::min(a.y, c.y) <= p.y && p.y <= std::max(a.y, c.y);
                empty = !(inside || onCut);
            }
            if (empty) {
                triangles.push_back({a, b, c});
                polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
                cut = true;
            }
        }
        if (!cut) {
            break;
        }
    }
    // What is left may be three points on a line: no area to cover.
    if (polygon.size() == 3 && Area(polygon) > 1e-9) {
        triangles.push_back(polygon);
    }
    return triangles;
}

// A simple counter-clockwise polygon as a piece (its points on straight edges left out).
inline Piece FromPolygon(const Polygon& polygon) {
    Polygon corners;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[(i + polygon.size() - 1) % polygon.size()];
        const Point& b = polygon[(i + 1) % polygon.size()];
        if (std::fabs(Cross(a, polygon[i], b)) > 1e-12) {
            corners.push_back(polygon[i]);
        }
    }
    return {Triangles(corners)};
}

inline Piece Rectangle(double w, double d, double x = 0.0, double y = 0.0) {
    return {{{{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}}}};
}

// The regular polygon of that many corners around the centre.
inline Polygon Circle(double diameter, int corners, Point centre = {}) {
    Polygon circle;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < corners; ++i) {
        circle.push_back({centre.x + diameter / 2 * std::cos(2 * pi * i / corners),
                          centre.y + diameter / 2 * std::sin(2 * pi * i / corners)});
    }
    return circle;
}

inline Piece Disc(double diameter, int corners = 48) {
    return {{Circle(diameter, corners)}};
}

// An L: a w x t foot along x and a t x d upright along y, meeting at the origin.
inline Piece L(double w, double d, double t) {
    return FromPolygon({{0, 0}, {w, 0}, {w, t}, {t, t}, {t, d}, {0, d}});
}

// A T: a w x t bar on top of a t x (d - t) stem in the middle.
inline Piece T(double w, double d, double t) {
    const double a = (w - t) / 2;
    return FromPolygon(
        {{a, 0}, {a + t, 0}, {a + t, d - t}, {w, d - t}, {w, d}, {0, d}, {0, d - t}, {a, d - t}});
}

// A U: a w x t base and two t x d arms, open upwards.
inline Piece U(double w, double d, double t) {
    return FromPolygon({{0, 0}, {w, 0}, {w, d}, {w - t, d}, {w - t, t}, {t, t}, {t, d}, {0, d}});
}

// A square frame of side outer around a square opening of side opening, centred.
inline Piece Frame(double outer, double opening) {
    const double wall = (outer - opening) / 2;
    Piece frame;
    for (const Piece& bar :
         {Rectangle(outer, wall), Rectangle(outer, wall, 0, outer - wall),
          Rectangle(wall, opening, 0, wall), Rectangle(wall, opening, outer - wall, wall)}) {
        frame.parts.push_back(bar.parts[0]);
    }
    return frame;
}

// A ring of the two diameters around the origin, as quads.
inline Piece Ring(double outer, double inner, int corners = 48) {
    const Polygon out = Circle(outer, corners);
    const Polygon in = Circle(inner, corners);
    Piece ring;
    for (int i = 0; i < corners; ++i) {
        const std::size_t a = static_cast<std::size_t>(i);
        const std::size_t b = static_cast<std::size_t>((i + 1) % corners);
        ring.parts.push_back({in[a], out[a], out[b], in[b]});
    }
    return ring;
}

inline Piece Moved(Piece piece, double dx, double dy) {
    for (Polygon& part : piece.parts) {
        for (Point& p : part) {
            p = {p.x + dx, p.y + dy};
        }
    }
    return piece;
}

inline Piece Joined(const Piece& a, const Piece& b) {
    Piece joined = a;
    joined.parts.insert(joined.parts.end(), b.parts.begin(), b.parts.end());
    return joined;
}

// The prism of each part from z = 0 to height, the parts' facets one after the other.
inline ZEMRGePrint Prism(const Piece& piece, double height) {
    std::vector<Triangle> facets;
    for (const Polygon& part : piece.parts) {
        const std::size_t n = part.size();
        const auto at = [&](std::size_t i, double z) {
            return ZEMRGePoint3d(part[i % n].x, part[i % n].y, z);
        };
        for (std::size_t i = 0; i < n; ++i) {
            Triangle side;
            side.vertex[0] = at(i, 0);
            side.vertex[1] = at(i + 1, 0);
            side.vertex[2] = at(i + 1, height);
            facets.push_back(side);
            side.vertex[1] = at(i + 1, height);
            side.vertex[2] = at(i, height);
            facets.push_back(side);
            if (i >= 1 && i + 1 < n) {
                Triangle cap;
                cap.vertex[0] = at(0, 0);
                cap.vertex[1] = at(i + 1, 0);
                cap.vertex[2] = at(i, 0);
                facets.push_back(cap);
                cap.vertex[0] = at(0, height);
                cap.vertex[1] = at(i, height);
                cap.vertex[2] = at(i + 1, height);
                facets.push_back(cap);
            }
        }
    }
    ZEMRGePrint mesh;
    mesh.SetGePrint(std::move(facets));
    return mesh;
}

// The piece's parts where the prism mesh now stands, each the hull of its own facets (a
// prism's facets come part by part: 4 n - 4 for a part of n corners).
inline std::vector<Polygon> PartsAsPlaced(const Piece& piece, const ZEMRGePrint& mesh) {
    std::vector<Polygon> parts;
    std::size_t first = 0;
    const std::vector<Triangle>& facets = mesh.GetGePrint();
    for (const Polygon& part : piece.parts) {
        const std::size_t count = 4 * part.size() - 4;
        const std::vector<Triangle> own(facets.begin() + static_cast<std::ptrdiff_t>(first),
                                        facets.begin() +
                                            static_cast<std::ptrdiff_t>(first + count));
        parts.push_back(ZEMRCAD::FootprintHull(own));
        first += count;
    }
    return parts;
}

inline double SegmentDistance(const Point& p, const Point& a, const Point& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// True when p lies inside the convex counter-clockwise polygon, more than margin from its
// edges.
inline bool InsideConvex(const Polygon& polygon, const Point& p, double margin = 0.0) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        if (Cross(a, b, p) <= margin * std::hypot(b.x - a.x, b.y - a.y)) {
            return false;
        }
    }
    return true;
}

// How far p lies from the parts: 0 inside one of them.
inline double Distance(const std::vector<Polygon>& parts, const Point& p) {
    double least = 1e300;
    for (const Polygon& part : parts) {
        if (InsideConvex(part, p)) {
            return 0.0;
        }
        for (std::size_t i = 0; i < part.size(); ++i) {
            least = std::min(least, SegmentDistance(p, part[i], part[(i + 1) % part.size()]));
        }
    }
    return least;
}

// How far two polygons may run into each other and still only touch: the packer lets touching
// outlines come that close, for rounding.
inline constexpr double kTouch = 1e-6;

// The distance between two convex polygons, or -1 when their insides overlap by more than
// kTouch.
inline double ConvexGap(const Polygon& a, const Polygon& b) {
    const auto separated = [](const Polygon& p, const Polygon& q) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Point& s = p[i];
            const Point& e = p[(i + 1) % p.size()];
            bool allOutside = true;
            for (const Point& v : q) {
                allOutside =
                    allOutside && Cross(s, e, v) <= kTouch * std::hypot(e.x - s.x, e.y - s.y);
            }
            if (allOutside) {
                return true;
            }
        }
        return false;
    };
    if (!separated(a, b) && !separated(b, a)) {
        return -1.0;
    }
    double gap = 1e300;
    for (int pass = 0; pass < 2; ++pass) {
        const Polygon& p = pass == 0 ? a : b;
        const Polygon& q = pass == 0 ? b : a;
        for (const Point& v : p) {
            for (std::size_t i = 0; i < q.size(); ++i) {
                gap = std::min(gap, SegmentDistance(v, q[i], q[(i + 1) % q.size()]));
            }
        }
    }
    return gap;
}

// The distance between two sets of convex parts (the least between any two), or -1 when
// two of them overlap.
inline double Gap(const std::vector<Polygon>& a, const std::vector<Polygon>& b) {
    double gap = 1e300;
    for (const Polygon& p : a) {
        for (const Polygon& q : b) {
            const double g = ConvexGap(p, q);
            if (g < 0.0) {
                return -1.0;
            }
            gap = std::min(gap, g);
        }
    }
    return gap;
}

// The area two convex counter-clockwise polygons share: one clipped by each edge of the
// other.
inline double ConvexOverlap(const Polygon& a, const Polygon& b) {
    Polygon clipped = a;
    for (std::size_t i = 0; i < b.size() && clipped.size() >= 3; ++i) {
        const Point& p = b[i];
        const Point& q = b[(i + 1) % b.size()];
        Polygon kept;
        for (std::size_t k = 0; k < clipped.size(); ++k) {
            const Point& s = clipped[k];
            const Point& e = clipped[(k + 1) % clipped.size()];
            const double ds = Cross(p, q, s);
            const double de = Cross(p, q, e);
            if (ds >= 0) {
                kept.push_back(s);
            }
            if ((ds >= 0) != (de >= 0)) {
                const double t = ds / (ds - de);
                kept.push_back({s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t});
            }
        }
        clipped = kept;
    }
    return clipped.size() >= 3 ? std::max(0.0, Area(clipped)) : 0.0;
}

// The area two pieces share.
inline double Overlap(const Piece& a, const Piece& b) {
    double area = 0.0;
    for (const Polygon& p : a.parts) {
        for (const Polygon& q : b.parts) {
            area += ConvexOverlap(p, q);
        }
    }
    return area;
}

// The area a piece covers, where its parts overlap at most two at a time.
inline double UnionArea(const Piece& piece) {
    double area = Area(piece);
    for (std::size_t i = 0; i < piece.parts.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            area -= ConvexOverlap(piece.parts[i], piece.parts[j]);
        }
    }
    return area;
}

} // namespace flatpiece
