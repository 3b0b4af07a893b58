#pragma once

// Sets of flat pieces with notches and openings for the arrangement's tests and its density
// benchmark: L, T and U pieces, jigsaw-like pieces, shirt-like and trouser-like garment
// pieces, notched polygons, and real printed parts (brackets, rings, frames, channels). Made
// here, from a fixed seed, with the same kinds of shape as the public nesting sets, which
// are not part of the project; each names the best density published for a public set of
// its kind (packed on a strip, after long runs on many cores), to measure against.

#include "../geometry/FlatPieces.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nesting {

using flatpiece::Piece;
using flatpiece::Point;
using flatpiece::Polygon;

// A set of pieces and the best published density of the public sets of its kind (0 where
// there is none).
struct Set {
    std::string name;
    std::vector<Piece> pieces;
    double publishedBest = 0.0;
};

// Numbers from a fixed seed, the same on every machine (std::mt19937's raw output is fixed by
// the standard; its distributions are not).
class Numbers {
public:
    explicit Numbers(std::uint32_t seed)
        : m_state(seed) {}
    // Uniform in [lo, hi).
    double Between(double lo, double hi) {
        // xorshift32: fixed by these lines alone.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return lo + (hi - lo) * (static_cast<double>(m_state) / 4294967296.0);
    }
    // One of 0 to count - 1.
    int Pick(int count) { return static_cast<int>(Between(0, count)) % count; }

private:
    std::uint32_t m_state;
};

constexpr double kPi = 3.14159265358979323846;

// Points of the arc around centre of that radius, from angle a to angle b (radians, either
// way), both ends included.
inline void Arc(Polygon& out, Point centre, double radius, double a, double b, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const double t = a + (b - a) * i / steps;
        out.push_back({centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)});
    }
}

// A jigsaw-like piece: a square of side s whose four sides each carry a dovetail knob (1), a
// socket for one (-1) or nothing (0).
inline Piece Jigsaw(double s, const int sides[4]) {
    const Point corners[4] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
    Polygon outline;
    for (int k = 0; k < 4; ++k) {
        const Point a = corners[k];
        const Point b = corners[(k + 1) % 4];
        outline.push_back(a);
        if (sides[k] == 0) {
            continue;
        }
        // Along the side (t) and out of the piece (h), in shares of s: a neck of 0.2 widening
        // to 0.32 at a height of 0.22.
        const Point along{(b.x - a.x) / s, (b.y - a.y) / s};
        const Point out{along.y, -along.x};
        const double h = sides[k];
        const auto at = [&](double t, double up) {
            return Point{a.x + s * (t * along.x + h * up * out.x),
                         a.y + s * (t * along.y + h * up * out.y)};
        };
        outline.push_back(at(0.4, 0));
        outline.push_back(at(0.34, 0.22));
        outline.push_back(at(0.66, 0.22));
        outline.push_back(at(0.6, 0));
    }
    return flatpiece::FromPolygon(outline);
}

inline Piece Scaled(const Polygon& polygon, double f) {
    Polygon scaled = polygon;
    for (Point& p : scaled) {
        p = {p.x * f, p.y * f};
    }
    return flatpiece::FromPolygon(scaled);
}

// A shirt's front or back panel: a body with the armholes and the neckline cut in.
inline Polygon ShirtPanel(double neckDepth) {
    Polygon p = {{0, 0}, {50, 0}, {50, 44}};
    Arc(p, {58, 58}, 14, kPi + 0.6, kPi / 2 + 0.25, 5); // armhole
    p.push_back({40, 72});
    Arc(p, {25, 72}, 9, 0, -kPi / 2 * neckDepth, 3);
    Arc(p, {25, 72}, 9, -kPi + kPi / 2 * neckDepth, -kPi, 3); // neckline
    p.push_back({10, 72});
    Arc(p, {-8, 58}, 14, kPi / 2 - 0.25, -0.6, 5); // armhole
    return p;
}

// A sleeve: a bell with a rounded head.
inline Polygon Sleeve() {
    Polygon p = {{0, 0}, {30, 0}, {38, 38}};
    Arc(p, {15, 34}, 23, 0.17, kPi - 0.17, 8);
    p.push_back({-8, 38});
    return p;
}

// A collar: a band along an arc.
inline Polygon Collar() {
    Polygon p;
    Arc(p, {0, -30}, 40, kPi / 2 + 0.9, kPi / 2 - 0.9, 8);
    Arc(p, {0, -30}, 48, kPi / 2 - 0.9, kPi / 2 + 0.9, 8);
    return p;
}

// A trouser leg's front (back 0) or back (1): long and tapered, the crotch reaching out at
// the top of the inside leg along a hollow curve.
inline Polygon TrouserLeg(double back) {
    const double radius = 15 + 6 * back;
    const Point centre{-8 - 4 * back, 90 + 2 * back};
    Polygon p = {{8, 0}, {32, 0}, {38, 100}, {8, 100}};
    Arc(p, centre, radius, -0.05, -1.45 + 0.1 * back, 6);
    p.push_back({2, 40});
    return p;
}

// A polygon around the origin with corners at radii drawn from the numbers, and one notch
// cut into it between two corners.
inline Polygon NotchedPolygon(Numbers& numbers, double size) {
    const int corners = 6 + numbers.Pick(3);
    Polygon p;
    const int notchAt = numbers.Pick(corners);
    for (int i = 0; i < corners; ++i) {
        const double angle = 2 * kPi * (i + numbers.Between(-0.2, 0.2)) / corners;
        const double radius = size * numbers.Between(0.7, 1.0);
        p.push_back({radius * std::cos(angle), radius * std::sin(angle)});
        if (i == notchAt) {
            const double next = 2 * kPi * (i + 0.5) / corners;
            const double depth = size * numbers.Between(0.25, 0.4);
            const double wide = numbers.Between(0.3, 0.45);
            p.push_back(
                {radius * 0.9 * std::cos(next - wide), radius * 0.9 * std::sin(next - wide)});
            p.push_back({depth * std::cos(next - wide), depth * std::sin(next - wide)});
            p.push_back({depth * std::cos(next + wide), depth * std::sin(next + wide)});
            p.push_back(
                {radius * 0.9 * std::cos(next + wide), radius * 0.9 * std::sin(next + wide)});
        }
    }
    return p;
}

// L, T and U pieces of several sizes.
inline Set Angles() {
    Set set{"L, T and U pieces", {}, 0.77};
    Numbers numbers(11);
    for (int i = 0; i < 40; ++i) {
        const double w = numbers.Between(25, 70);
        const double d = numbers.Between(20, 55);
        const double t = numbers.Between(0.2, 0.35) * std::min(w, d);
        switch (i % 3) {
        case 0:
            set.pieces.push_back(flatpiece::L(w, d, t));
            break;
        case 1:
            set.pieces.push_back(flatpiece::T(w, d, t));
            break;
        default:
            set.pieces.push_back(flatpiece::U(w, d, t));
        }
    }
    return set;
}

// Jigsaw-like pieces, each with its own knobs and sockets.
inline Set Jigsaws() {
    Set set{"jigsaw-like pieces", {}, 0.89};
    Numbers numbers(23);
    for (int i = 0; i < 30; ++i) {
        int sides[4];
        for (int& side : sides) {
            side = numbers.Pick(5) - 2;
            side = side > 0 ? 1 : (side < 0 ? -1 : 0);
        }
        set.pieces.push_back(Jigsaw(40, sides));
    }
    return set;
}

// The pieces of several shirts of four sizes.
inline Set Shirts() {
    Set set{"shirt-like garment pieces", {}, 0.89};
    for (double size : {0.8, 0.9, 1.0, 1.1}) {
        for (int copy = 0; copy < 2; ++copy) {
            set.pieces.push_back(Scaled(ShirtPanel(0.9), size));
            set.pieces.push_back(Scaled(ShirtPanel(0.4), size));
            set.pieces.push_back(Scaled(Sleeve(), size));
            set.pieces.push_back(Scaled(Sleeve(), size));
            set.pieces.push_back(Scaled(Collar(), size));
            set.pieces.push_back(flatpiece::Rectangle(24 * size, 8 * size));  // cuff
            set.pieces.push_back(flatpiece::Rectangle(14 * size, 16 * size)); // pocket
        }
    }
    return set;
}

// The pieces of several pairs of trousers of three sizes.
inline Set Trousers() {
    Set set{"trouser-like garment pieces", {}, 0.92};
    for (double size : {0.85, 1.0, 1.15}) {
        for (int copy = 0; copy < 2; ++copy) {
            for (int leg = 0; leg < 2; ++leg) {
                set.pieces.push_back(Scaled(TrouserLeg(0), size));
                set.pieces.push_back(Scaled(TrouserLeg(1), size));
            }
            set.pieces.push_back(flatpiece::Rectangle(70 * size, 7 * size)); // waistband
            set.pieces.push_back(Scaled({{0, 0}, {18, 0}, {18, 20}, {6, 20}, {0, 12}}, size));
            set.pieces.push_back(Scaled({{0, 0}, {18, 0}, {18, 20}, {6, 20}, {0, 12}}, size));
        }
    }
    return set;
}

// Irregular polygons, each with a notch: large and small ones, so that the small may stand
// in the notches of the large. Like the public sets of many irregular shapes.
inline Set NotchedPolygons() {
    Set set{"notched irregular polygons", {}, 0.77};
    Numbers numbers(37);
    for (int i = 0; i < 24; ++i) {
        const double size = i % 2 == 0 ? numbers.Between(24, 36) : numbers.Between(8, 14);
        set.pieces.push_back(flatpiece::FromPolygon(NotchedPolygon(numbers, size)));
    }
    return set;
}

// A plate w x h, one corner cut off, a rectangular notch in one side: the kind of part cut
// from sheet.
inline Polygon NotchedPlate(Numbers& numbers, double w, double h) {
    const double cut = numbers.Between(0.15, 0.35) * std::min(w, h);
    const int side = numbers.Pick(4);
    const double along = side % 2 == 0 ? w : h;
    const double across = side % 2 == 0 ? h : w;
    const double wide = numbers.Between(0.25, 0.45) * along;
    const double deep = numbers.Between(0.25, 0.45) * across;
    const double at = numbers.Between(0.15 * along, 0.85 * along - wide);
    // Counter-clockwise from the lower left, the upper right corner cut off.
    const Point corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Polygon p;
    for (int k = 0; k < 4; ++k) {
        const Point a = corners[k];
        const Point b = corners[(k + 1) % 4];
        const Point dir{(b.x - a.x) / (k % 2 == 0 ? w : h), (b.y - a.y) / (k % 2 == 0 ? w : h)};
        const Point in{-dir.y, dir.x};
        if (k == 2) {
            p.push_back({a.x, a.y - cut});
            p.push_back({a.x - cut, a.y});
        } else {
            p.push_back(a);
        }
        if (k == side) {
            const double from = k == 1 || k == 2 ? std::min(at, along - cut - wide) : at;
            p.push_back({a.x + dir.x * from, a.y + dir.y * from});
            p.push_back({a.x + dir.x * from + in.x * deep, a.y + dir.y * from + in.y * deep});
            p.push_back({a.x + dir.x * (from + wide) + in.x * deep,
                         a.y + dir.y * (from + wide) + in.y * deep});
            p.push_back({a.x + dir.x * (from + wide), a.y + dir.y * (from + wide)});
        }
    }
    return p;
}

// Plates with a notch and a corner cut off, large and small. Like the public sets of parts
// from industry.
inline Set NotchedPlates() {
    Set set{"notched plates", {}, 0.90};
    Numbers numbers(41);
    for (int i = 0; i < 24; ++i) {
        const double scale = i % 3 == 2 ? 0.5 : 1.0;
        set.pieces.push_back(flatpiece::FromPolygon(NotchedPlate(
            numbers, scale * numbers.Between(25, 60), scale * numbers.Between(20, 45))));
    }
    return set;
}

// Printed parts with notches and openings: brackets, rings, frames, channels and the small
// parts that go with them.
inline Set RealParts() {
    Set set{"brackets, rings and frames", {}, 0.0};
    for (int i = 0; i < 2; ++i) {
        set.pieces.push_back(flatpiece::Frame(70, 50));
        set.pieces.push_back(flatpiece::Ring(50, 34));
        set.pieces.push_back(flatpiece::L(45, 35, 10));
        set.pieces.push_back(flatpiece::L(45, 35, 10));
        set.pieces.push_back(flatpiece::U(40, 30, 8));
    }
    for (int i = 0; i < 4; ++i) {
        set.pieces.push_back(flatpiece::Rectangle(20, 12));
        set.pieces.push_back(flatpiece::Disc(14, 32));
    }
    return set;
}

// Every density set.
inline std::vector<Set> DensitySets() {
    return {Angles(),          Jigsaws(),       Shirts(),   Trousers(),
            NotchedPolygons(), NotchedPlates(), RealParts()};
}

// The pieces' own area over the area of the box of those of the entities (one for each piece,
// in order) that stand on the platform.
template <typename Entity>
double Density(const std::vector<Piece>& pieces, const std::vector<Entity*>& entities) {
    double area = 0.0;
    double minX = 1e300;
    double minY = 1e300;
    double maxX = -1e300;
    double maxY = -1e300;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (entities[i]->IsInPlatform() != 1) {
            continue;
        }
        ZEMRGePoint3d lo;
        ZEMRGePoint3d hi;
        entities[i]->GetMinMaxPoint(lo, hi);
        minX = std::min(minX, lo.x);
        minY = std::min(minY, lo.y);
        maxX = std::max(maxX, hi.x);
        maxY = std::max(maxY, hi.y);
        area += flatpiece::Area(pieces[i]);
    }
    return area / ((maxX - minX) * (maxY - minY));
}

} // namespace nesting
