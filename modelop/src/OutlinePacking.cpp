#include "OutlinePacking.h"

#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeVector3d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>

// A model B placed at p keeps its distance from a placed model A exactly when p lies outside
// the no-fit polygon of the two, the Minkowski sum of A's outline and B's outline mirrored,
// both grown by half the spacing. The candidates for p are that polygon's vertices and the
// points of its edges where B lines up with A or with the pile's box, or reaches the limit
// of the pile's box. The arcs of the grown outlines are drawn outside the true arcs, so a
// placement never comes closer than the spacing. Quarter turns, the growth and the search
// use only +, -, *, / and sqrt, so that they do not depend on the machine's mathematics
// library; other turns take the geometry library's rotation, as the model itself does.
//
// An outline with notches or holes comes as convex pieces: its no-fit polygon with another is
// the union of those of the pieces two by two, and the candidates are the corners of that
// union's boundary (where B touches A in two places), worked out once for each pair of shapes
// and turned for quarter turns. Such models are packed by the Packer's NestingBestFor, which
// takes the placed models in the order of a lower bound of their places' scores and stops
// where none can win, and slides the place found down and left until it touches; their
// packings are searched over the order of the models within a budget of steps (never a
// clock), and the packing of their hulls alone, as above, is kept where it is better.

namespace outlinepack {
namespace {

using Point = ZEMRGePoint2d;
using Outline = std::vector<Point>;

// A point deeper than this inside a no-fit polygon overlaps.
constexpr double kInside = 1e-7;
// The cosine of the largest angle between two directions of a grown outline's arc (22.5
// degrees): the arc is drawn at most 2 % of the growth outside the true one.
constexpr double kArcStep = 0.92387953251128674;
// Candidates kept apart by less than this count as one.
constexpr double kSame = 1e-9;
// The weights of the pile's larger side against its area tried: square piles, long ones,
// and, for a plate of at most kFewModels, one between. The packing that holds the most
// models in the smallest box is kept.
constexpr double kSideWeights[] = {1.0, 0.1, 0.25};
constexpr std::size_t kFewModels = 100;
// The cells of a contact's grid along each side of its polygons' box.
constexpr std::size_t kContactSide = 32;
// Up to this many shapes, the contacts of two are also found in a table by their ids.
constexpr std::size_t kMostTabledShapes = 1024;
// The strip widths tried where models have several pieces, as shares of the side of a square
// as large as their hulls' boxes together.
constexpr double kStripShares[] = {0.9, 1.15, 1.45};
// How many changes back the search of an order compares a change with.
constexpr std::size_t kHistory = 25;
// The search of an order makes at most this many changes for each pair of models: a few
// models have few orders.
constexpr std::size_t kChangesPerPair = 10;
// The steps the search of an order may take for one plate (each place scored, polygon
// tested, edge crossed or cut is one): this many for each pair of models, at most the
// platform's searchSteps.
constexpr std::uint64_t kSearchStepsPerPair = 250000;

Point operator+(const Point& a, const Point& b) {
    return {a.x + b.x, a.y + b.y};
}
Point operator-(const Point& a, const Point& b) {
    return {a.x - b.x, a.y - b.y};
}
Point operator*(const Point& a, double f) {
    return {a.x * f, a.y * f};
}
double Cross(const Point& a, const Point& b) {
    return a.x * b.y - a.y * b.x;
}
double Dot(const Point& a, const Point& b) {
    return a.x * b.x + a.y * b.y;
}
Point Unit(const Point& v) {
    const double length = std::sqrt(v.x * v.x + v.y * v.y);
    return {v.x / length, v.y / length};
}
Point Left(const Point& v) {
    return {-v.y, v.x};
}

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void Extend(const Point& p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    void Cover(const Box& b) {
        Extend({b.minX, b.minY});
        Extend({b.maxX, b.maxY});
    }
    bool Empty() const { return !(minX <= maxX); }
    Point Centre() const { return {(minX + maxX) * 0.5, (minY + maxY) * 0.5}; }
};

Box BoxOf(const Outline& outline) {
    Box box;
    for (const Point& p : outline) {
        box.Extend(p);
    }
    return box;
}

// Splits the turn from direction a to b (counter-clockwise, at most 90 degrees) by halves
// until no step exceeds kArcStep; appends the directions after a, b last.
void Subdivide(const Point& a, const Point& b, std::vector<Point>& out) {
    if (Dot(a, b) >= kArcStep) {
        out.push_back(b);
        return;
    }
    const Point middle = Unit(a + b);
    Subdivide(a, middle, out);
    Subdivide(middle, b, out);
}

// The unit directions from u counter-clockwise to w, u first and w last; with whole, the
// whole turn from u back to w (then the same direction).
std::vector<Point> Arc(const Point& u, const Point& w, bool whole) {
    std::vector<Point> corners = {u};
    Point d = u;
    if (whole) {
        for (int i = 0; i < 3; ++i) {
            d = Left(d);
            corners.push_back(d);
        }
    } else {
        // Quarter turns while w is more than a quarter turn ahead (and not, by rounding,
        // just behind).
        for (int i = 0; i < 3 && (Dot(d, w) < 0.0 || Cross(d, w) < 0.0) && Dot(d, w) < 1.0 - 1e-9;
             ++i) {
            d = Left(d);
            corners.push_back(d);
        }
    }
    corners.push_back(w);
    std::vector<Point> out = {u};
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        Subdivide(corners[i], corners[i + 1], out);
    }
    return out;
}

// The convex outline grown by r: each edge moved out by r, the corners joined by arcs drawn
// around (never inside) the circle of radius r.
Outline Grown(const Outline& hull, double r) {
    if (!(r > 0.0) || hull.empty()) {
        return hull;
    }
    // Each step of an arc is drawn as the two tangents at its ends, which meet on the
    // step's bisector; the tangents at the arc's ends lie on the moved edges.
    Outline out;
    const std::size_t n = hull.size();
    const auto arcAround = [&out, r](const Point& v, const std::vector<Point>& directions) {
        for (std::size_t i = 0; i + 1 < directions.size(); ++i) {
            const Point middle = Unit(directions[i] + directions[i + 1]);
            out.push_back(v + middle * (r / Dot(directions[i], middle)));
        }
    };
    if (n == 1) {
        arcAround(hull[0], Arc({1.0, 0.0}, {1.0, 0.0}, true));
        return ZEMRCAD::ConvexHull(out);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Point& v = hull[i];
        const Point in = v - hull[(i + n - 1) % n];
        const Point outgoing = hull[(i + 1) % n] - v;
        arcAround(v, Arc(Unit({in.y, -in.x}), Unit({outgoing.y, -outgoing.x}), false));
    }
    return ZEMRCAD::ConvexHull(out);
}

// The index of the lowest point (then the leftmost).
std::size_t Lowest(const Outline& outline) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < outline.size(); ++i) {
        const Point& p = outline[i];
        const Point& b = outline[best];
        if (p.y < b.y || (p.y == b.y && p.x < b.x)) {
            best = i;
        }
    }
    return best;
}

// The Minkowski sum of two convex counter-clockwise outlines, in time linear in their sizes:
// their edges merged by direction, starting from the sum of their lowest points.
Outline MinkowskiSum(const Outline& a, const Outline& b) {
    if (a.empty() || b.empty()) {
        return {};
    }
    const auto from = [](const Outline& p) {
        Outline r(p.begin() + static_cast<std::ptrdiff_t>(Lowest(p)), p.end());
        r.insert(r.end(), p.begin(), p.begin() + static_cast<std::ptrdiff_t>(Lowest(p)));
        return r;
    };
    Outline p = from(a);
    Outline q = from(b);
    const std::size_t n = p.size();
    const std::size_t m = q.size();
    p.push_back(p[0]);
    p.push_back(p[1 % n]);
    q.push_back(q[0]);
    q.push_back(q[1 % m]);
    Outline sum;
    sum.reserve(n + m);
    std::size_t i = 0;
    std::size_t j = 0;
    while ((i < n || j < m) && sum.size() < n + m) {
        sum.push_back(p[i] + q[j]);
        if (i == n) {
            ++j;
        } else if (j == m) {
            ++i;
        } else {
            const double turn = Cross(p[i + 1] - p[i], q[j + 1] - q[j]);
            if (turn >= 0.0) {
                ++i;
            }
            if (turn <= 0.0) {
                ++j;
            }
        }
    }
    return sum;
}

// The point turned by quarter quarter turns (0 to 3) counter-clockwise about the origin.
Point QuarterTurned(const Point& p, int quarter) {
    return quarter == 0   ? p
           : quarter == 1 ? Point{-p.y, p.x}
           : quarter == 2 ? Point{-p.x, -p.y}
                          : Point{p.y, -p.x};
}

// The outline turned by degrees about the origin; multiples of 90 degrees exactly.
Outline Turned(const Outline& outline, double degrees) {
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0.0) {
        turn += 360.0;
    }
    Outline out;
    out.reserve(outline.size());
    if (turn == 0.0 || turn == 90.0 || turn == 180.0 || turn == 270.0) {
        const int quarter = static_cast<int>(turn / 90.0);
        for (const Point& p : outline) {
            out.push_back(QuarterTurned(p, quarter));
        }
        return out;
    }
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(degrees, ZEMRGeVector3d(0.0, 0.0, 1.0), ZEMRGePoint3d(0.0, 0.0, 0.0));
    for (const Point& p : outline) {
        ZEMRGePoint3d q(p.x, p.y, 0.0);
        q.TransformBy(rotation);
        out.push_back({q.x, q.y});
    }
    return out;
}

// One model in one turn, relative to the centre of its hull's box.
struct Shape {
    double turn = 0.0;
    Outline grown; // the hull grown by half the spacing
    // The pieces no other model may come near: the grown hull alone, or the outline's convex
    // pieces, each grown by half the spacing.
    std::vector<Outline> pieces;
    double halfW = 0.0; // half the box of the hull itself
    double halfD = 0.0;
    // The box of the outline itself: the hull's box, or a little more where the outline
    // stands out of the hull.
    double lowX = 0.0;
    double lowY = 0.0;
    double highX = 0.0;
    double highY = 0.0;
    bool usable = false;   // the outline has a point
    std::size_t form = 0;  // the shapes of items of one form are the same
    std::size_t index = 0; // among its form's shapes
    // Its turn: quarter turns from 0 (family 0) or from the footprint turn (family 1).
    int family = 0;
    int quarter = -1;
    std::size_t id = 0; // one number for each form's shape, from 0
    Box grownBox;       // of the grown pieces
    // Points deep inside the grown pieces (their centres): where one lies inside another
    // model's grown pieces, the two overlap.
    std::vector<Point> probes;
};

Box Bounds(const Shape& s, const Point& at) {
    Box box;
    box.Extend({at.x + s.lowX, at.y + s.lowY});
    box.Extend({at.x + s.highX, at.y + s.highY});
    return box;
}

Shape MakeShape(const Item& item, double turn, double growth) {
    Shape shape;
    shape.turn = turn;
    Outline turned = ZEMRCAD::ConvexHull(Turned(item.hull, turn));
    const Box box = BoxOf(turned);
    if (box.Empty()) {
        return shape;
    }
    const Point centre = box.Centre();
    for (Point& p : turned) {
        p = p - centre;
    }
    shape.halfW = (box.maxX - box.minX) * 0.5;
    shape.halfD = (box.maxY - box.minY) * 0.5;
    shape.lowX = -shape.halfW;
    shape.lowY = -shape.halfD;
    shape.highX = shape.halfW;
    shape.highY = shape.halfD;
    shape.grown = Grown(turned, growth);
    if (item.pieces.empty()) {
        shape.pieces = {shape.grown};
    }
    for (const Outline& piece : item.pieces) {
        Outline local = ZEMRCAD::ConvexHull(Turned(piece, turn));
        for (Point& p : local) {
            p = p - centre;
            shape.lowX = std::min(shape.lowX, p.x);
            shape.lowY = std::min(shape.lowY, p.y);
            shape.highX = std::max(shape.highX, p.x);
            shape.highY = std::max(shape.highY, p.y);
        }
        if (local.size() >= 3) {
            shape.pieces.push_back(Grown(local, growth));
        }
    }
    if (shape.pieces.empty()) {
        shape.pieces = {shape.grown};
    }
    for (const Outline& piece : shape.pieces) {
        Point sum;
        for (const Point& p : piece) {
            shape.grownBox.Extend(p);
            sum = sum + p;
        }
        if (piece.size() >= 3) {
            shape.probes.push_back(sum * (1.0 / static_cast<double>(piece.size())));
        }
    }
    shape.usable = true;
    return shape;
}

// True when both outlines have the same points, whatever their order.
bool SamePoints(const Outline& a, const Outline& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (const Point& p : a) {
        const bool found = std::any_of(b.begin(), b.end(), [&p](const Point& q) {
            return std::fabs(p.x - q.x) <= kSame && std::fabs(p.y - q.y) <= kSame;
        });
        if (!found) {
            return false;
        }
    }
    return true;
}

// True when both shapes have the same hull and the same pieces, whatever their order.
bool SameShape(const Shape& a, const Shape& b) {
    if (!SamePoints(a.grown, b.grown) || a.pieces.size() != b.pieces.size()) {
        return false;
    }
    if (a.pieces.size() == 1) {
        return true; // the grown hull itself
    }
    return std::all_of(a.pieces.begin(), a.pieces.end(), [&b](const Outline& piece) {
        return std::any_of(b.pieces.begin(), b.pieces.end(),
                           [&piece](const Outline& other) { return SamePoints(piece, other); });
    });
}

// The turns tried: quarter turns, and quarter turns from the footprint turn. quarters tells
// which shape each of those gave (4 family + quarter).
std::vector<Shape> ShapesOf(const Item& item, double growth, std::array<std::size_t, 8>& quarters) {
    std::vector<double> turns = {0.0, 90.0, 180.0, 270.0};
    double extra = std::fmod(item.footprintTurn, 90.0);
    if (extra < 0.0) {
        extra += 90.0;
    }
    if (std::isfinite(extra) && extra > 1e-9 && extra < 90.0 - 1e-9) {
        for (int k = 0; k < 4; ++k) {
            turns.push_back(extra + 90.0 * k);
        }
    }
    std::vector<Shape> shapes;
    for (std::size_t t = 0; t < turns.size(); ++t) {
        Shape shape = MakeShape(item, turns[t], growth);
        if (!shape.usable) {
            break;
        }
        shape.family = static_cast<int>(t / 4);
        shape.quarter = static_cast<int>(t % 4);
        const auto known = std::find_if(shapes.begin(), shapes.end(),
                                        [&shape](const Shape& s) { return SameShape(s, shape); });
        const std::size_t index = static_cast<std::size_t>(known - shapes.begin());
        quarters[t] = index;
        if (known == shapes.end()) {
            shape.index = index;
            shapes.push_back(std::move(shape));
        }
    }
    return shapes;
}

// The outline turned half round about the origin.
Outline Mirrored(Outline outline) {
    for (Point& p : outline) {
        p = {-p.x, -p.y};
    }
    return outline;
}

// A placed model's no-fit polygon for the model being placed, in platform coordinates.
struct NoFit {
    Outline points;
    std::vector<double> inverseLength; // of each edge, 0 for an edge of no length
    Box box;
};

NoFit MakeNoFit(const Outline& placedGrown, const Point& at, const Outline& mirrored) {
    NoFit f;
    f.points = MinkowskiSum(placedGrown, mirrored);
    for (Point& p : f.points) {
        p = p + at;
        f.box.Extend(p);
    }
    const std::size_t n = f.points.size();
    f.inverseLength.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Point e = f.points[(i + 1) % n] - f.points[i];
        const double length = std::sqrt(Dot(e, e));
        f.inverseLength[i] = length > 0.0 ? 1.0 / length : 0.0;
    }
    return f;
}

// True when p lies more than kInside inside the polygon.
bool DeepInside(const NoFit& f, const Point& p) {
    const std::size_t n = f.points.size();
    if (n < 3 || p.x <= f.box.minX || p.x >= f.box.maxX || p.y <= f.box.minY || p.y >= f.box.maxY) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = f.points[i];
        const Point& b = f.points[(i + 1) % n];
        if (Cross(b - a, p - a) * f.inverseLength[i] <= kInside) {
            return false;
        }
    }
    return true;
}

// The no-fit polygons filed by the grid cells their boxes cover.
class NoFitGrid {
public:
    explicit NoFitGrid(const std::vector<NoFit>& fits)
        : m_fits(fits) {
        Box all;
        double sizes = 0.0;
        for (const NoFit& f : fits) {
            if (!f.box.Empty()) {
                all.Cover(f.box);
                sizes += std::max(f.box.maxX - f.box.minX, f.box.maxY - f.box.minY);
            }
        }
        if (all.Empty()) {
            return;
        }
        m_origin = {all.minX, all.minY};
        m_cell = std::max(sizes / static_cast<double>(fits.size()), 1e-6);
        const double limit = 4.0 * static_cast<double>(fits.size()) + 16.0;
        const double across = (all.maxX - all.minX) / m_cell + 1.0;
        const double along = (all.maxY - all.minY) / m_cell + 1.0;
        if (across * along > limit) {
            m_cell *= std::sqrt(across * along / limit);
        }
        m_columns = static_cast<std::size_t>((all.maxX - all.minX) / m_cell) + 1;
        m_rows = static_cast<std::size_t>((all.maxY - all.minY) / m_cell) + 1;
        m_cells.resize(m_columns * m_rows);
        for (std::size_t k = 0; k < fits.size(); ++k) {
            const Box& b = fits[k].box;
            if (b.Empty()) {
                continue;
            }
            const std::size_t c0 = Column(b.minX);
            const std::size_t c1 = Column(b.maxX);
            const std::size_t r0 = Row(b.minY);
            const std::size_t r1 = Row(b.maxY);
            for (std::size_t r = r0; r <= r1; ++r) {
                for (std::size_t c = c0; c <= c1; ++c) {
                    m_cells[r * m_columns + c].push_back(k);
                }
            }
        }
    }

    // True when p lies deep inside one of the polygons.
    bool Blocked(const Point& p) const { return BlockedBy(p) != kNone; }

    // The first polygon p lies deep inside, kNone when there is none.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t BlockedBy(const Point& p) const {
        if (m_cells.empty()) {
            return kNone;
        }
        const double cx = (p.x - m_origin.x) / m_cell;
        const double cy = (p.y - m_origin.y) / m_cell;
        if (!(cx >= 0.0 && cy >= 0.0 && cx < static_cast<double>(m_columns) &&
              cy < static_cast<double>(m_rows))) {
            return kNone;
        }
        const auto& cell =
            m_cells[static_cast<std::size_t>(cy) * m_columns + static_cast<std::size_t>(cx)];
        const auto found = std::find_if(cell.begin(), cell.end(), [this, &p](std::size_t k) {
            return DeepInside(m_fits[k], p);
        });
        return found == cell.end() ? kNone : *found;
    }

private:
    std::size_t Column(double x) const {
        return std::min(m_columns - 1, static_cast<std::size_t>((x - m_origin.x) / m_cell));
    }
    std::size_t Row(double y) const {
        return std::min(m_rows - 1, static_cast<std::size_t>((y - m_origin.y) / m_cell));
    }

    const std::vector<NoFit>& m_fits;
    Point m_origin;
    double m_cell = 1.0;
    std::size_t m_columns = 0;
    std::size_t m_rows = 0;
    std::vector<std::vector<std::size_t>> m_cells;
};

// Where a model to place may touch a placed one, when they have more than one piece between
// them, relative to the placed one's centre: the boundary of the region the first may not
// enter (the parts of its pieces' no-fit polygons' edges that lie deep inside none of the
// others) and its corners, where the model touches the placed one in two places or at a
// corner. Worked out once for each pair of shapes.
struct Contact {
    std::vector<NoFit> fits; // the no-fit polygons of the pieces, two by two
    std::vector<Point> corners;
    std::vector<std::array<Point, 2>> edges;

    // A coarse grid over the polygons' box, kContactCells cells each way, each cell wholly
    // deep inside one of them, touched by none, or neither: a quick answer where the
    // polygons are not near.
    enum Cell : std::uint8_t { kFree, kNear, kTaken };
    Box box;
    double cellW = 1.0;
    double cellD = 1.0;
    std::vector<std::uint8_t> cells;
    std::vector<std::size_t> takers; // the polygon a taken cell lies in

    // The cell holding p, or npos outside the box.
    std::size_t CellOf(const Point& p) const {
        if (cells.empty() ||
            !(p.x >= box.minX && p.x <= box.maxX && p.y >= box.minY && p.y <= box.maxY)) {
            return static_cast<std::size_t>(-1);
        }
        return Index(p.y, box.minY, cellD) * kContactSide + Index(p.x, box.minX, cellW);
    }

    // The polygon that p lies deep inside by the grid (p in a taken cell), or npos.
    std::size_t TakerOf(const Point& p) const {
        const std::size_t at = CellOf(p);
        return at != static_cast<std::size_t>(-1) && cells[at] == kTaken
                   ? takers[at]
                   : static_cast<std::size_t>(-1);
    }

    // Files the polygons' cells.
    void File() {
        box = Box();
        for (const NoFit& f : fits) {
            if (!f.box.Empty()) {
                box.Cover(f.box);
            }
        }
        if (box.Empty()) {
            cells.clear();
            return;
        }
        cellW = std::max((box.maxX - box.minX) / kContactSide, 1e-12);
        cellD = std::max((box.maxY - box.minY) / kContactSide, 1e-12);
        cells.assign(kContactSide * kContactSide, kFree);
        takers.assign(kContactSide * kContactSide, 0);
        for (std::size_t k = 0; k < fits.size(); ++k) {
            const NoFit& f = fits[k];
            const std::size_t n = f.points.size();
            if (n < 3) {
                continue;
            }
            // Along the line at height y: where the polygon is deep.
            const auto deep = [&f, n](double y, double& lo, double& hi) {
                lo = -std::numeric_limits<double>::infinity();
                hi = std::numeric_limits<double>::infinity();
                for (std::size_t i = 0; i < n; ++i) {
                    const Point& a = f.points[i];
                    const Point e = f.points[(i + 1) % n] - a;
                    // Depth at x: (e.x (y - a.y) - e.y (x - a.x)) / |e| - kInside.
                    const double slope = -e.y * f.inverseLength[i];
                    const double base =
                        (e.x * (y - a.y) + e.y * a.x) * f.inverseLength[i] - kInside;
                    if (slope > 0.0) {
                        lo = std::max(lo, -base / slope);
                    } else if (slope < 0.0) {
                        hi = std::min(hi, -base / slope);
                    } else if (base <= 0.0) {
                        hi = -std::numeric_limits<double>::infinity();
                    }
                }
            };
            const std::size_t r0 = Index(f.box.minY, box.minY, cellD);
            const std::size_t r1 = Index(f.box.maxY, box.minY, cellD);
            const std::size_t c0 = Index(f.box.minX, box.minX, cellW);
            const std::size_t c1 = Index(f.box.maxX, box.minX, cellW);
            for (std::size_t r = r0; r <= r1; ++r) {
                const double y0 = box.minY + static_cast<double>(r) * cellD;
                const double y1 = y0 + cellD;
                double lo0 = 0.0;
                double hi0 = 0.0;
                double lo1 = 0.0;
                double hi1 = 0.0;
                deep(y0, lo0, hi0);
                deep(y1, lo1, hi1);
                // Deep over a cell where both its lines are (the deep part is convex); near
                // within the polygon's box.
                const double lo = std::max(lo0, lo1);
                const double hi = std::min(hi0, hi1);
                for (std::size_t c = c0; c <= c1; ++c) {
                    std::uint8_t& state = cells[r * kContactSide + c];
                    if (state == kTaken) {
                        continue;
                    }
                    const double x0 = box.minX + static_cast<double>(c) * cellW;
                    if (lo < x0 && x0 + cellW < hi) {
                        state = kTaken;
                        takers[r * kContactSide + c] = k;
                    } else {
                        state = kNear;
                    }
                }
            }
        }
    }

    // Turns everything by quarter turns about the origin, the grid with it.
    void Turn(int quarter) {
        const auto turned = [quarter](const Point& p) { return QuarterTurned(p, quarter); };
        for (Point& p : corners) {
            p = turned(p);
        }
        for (std::array<Point, 2>& e : edges) {
            e = {turned(e[0]), turned(e[1])};
        }
        for (NoFit& f : fits) {
            f.box = Box();
            for (Point& p : f.points) {
                p = turned(p);
                f.box.Extend(p);
            }
        }
        if (cells.empty() || quarter == 0) {
            return;
        }
        Box from = box;
        box = Box();
        box.Extend(turned({from.minX, from.minY}));
        box.Extend(turned({from.maxX, from.maxY}));
        if (quarter != 2) {
            std::swap(cellW, cellD);
        }
        std::vector<std::uint8_t> newCells(cells.size());
        std::vector<std::size_t> newTakers(takers.size());
        const std::size_t last = kContactSide - 1;
        for (std::size_t r = 0; r < kContactSide; ++r) {
            for (std::size_t c = 0; c < kContactSide; ++c) {
                // Where the cell (c, r) goes: a quarter turn takes x to y and y to -x.
                const std::size_t nc = quarter == 1 ? last - r : quarter == 2 ? last - c : r;
                const std::size_t nr = quarter == 1 ? c : quarter == 2 ? last - r : last - c;
                newCells[nr * kContactSide + nc] = cells[r * kContactSide + c];
                newTakers[nr * kContactSide + nc] = takers[r * kContactSide + c];
            }
        }
        cells = std::move(newCells);
        takers = std::move(newTakers);
    }

    // True when p, relative to the placed model, lies deep inside one of the polygons.
    bool Blocks(const Point& p, std::uint64_t& work) const {
        ++work;
        const std::size_t at = CellOf(p);
        if (at == static_cast<std::size_t>(-1) || cells[at] == kFree) {
            return false;
        }
        if (cells[at] == kTaken) {
            return true;
        }
        for (const NoFit& f : fits) {
            ++work;
            if (DeepInside(f, p)) {
                return true;
            }
        }
        return false;
    }

private:
    static std::size_t Index(double v, double origin, double size) {
        return std::min(kContactSide - 1,
                        static_cast<std::size_t>(std::max(0.0, (v - origin) / size)));
    }
};

// Narrows [from, to] to the t at which p + t way lies deep inside the convex polygon: false
// when none is left.
bool ClipDeep(const NoFit& f, const Point& p, const Point& way, double& from, double& to) {
    const std::size_t n = f.points.size();
    if (n < 3) {
        return false;
    }
    for (std::size_t i = 0; i < n && from < to; ++i) {
        const Point& a = f.points[i];
        const Point e = f.points[(i + 1) % n] - a;
        // Depth at t: c + d t, which must exceed kInside.
        const double c = Cross(e, p - a) * f.inverseLength[i] - kInside;
        const double d = Cross(e, way) * f.inverseLength[i];
        if (d == 0.0) {
            if (c <= 0.0) {
                return false;
            }
        } else if (d > 0.0) {
            from = std::max(from, -c / d);
        } else {
            to = std::min(to, -c / d);
        }
    }
    return from < to;
}

// How far p may go along the unit direction before it comes deep inside the polygon:
// infinity when it never does, 0 when it is deep inside already.
double Entry(const NoFit& f, const Point& p, const Point& way) {
    double from = -std::numeric_limits<double>::infinity();
    double to = std::numeric_limits<double>::infinity();
    if (!ClipDeep(f, p, way, from, to) || to <= 0.0) {
        return std::numeric_limits<double>::infinity();
    }
    return std::max(from, 0.0);
}

class ContactCache {
public:
    // The shapes of each form in quarter turns of its families (4 family + quarter), by form:
    // the contacts of two shapes are those of the first in its family's first turn and the
    // second turned by the difference, turned on.
    void SetQuarters(std::vector<std::array<const Shape*, 8>> quarters) {
        m_quarters = std::move(quarters);
    }

    // How many shapes there are (Shape::id below it): few enough, and the contacts found are
    // kept in a table by the two ids as well.
    void SetShapes(std::size_t count) {
        m_ids = count <= kMostTabledShapes ? count : 0;
        m_table.assign(m_ids * m_ids, nullptr);
    }

    // The steps taken in working out contacts: polygons made and edges cut, each one.
    std::uint64_t Work() const { return m_work; }

    const Contact& Of(const Shape& placed, const Shape& moving) {
        if (m_ids != 0) {
            const Contact*& tabled = m_table[placed.id * m_ids + moving.id];
            if (tabled == nullptr) {
                tabled = &Find(placed, moving);
            }
            return *tabled;
        }
        return Find(placed, moving);
    }

private:
    const Contact& Find(const Shape& placed, const Shape& moving) {
        const std::uint64_t key = Key(placed, moving);
        const auto found = m_contacts.find(key);
        if (found != m_contacts.end()) {
            return found->second;
        }
        if (placed.quarter < 0 || moving.quarter < 0 || placed.form >= m_quarters.size() ||
            moving.form >= m_quarters.size() ||
            m_quarters[placed.form][4 * static_cast<std::size_t>(placed.family)] == nullptr) {
            return m_contacts.emplace(key, Compute(placed, moving, m_work)).first->second;
        }
        const int turn = placed.quarter;
        const std::size_t relative = static_cast<std::size_t>((moving.quarter - turn + 4) % 4);
        const Shape* base = m_quarters[placed.form][4 * static_cast<std::size_t>(placed.family)];
        const Shape* other =
            m_quarters[moving.form][4 * static_cast<std::size_t>(moving.family) + relative];
        if (other == nullptr) {
            return m_contacts.emplace(key, Compute(placed, moving, m_work)).first->second;
        }
        const std::uint64_t baseKey = Key(*base, *other);
        auto baseFound = m_contacts.find(baseKey);
        if (baseFound == m_contacts.end()) {
            baseFound = m_contacts.emplace(baseKey, Compute(*base, *other, m_work)).first;
        }
        Contact turned = baseFound->second;
        turned.Turn(turn);
        return m_contacts.emplace(key, std::move(turned)).first->second;
    }

    static Contact Compute(const Shape& placed, const Shape& moving, std::uint64_t& work) {
        std::vector<NoFit> fits;
        for (const Outline& piece : placed.pieces) {
            for (const Outline& other : moving.pieces) {
                fits.push_back(MakeNoFit(piece, {0.0, 0.0}, Mirrored(other)));
            }
        }
        // The largest first: a place inside is mostly found inside one of them.
        std::vector<double> areas(fits.size());
        for (std::size_t k = 0; k < fits.size(); ++k) {
            areas[k] =
                (fits[k].box.maxX - fits[k].box.minX) * (fits[k].box.maxY - fits[k].box.minY);
        }
        std::vector<std::size_t> byArea(fits.size());
        for (std::size_t k = 0; k < byArea.size(); ++k) {
            byArea[k] = k;
        }
        std::stable_sort(byArea.begin(), byArea.end(),
                         [&areas](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
        std::vector<NoFit> sorted;
        sorted.reserve(fits.size());
        for (std::size_t k : byArea) {
            sorted.push_back(std::move(fits[k]));
        }
        fits = std::move(sorted);
        // Each edge less its parts deep inside other polygons; an edge whose ends lie deep
        // inside one other polygon lies wholly inside it. A corner in a cell of the coarse
        // grid wholly inside a polygon lies in that one.
        const NoFitGrid grid(fits);
        Contact contact;
        contact.fits = fits;
        contact.File();
        std::vector<std::pair<double, double>> kept;
        for (std::size_t k = 0; k < fits.size(); ++k) {
            const Outline& points = fits[k].points;
            std::vector<std::size_t> inside(points.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                const std::size_t taker = contact.TakerOf(points[i]);
                inside[i] = taker != static_cast<std::size_t>(-1) && taker != k
                                ? taker
                                : grid.BlockedBy(points[i]);
            }
            for (std::size_t i = 0; i < points.size(); ++i) {
                const std::size_t j = (i + 1) % points.size();
                if (inside[i] != NoFitGrid::kNone && inside[i] == inside[j]) {
                    continue;
                }
                const Point& a = points[i];
                const Point& b = points[j];
                kept.assign(1, {0.0, 1.0});
                work += fits.size();
                for (std::size_t g = 0; g < fits.size() && !kept.empty(); ++g) {
                    const Box& box = fits[g].box;
                    if (g == k || std::max(a.x, b.x) <= box.minX ||
                        std::min(a.x, b.x) >= box.maxX || std::max(a.y, b.y) <= box.minY ||
                        std::min(a.y, b.y) >= box.maxY) {
                        continue;
                    }
                    // The part of the edge (as parameters in [0, 1]) deep inside that one.
                    double from = 0.0;
                    double to = 1.0;
                    if (!ClipDeep(fits[g], a, b - a, from, to)) {
                        continue;
                    }
                    std::vector<std::pair<double, double>> rest;
                    for (const auto& [lo, hi] : kept) {
                        if (to <= lo || from >= hi) {
                            rest.emplace_back(lo, hi);
                            continue;
                        }
                        if (lo < from) {
                            rest.emplace_back(lo, from);
                        }
                        if (to < hi) {
                            rest.emplace_back(to, hi);
                        }
                    }
                    kept = std::move(rest);
                }
                for (const auto& [lo, hi] : kept) {
                    const Point from = lo == 0.0 ? a : a + (b - a) * lo;
                    const Point to = hi == 1.0 ? b : a + (b - a) * hi;
                    contact.edges.push_back({from, to});
                    contact.corners.push_back(from);
                    contact.corners.push_back(to);
                }
            }
        }
        std::vector<Point>& corners = contact.corners;
        std::sort(corners.begin(), corners.end(), [](const Point& a, const Point& b) {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        });
        corners.erase(std::unique(corners.begin(), corners.end(),
                                  [](const Point& a, const Point& b) {
                                      return std::fabs(a.x - b.x) <= kSame &&
                                             std::fabs(a.y - b.y) <= kSame;
                                  }),
                      corners.end());
        return contact;
    }

    // The pair's forms and shapes, packed into one number (forms below 2^24, shapes below 2^8).
    static std::uint64_t Key(const Shape& placed, const Shape& moving) {
        return (static_cast<std::uint64_t>(placed.form) << 40) |
               (static_cast<std::uint64_t>(placed.index) << 32) |
               (static_cast<std::uint64_t>(moving.form) << 8) |
               static_cast<std::uint64_t>(moving.index);
    }

    std::vector<std::array<const Shape*, 8>> m_quarters;
    std::unordered_map<std::uint64_t, Contact> m_contacts;
    std::size_t m_ids = 0;
    std::vector<const Contact*> m_table; // by the placed shape's id, then the other's
    std::uint64_t m_work = 0;
};

// Which cells of a coarse grid over the platform lie wholly inside a placed model's grown
// pieces: a quick test that a place is taken.
class Occupancy {
public:
    Occupancy(double halfWidth, double halfDepth, double cell)
        : m_origin{-halfWidth, -halfDepth}
        , m_cell(cell)
        , m_columns(static_cast<std::size_t>(2.0 * halfWidth / cell) + 1)
        , m_rows(static_cast<std::size_t>(2.0 * halfDepth / cell) + 1)
        , m_taken(m_columns * m_rows, false) {}

    // Takes the cells wholly inside the convex polygon moved to at.
    void Take(const Outline& polygon, const Point& at) {
        Box box;
        for (const Point& p : polygon) {
            box.Extend(p + at);
        }
        if (box.Empty() || polygon.size() < 3) {
            return;
        }
        // The polygon's reach along x at height y: where the line crosses its edges.
        const auto reach = [&](double y, double& lo, double& hi) {
            lo = std::numeric_limits<double>::infinity();
            hi = -std::numeric_limits<double>::infinity();
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const Point a = polygon[i] + at;
                const Point b = polygon[(i + 1) % polygon.size()] + at;
                if ((a.y <= y && y <= b.y) || (b.y <= y && y <= a.y)) {
                    const double x = a.y == b.y ? a.x : a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
                    lo = std::min(lo, a.y == b.y ? std::min(a.x, b.x) : x);
                    hi = std::max(hi, a.y == b.y ? std::max(a.x, b.x) : x);
                }
            }
        };
        const double first = std::floor((box.minY - m_origin.y) / m_cell);
        const double last = std::floor((box.maxY - m_origin.y) / m_cell);
        for (double r = std::max(first, 0.0); r <= last && r < static_cast<double>(m_rows); ++r) {
            const double y0 = m_origin.y + r * m_cell;
            const double y1 = y0 + m_cell;
            double lo0 = 0.0;
            double hi0 = 0.0;
            double lo1 = 0.0;
            double hi1 = 0.0;
            reach(y0, lo0, hi0);
            reach(y1, lo1, hi1);
            // A convex polygon's reach over the row is that of its narrower end.
            const double lo = std::max(lo0, lo1) + kInside;
            const double hi = std::min(hi0, hi1) - kInside;
            if (!(lo < hi)) {
                continue;
            }
            const double c0 = std::ceil((lo - m_origin.x) / m_cell);
            const double c1 = std::floor((hi - m_origin.x) / m_cell) - 1.0;
            for (double c = std::max(c0, 0.0); c <= c1 && c < static_cast<double>(m_columns); ++c) {
                m_taken[static_cast<std::size_t>(r) * m_columns + static_cast<std::size_t>(c)] =
                    true;
            }
        }
    }

    // True when p lies in a cell taken.
    bool Taken(const Point& p) const {
        const double cx = (p.x - m_origin.x) / m_cell;
        const double cy = (p.y - m_origin.y) / m_cell;
        if (!(cx >= 0.0 && cy >= 0.0 && cx < static_cast<double>(m_columns) &&
              cy < static_cast<double>(m_rows))) {
            return false;
        }
        return m_taken[static_cast<std::size_t>(cy) * m_columns + static_cast<std::size_t>(cx)];
    }

private:
    Point m_origin;
    double m_cell;
    std::size_t m_columns;
    std::size_t m_rows;
    std::vector<bool> m_taken;
};

struct Placed {
    const Shape* shape;
    Point at; // the centre of its hull's box
};

// How good a position is; smaller is better, compared in this order.
struct Score {
    // The pile's box, measured in the limits: its larger side squared plus its area, which
    // favours small boxes that are not long strips.
    double size = std::numeric_limits<double>::infinity();
    double distance = 0.0; // from the pile's front left corner, squared
    std::size_t shape = 0;
    Point at;

    bool operator<(const Score& o) const {
        if (size != o.size) {
            return size < o.size;
        }
        if (distance != o.distance) {
            return distance < o.distance;
        }
        if (shape != o.shape) {
            return shape < o.shape;
        }
        if (at.x != o.at.x) {
            return at.x < o.at.x;
        }
        return at.y < o.at.y;
    }
};

// The cells of the occupancy grid along the longer side of its reach.
constexpr double kOccupancyCells = 512.0;
// How many times a place found slides down and left until it touches.
constexpr int kSlides = 4;

// How a packer scores a place: by the pile's box, its larger side squared weighted against
// its area, then by the distance from the pile's front left corner; or, with a strip width,
// within a strip of that width, by the pile's depth, then lowest first, then leftmost.
struct Mode {
    double sideWeight = 1.0;
    double stripWidth = 0.0; // 0: no strip
};

class Packer {
public:
    // nesting: some model has more than one piece, so that models may go into each other's
    // notches and openings.
    Packer(const Platform& platform, const Mode& mode, ContactCache& corners, bool nesting,
           std::uint64_t& work)
        : m_limitW(mode.stripWidth > 0.0
                       ? std::min(mode.stripWidth, platform.width - 2.0 * platform.margin)
                       : platform.width - 2.0 * platform.margin)
        , m_limitD(platform.depth - 2.0 * platform.margin)
        , m_sideWeight(mode.sideWeight)
        , m_strip(mode.stripWidth > 0.0)
        , m_corners(corners)
        , m_nesting(nesting)
        , m_work(work)
        , m_occupancy(m_limitW, m_limitD,
                      std::max(2.0 * std::max(m_limitW, m_limitD) / kOccupancyCells, 1e-6)) {}

    // Places the shape's model where it scores best, or returns false when it does not fit.
    bool Place(const std::vector<Shape>& shapes, std::size_t& chosen, Point& at) {
        Score best;
        bool found = false;
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            Score score;
            if (BestPlace(shapes[s], s, best, score) && (!found || score < best)) {
                best = score;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
        chosen = best.shape;
        at = best.at;
        PlaceAt(shapes, chosen, at);
        return true;
    }

    // Places the shape's model there, searching nothing.
    void PlaceAt(const std::vector<Shape>& shapes, std::size_t chosen, const Point& at) {
        m_placed.push_back({&shapes[chosen], at});
        if (m_nesting) {
            for (const Outline& piece : shapes[chosen].pieces) {
                m_occupancy.Take(piece, at);
            }
        }
        m_pile.Cover(Bounds(shapes[chosen], at));
    }

    const Box& Pile() const { return m_pile; }

private:
    Score Evaluate(const Shape& shape, std::size_t index, const Point& p) const {
        Box box = m_pile;
        box.Extend({p.x + shape.lowX, p.y + shape.lowY});
        box.Extend({p.x + shape.highX, p.y + shape.highY});
        const double w = box.maxX - box.minX;
        const double d = box.maxY - box.minY;
        Score score;
        score.shape = index;
        score.at = p;
        if (m_strip) {
            score.size = d / m_limitD;
            score.distance = p.y + shape.lowY;
            return score;
        }
        const double across = w / m_limitW;
        const double along = d / m_limitD;
        const double side = std::max(across, along);
        score.size = m_sideWeight * side * side + across * along;
        if (!m_pile.Empty()) {
            // Towards the pile's front left corner: the models line up in its holes.
            const Point corner{m_pile.minX - shape.lowX, m_pile.minY - shape.lowY};
            score.distance = Dot(p - corner, p - corner);
        }
        score.shape = index;
        score.at = p;
        return score;
    }

    // A score no place of the shape in the box (within allowed) can beat: the smallest pile
    // and the least distance the box allows, each on its own.
    Score LowerBound(const Shape& shape, std::size_t index, const Box& box,
                     const Box& allowed) const {
        Score bound;
        bound.shape = index;
        bound.at = {-std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};
        const double lowX = std::max(box.minX, allowed.minX);
        const double highX = std::min(box.maxX, allowed.maxX);
        const double lowY = std::max(box.minY, allowed.minY);
        const double highY = std::min(box.maxY, allowed.maxY);
        if (!(lowX <= highX && lowY <= highY)) {
            return Score{}; // no place at all: scores infinity
        }
        // Along one axis, the place in [lo, hi] that keeps the pile narrowest: where the
        // model stays within the pile, or sticks out of it least.
        const auto narrowest = [](double lo, double hi, double pileLow, double pileHigh, double low,
                                  double high) {
            const double a = std::min(pileLow - low, pileHigh - high);
            const double b = std::max(pileLow - low, pileHigh - high);
            return hi < a ? hi : (lo > b ? lo : std::max(lo, a));
        };
        const Point p{narrowest(lowX, highX, m_pile.minX, m_pile.maxX, shape.lowX, shape.highX),
                      narrowest(lowY, highY, m_pile.minY, m_pile.maxY, shape.lowY, shape.highY)};
        bound.size = Evaluate(shape, index, p).size * (1.0 - 1e-12);
        if (m_strip) {
            const double bottom = lowY + shape.lowY;
            bound.distance = bottom - std::fabs(bottom) * 1e-12;
            return bound;
        }
        const Point corner{m_pile.minX - shape.lowX, m_pile.minY - shape.lowY};
        const Point nearest{std::clamp(corner.x, lowX, highX), std::clamp(corner.y, lowY, highY)};
        bound.distance = Dot(nearest - corner, nearest - corner) * (1.0 - 1e-12);
        return bound;
    }

    // Where the shape's model may go: false when it does not fit, or when the pile leaves it
    // no room; otherwise its best free position that scores below `bound`.
    bool BestPlace(const Shape& shape, std::size_t index, const Score& bound, Score& result) {
        if (shape.highX - shape.lowX > m_limitW || shape.highY - shape.lowY > m_limitD) {
            return false;
        }
        if (m_placed.empty()) {
            result = Evaluate(shape, index, {0.0, 0.0});
            return true;
        }
        // Where the model's centre may go so that the pile stays within the limits.
        Box allowed;
        allowed.minX = m_pile.maxX - m_limitW - shape.lowX;
        allowed.maxX = m_pile.minX + m_limitW - shape.highX;
        allowed.minY = m_pile.maxY - m_limitD - shape.lowY;
        allowed.maxY = m_pile.minY + m_limitD - shape.highY;
        if (allowed.Empty()) {
            return false;
        }
        return m_nesting ? NestingBestFor(shape, index, bound, allowed, result)
                         : BestFor(shape, index, bound, allowed, result);
    }

    // The lines where the model lines up with a placed one, with the pile, or meets the
    // limits: along X, then along Y.
    struct Lines {
        std::array<double, 6> xs;
        std::array<double, 6> ys;
    };
    Lines LinesBy(const Placed& owner, const Shape& shape, const Box& allowed) const {
        return {{owner.at.x + owner.shape->lowX - shape.lowX,
                 owner.at.x + owner.shape->highX - shape.highX, m_pile.minX - shape.lowX,
                 m_pile.maxX - shape.highX, allowed.minX, allowed.maxX},
                {owner.at.y + owner.shape->lowY - shape.lowY,
                 owner.at.y + owner.shape->highY - shape.highY, m_pile.minY - shape.lowY,
                 m_pile.maxY - shape.highY, allowed.minY, allowed.maxY}};
    }

    // Considers where the edge a -> b crosses each line, found on the transposed edge for Y.
    template <typename Consider>
    static void CrossLines(const Point& a, const Point& b, const Lines& lines,
                           const Consider& consider) {
        for (int axis = 0; axis < 2; ++axis) {
            const double from = axis == 0 ? a.x : a.y;
            const double to = axis == 0 ? b.x : b.y;
            const double fromOther = axis == 0 ? a.y : a.x;
            const double toOther = axis == 0 ? b.y : b.x;
            for (double line : axis == 0 ? lines.xs : lines.ys) {
                if ((from < line && line < to) || (to < line && line < from)) {
                    const double other =
                        fromOther + (line - from) / (to - from) * (toOther - fromOther);
                    consider(axis == 0 ? Point{line, other} : Point{other, line});
                }
            }
        }
    }

    // The best free position of the shape within allowed that scores below `bound`, where
    // every model is its grown hull alone (one piece): each placed model gives one no-fit
    // polygon, whose corners and crossings with the lines are the candidates.
    bool BestFor(const Shape& shape, std::size_t index, const Score& bound, const Box& allowed,
                 Score& result) {
        const Outline mirrored = Mirrored(shape.pieces.front());
        std::vector<NoFit> fits;
        fits.reserve(m_placed.size());
        std::vector<std::size_t> owners; // the placed model of each polygon
        owners.reserve(m_placed.size());
        for (std::size_t o = 0; o < m_placed.size(); ++o) {
            const Placed& placed = m_placed[o];
            NoFit f = MakeNoFit(placed.shape->pieces.front(), placed.at, mirrored);
            if (f.box.maxX < allowed.minX || f.box.minX > allowed.maxX ||
                f.box.maxY < allowed.minY || f.box.minY > allowed.maxY) {
                continue;
            }
            fits.push_back(std::move(f));
            owners.push_back(o);
        }
        const NoFitGrid grid(fits);
        bool found = false;
        Score best = bound;
        const auto consider = [&](const Point& p) {
            if (p.x < allowed.minX || p.x > allowed.maxX || p.y < allowed.minY ||
                p.y > allowed.maxY) {
                return;
            }
            const Score score = Evaluate(shape, index, p);
            if (score < best && !grid.Blocked(p)) {
                best = score;
                found = true;
            }
        };
        consider({allowed.minX, allowed.minY});
        consider({allowed.maxX, allowed.minY});
        consider({allowed.minX, allowed.maxY});
        consider({allowed.maxX, allowed.maxY});
        // No place in a polygon's box can score below its lower bound. The latest models
        // first: they stand at the pile's edge, where the free places are, and a good place
        // found early spares testing the worse ones. The best place does not depend on this
        // order: the scores order every candidate, and a model is passed over only where none
        // of its places could win.
        for (std::size_t k = fits.size(); k-- > 0;) {
            const NoFit& f = fits[k];
            if (f.box.Empty() || !(LowerBound(shape, index, f.box, allowed) < best)) {
                continue;
            }
            const Lines lines = LinesBy(m_placed[owners[k]], shape, allowed);
            const std::size_t n = f.points.size();
            for (std::size_t i = 0; i < n; ++i) {
                const Point& a = f.points[i];
                consider(a);
                CrossLines(a, f.points[(i + 1) % n], lines, consider);
            }
        }
        if (found) {
            result = best;
        }
        return found;
    }

    // As BestFor, when models may have several pieces: the placed models are taken in the
    // order of their lower bounds, and a placed model's polygons are made only where a
    // candidate that could win needs them; a place whose probe falls in a taken cell is
    // taken. The candidates are also the corners of the region a placed model's pieces keep
    // the model out of, where it touches that one in two places.
    bool NestingBestFor(const Shape& shape, std::size_t index, const Score& bound,
                        const Box& allowed, Score& result) {
        // Where each placed model's polygons lie: its grown box and the model's mirrored.
        const std::size_t count = m_placed.size();
        std::vector<Box>& reach = m_reach;
        reach.assign(count, Box());
        Box all;
        for (std::size_t o = 0; o < count; ++o) {
            const Placed& placed = m_placed[o];
            const Box& own = placed.shape->grownBox;
            Box& r = reach[o];
            r.minX = placed.at.x + own.minX - shape.grownBox.maxX;
            r.maxX = placed.at.x + own.maxX - shape.grownBox.minX;
            r.minY = placed.at.y + own.minY - shape.grownBox.maxY;
            r.maxY = placed.at.y + own.maxY - shape.grownBox.minY;
            if (r.maxX < allowed.minX || r.minX > allowed.maxX || r.maxY < allowed.minY ||
                r.minY > allowed.maxY) {
                r = Box();
                continue;
            }
            all.Cover(r);
        }
        // The placed models filed by the cells of a grid their reaches cover: each cell's
        // models lie between its start and the next cell's.
        const double across = std::max(all.maxX - all.minX, all.maxY - all.minY);
        const std::size_t side = std::max<std::size_t>(
            1, std::min<std::size_t>(
                   64, static_cast<std::size_t>(std::sqrt(static_cast<double>(count)) * 2.0)));
        const double cell = std::max(across / static_cast<double>(side), 1e-9);
        const auto cellOf = [&](double v, double origin) {
            return std::min(side - 1, static_cast<std::size_t>(std::max(0.0, (v - origin) / cell)));
        };
        std::vector<std::size_t>& starts = m_cellStarts;
        std::vector<std::size_t>& filed = m_cellModels;
        starts.assign(side * side + 1, 0);
        // The reaches, the grid and the bounds below take a few steps for each model.
        m_work += 4 * count + side * side;
        if (!all.Empty()) {
            for (int pass = 0; pass < 2; ++pass) {
                for (std::size_t o = 0; o < count; ++o) {
                    if (reach[o].Empty()) {
                        continue;
                    }
                    for (std::size_t r = cellOf(reach[o].minY, all.minY);
                         r <= cellOf(reach[o].maxY, all.minY); ++r) {
                        for (std::size_t c = cellOf(reach[o].minX, all.minX);
                             c <= cellOf(reach[o].maxX, all.minX); ++c) {
                            if (pass == 0) {
                                ++starts[r * side + c + 1];
                            } else {
                                filed[starts[r * side + c]++] = o;
                            }
                        }
                    }
                }
                if (pass == 0) {
                    for (std::size_t k = 1; k < starts.size(); ++k) {
                        starts[k] += starts[k - 1];
                    }
                    filed.resize(starts.back());
                } else {
                    // Each start moved to the next cell's: move them back.
                    for (std::size_t k = starts.size() - 1; k > 0; --k) {
                        starts[k] = starts[k - 1];
                    }
                    starts[0] = 0;
                }
            }
        }
        // The placed models' no-fit polygons, relative to them, worked out once for each pair
        // of shapes.
        std::vector<const Contact*>& contacts = m_contactsOf;
        contacts.assign(count, nullptr);
        const auto contactOf = [&](std::size_t o) -> const Contact& {
            if (contacts[o] == nullptr) {
                contacts[o] = &m_corners.Of(*m_placed[o].shape, shape);
            }
            return *contacts[o];
        };
        const auto blocked = [&](const Point& p) {
            for (const Point& probe : shape.probes) {
                if (m_occupancy.Taken(p + probe)) {
                    return true;
                }
            }
            if (all.Empty() || p.x < all.minX || p.x > all.maxX || p.y < all.minY ||
                p.y > all.maxY) {
                return false;
            }
            const std::size_t at = cellOf(p.y, all.minY) * side + cellOf(p.x, all.minX);
            for (std::size_t k = starts[at]; k < starts[at + 1]; ++k) {
                const std::size_t o = filed[k];
                const Box& r = reach[o];
                if (p.x <= r.minX || p.x >= r.maxX || p.y <= r.minY || p.y >= r.maxY) {
                    continue;
                }
                if (contactOf(o).Blocks(p - m_placed[o].at, m_work)) {
                    return true;
                }
            }
            return false;
        };
        bool found = false;
        Score best = bound;
        const auto consider = [&](const Point& p) {
            if (p.x < allowed.minX || p.x > allowed.maxX || p.y < allowed.minY ||
                p.y > allowed.maxY) {
                return;
            }
            ++m_work;
            const Score score = Evaluate(shape, index, p);
            if (score < best && !blocked(p)) {
                best = score;
                found = true;
            }
        };
        consider({allowed.minX, allowed.minY});
        consider({allowed.maxX, allowed.minY});
        consider({allowed.minX, allowed.maxY});
        consider({allowed.maxX, allowed.maxY});
        // The placed models whose reach holds a place that could win, the most promising
        // first, the latest first among equals.
        std::vector<std::pair<Score, std::size_t>>& order = m_order;
        order.clear();
        for (std::size_t o = 0; o < count; ++o) {
            if (!reach[o].Empty()) {
                order.emplace_back(LowerBound(shape, index, reach[o], allowed), o);
            }
        }
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.first < b.first || (!(b.first < a.first) && a.second > b.second);
        });
        for (const auto& [lower, o] : order) {
            if (!(lower < best)) {
                break;
            }
            const Placed& owner = m_placed[o];
            const Lines lines = LinesBy(owner, shape, allowed);
            const Contact& contact = contactOf(o);
            for (const Point& p : contact.corners) {
                consider(p + owner.at);
            }
            for (const std::array<Point, 2>& e : contact.edges) {
                ++m_work;
                CrossLines(e[0] + owner.at, e[1] + owner.at, lines, consider);
            }
        }
        if (!found) {
            return false;
        }
        // The place found slid towards the pile's front left corner until it touches: down,
        // then left, while that moves it, within the pile's box.
        const auto slide = [&](const Point& from, const Point& way, double room) {
            Box swept;
            swept.Extend(from);
            swept.Extend(from + way * room);
            double travel = room;
            for (std::size_t o = 0; o < count; ++o) {
                const Box& r = reach[o];
                if (r.Empty() || r.maxX < swept.minX || r.minX > swept.maxX ||
                    r.maxY < swept.minY || r.minY > swept.maxY) {
                    continue;
                }
                const Point at = m_placed[o].at;
                for (const NoFit& f : contactOf(o).fits) {
                    if (f.box.maxX + at.x < swept.minX || f.box.minX + at.x > swept.maxX ||
                        f.box.maxY + at.y < swept.minY || f.box.minY + at.y > swept.maxY) {
                        continue;
                    }
                    ++m_work;
                    travel = std::min(travel, Entry(f, from - at, way));
                }
            }
            return travel;
        };
        Point at = best.at;
        for (int step = 0; step < kSlides; ++step) {
            bool moved = false;
            for (int axis = 1; axis >= 0; --axis) {
                const double stop = axis == 1 ? std::max(allowed.minY, m_pile.minY - shape.lowY)
                                              : std::max(allowed.minX, m_pile.minX - shape.lowX);
                const double room = (axis == 1 ? at.y : at.x) - stop;
                if (!(room > 0.0)) {
                    continue;
                }
                const Point way = axis == 1 ? Point{0.0, -1.0} : Point{-1.0, 0.0};
                const double travel = slide(at, way, room);
                if (travel > kSame) {
                    at = at + way * travel;
                    moved = true;
                }
            }
            if (!moved) {
                break;
            }
        }
        if (at.x != best.at.x || at.y != best.at.y) {
            const Score slid = Evaluate(shape, index, at);
            if (slid < best && !blocked(at)) {
                best = slid;
            }
        }
        result = best;
        return true;
    }

    double m_limitW;
    double m_limitD;
    double m_sideWeight;
    bool m_strip;
    ContactCache& m_corners;
    bool m_nesting;
    std::uint64_t& m_work; // steps taken: places scored, polygons tested, edges crossed
    Occupancy m_occupancy;
    std::vector<Placed> m_placed;
    Box m_pile;
    // Working storage of NestingBestFor, kept from one call to the next.
    std::vector<Box> m_reach;
    std::vector<std::size_t> m_cellStarts;
    std::vector<std::size_t> m_cellModels;
    std::vector<const Contact*> m_contactsOf;
    std::vector<std::pair<Score, std::size_t>> m_order;
};

double HullArea(const Outline& hull) {
    double area = 0.0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        area += Cross(hull[i], hull[(i + 1) % hull.size()]);
    }
    return area * 0.5;
}

// One plate's packing of some of the models.
struct Attempt {
    std::vector<bool> placed;
    std::vector<std::size_t> chosen;
    std::vector<Point> at;
    std::size_t count = 0;
    Box pile;
    bool hulls = false; // packed as hulls: chosen counts the hull shapes
};

double BoxArea(const Box& b) {
    return b.Empty() ? 0.0 : (b.maxX - b.minX) * (b.maxY - b.minY);
}

// The models prepared for packing: their shapes, largest outline first.
struct Prepared {
    std::vector<std::vector<Shape>> shapes;
    // Where some model has more than one piece: every model's shapes as its hull alone.
    std::vector<std::vector<Shape>> hullShapes;
    std::vector<std::size_t> order;
    // By form: the shapes of its families' quarter turns (null where it has none).
    std::vector<std::array<const Shape*, 8>> quarters;
    // Some model has more than one piece.
    bool nesting = false;
    // By form: the id of its first shape; and how many ids there are.
    std::vector<std::size_t> firstId;
    std::size_t shapeCount = 0;
    // By model: its outline's area (that of its grown pieces) and its box's longer side.
    std::vector<double> outlineAreas;
    std::vector<double> lengths;
};

Prepared Prepare(const std::vector<Item>& items, const Platform& platform) {
    const double growth = platform.spacing * 0.5;
    Prepared prepared;
    prepared.shapes.resize(items.size());
    std::vector<double> areas(items.size());
    std::vector<Item> forms;
    std::vector<Outline> hulls(items.size()); // relative to their box centres
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Outlines relative to their own box centre, so that large coordinates lose nothing.
        Item local = items[i];
        const Box box = BoxOf(local.hull);
        if (!box.Empty()) {
            const Point centre = box.Centre();
            for (Point& p : local.hull) {
                p = p - centre;
            }
            for (Outline& piece : local.pieces) {
                for (Point& p : piece) {
                    p = p - centre;
                }
            }
        }
        if (local.pieces.size() == 1) {
            local.pieces.clear(); // one piece: the hull itself
        }
        hulls[i] = local.hull;
        // Copies of one model share their shapes' corners.
        const auto same = [&local](const Item& f) {
            const auto samePoints = [](const Outline& a, const Outline& b) {
                return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                                          [](const Point& p, const Point& q) {
                                                              return p.x == q.x && p.y == q.y;
                                                          });
            };
            return f.footprintTurn == local.footprintTurn && samePoints(f.hull, local.hull) &&
                   f.pieces.size() == local.pieces.size() &&
                   std::equal(f.pieces.begin(), f.pieces.end(), local.pieces.begin(), samePoints);
        };
        const std::size_t form = static_cast<std::size_t>(
            std::find_if(forms.begin(), forms.end(), same) - forms.begin());
        if (form == forms.size()) {
            forms.push_back(local);
        }
        std::array<std::size_t, 8> quarters;
        quarters.fill(static_cast<std::size_t>(-1));
        prepared.shapes[i] = ShapesOf(local, growth, quarters);
        if (form == prepared.firstId.size()) {
            prepared.firstId.push_back(prepared.shapeCount);
            prepared.shapeCount += prepared.shapes[i].size();
        }
        for (Shape& s : prepared.shapes[i]) {
            s.form = form;
            s.id = prepared.firstId[form] + s.index;
        }
        if (form == prepared.quarters.size()) {
            std::array<const Shape*, 8> turned{};
            for (std::size_t q = 0; q < 8; ++q) {
                if (quarters[q] < prepared.shapes[i].size()) {
                    turned[q] = &prepared.shapes[i][quarters[q]];
                }
            }
            prepared.quarters.push_back(turned);
        }
        areas[i] = HullArea(local.hull);
        prepared.nesting = prepared.nesting || !local.pieces.empty();
    }
    prepared.outlineAreas.resize(items.size(), 0.0);
    prepared.lengths.resize(items.size(), 0.0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (prepared.shapes[i].empty()) {
            continue;
        }
        const Shape& s = prepared.shapes[i][0];
        for (const Outline& piece : s.pieces) {
            prepared.outlineAreas[i] += HullArea(piece);
        }
        prepared.lengths[i] = std::max(s.highX - s.lowX, s.highY - s.lowY);
    }
    if (prepared.nesting) {
        prepared.hullShapes.resize(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item hull;
            hull.hull = std::move(hulls[i]);
            hull.footprintTurn = items[i].footprintTurn;
            std::array<std::size_t, 8> quarters{};
            prepared.hullShapes[i] = ShapesOf(hull, growth, quarters);
        }
    }
    prepared.order.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        prepared.order[i] = i;
    }
    std::stable_sort(prepared.order.begin(), prepared.order.end(),
                     [&areas](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
    return prepared;
}

// The search's budget for a plate of that many models.
std::uint64_t SearchSteps(const Platform& platform, std::size_t models) {
    const std::uint64_t n = models;
    return std::min(platform.searchSteps, kSearchStepsPerPair * n * n);
}

bool Better(const Attempt& a, const Attempt& b) {
    return a.count > b.count || (a.count == b.count && BoxArea(a.pile) < BoxArea(b.pile));
}

// Packs the models in the order given, scored in one mode; the first `replayed` of them
// stand where they stood in `from` (searched no more).
Attempt PackInOrder(const std::vector<std::vector<Shape>>& shapes,
                    const std::vector<std::size_t>& order, const Platform& platform,
                    const Mode& mode, bool nesting, ContactCache& corners, const Attempt* from,
                    std::size_t replayed, std::uint64_t& work) {
    const std::size_t n = shapes.size();
    Attempt attempt{std::vector<bool>(n, false), std::vector<std::size_t>(n, 0),
                    std::vector<Point>(n), 0, Box()};
    Packer packer(platform, mode, corners, nesting, work);
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t i = order[k];
        if (shapes[i].empty()) {
            continue;
        }
        if (k < replayed && from != nullptr) {
            if (from->placed[i]) {
                attempt.chosen[i] = from->chosen[i];
                attempt.at[i] = from->at[i];
                packer.PlaceAt(shapes[i], attempt.chosen[i], attempt.at[i]);
                attempt.placed[i] = true;
                ++attempt.count;
            }
            continue;
        }
        if (packer.Place(shapes[i], attempt.chosen[i], attempt.at[i])) {
            attempt.placed[i] = true;
            ++attempt.count;
        }
    }
    attempt.pile = packer.Pile();
    return attempt;
}

// Numbers for the search, the same on every machine (xorshift).
class Draws {
public:
    explicit Draws(std::uint32_t seed)
        : m_state(seed | 1U) {}
    // One of 0 to count - 1 (count above 0).
    std::size_t Below(std::size_t count) {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<std::size_t>(m_state % static_cast<std::uint32_t>(count));
    }

private:
    std::uint32_t m_state;
};

// Packs the models of `which` (in that order) on one empty plate, the best of the side
// weights tried: the most models, then the smallest box. Where models have several pieces,
// their hulls alone are packed too (the packing of hulls of old), and the order of the best
// packing is searched until the budget of steps is spent: two models change places, and the
// packing is kept when it is no worse.
Attempt PackPlate(const Prepared& prepared, const std::vector<std::size_t>& which,
                  const Platform& platform, ContactCache& corners, std::uint64_t budget) {
    Attempt best;
    Mode bestMode;
    std::uint64_t work = 0;
    const std::size_t tries = which.size() <= kFewModels ? 3 : 2;
    std::vector<Mode> modes;
    for (std::size_t w = 0; w < tries; ++w) {
        modes.push_back({kSideWeights[w], 0.0});
    }
    if (prepared.nesting) {
        // Strips of widths around the side of a square holding the hulls at a good density,
        // no narrower than the widest model needs.
        double area = 0.0;
        double narrowest = 0.0;
        for (std::size_t i : which) {
            const std::vector<Shape>& shapes = prepared.shapes[i];
            if (shapes.empty()) {
                continue;
            }
            area += 4.0 * shapes[0].halfW * shapes[0].halfD;
            double least = std::numeric_limits<double>::infinity();
            for (const Shape& s : shapes) {
                least = std::min(least, s.highX - s.lowX);
            }
            narrowest = std::max(narrowest, least);
        }
        for (double share : kStripShares) {
            modes.push_back({1.0, std::max(narrowest, share * std::sqrt(area))});
        }
    }
    // Where models have several pieces, also the largest outline first (a frame's is less
    // than its hull) and the longest first.
    std::vector<std::vector<std::size_t>> orders = {which};
    if (prepared.nesting) {
        for (const auto& key : {prepared.outlineAreas, prepared.lengths}) {
            std::vector<std::size_t> order = which;
            std::stable_sort(order.begin(), order.end(),
                             [&key](std::size_t a, std::size_t b) { return key[a] > key[b]; });
            orders.push_back(order);
        }
    }
    std::vector<std::size_t> bestOrder = which;
    for (const std::vector<std::size_t>& order : orders) {
        for (const Mode& mode : modes) {
            Attempt attempt = PackInOrder(prepared.shapes, order, platform, mode, prepared.nesting,
                                          corners, nullptr, 0, work);
            if (best.placed.empty() || Better(attempt, best)) {
                best = std::move(attempt);
                bestMode = mode;
                bestOrder = order;
            }
        }
    }
    if (!prepared.nesting) {
        return best;
    }
    Attempt hulls;
    for (std::size_t w = 0; w < tries; ++w) {
        Attempt attempt = PackInOrder(prepared.hullShapes, which, platform, {kSideWeights[w], 0.0},
                                      false, corners, nullptr, 0, work);
        if (hulls.placed.empty() || Better(attempt, hulls)) {
            hulls = std::move(attempt);
        }
    }
    hulls.hulls = true;
    // Late acceptance: a change is kept when it is no worse than the packing before it or
    // than the one kHistory changes ago, so that the search leaves a local best.
    std::vector<std::size_t> order = bestOrder;
    Attempt current = best;
    std::vector<std::pair<std::size_t, double>> history(kHistory,
                                                        {current.count, BoxArea(current.pile)});
    const auto noWorse = [](const Attempt& a, const std::pair<std::size_t, double>& b) {
        return a.count > b.first || (a.count == b.first && BoxArea(a.pile) <= b.second);
    };
    Draws draws(static_cast<std::uint32_t>(which.size()) * 2654435761U);
    const std::size_t n = order.size();
    const std::uint64_t start = work + corners.Work();
    // No pile can be smaller than the box of its largest model: a pile that small is kept.
    double smallest = 0.0;
    for (std::size_t i : which) {
        double least = std::numeric_limits<double>::infinity();
        for (const Shape& s : prepared.shapes[i]) {
            least = std::min(least, (s.highX - s.lowX) * (s.highY - s.lowY));
        }
        if (!prepared.shapes[i].empty()) {
            smallest = std::max(smallest, least);
        }
    }
    const std::size_t most = kChangesPerPair * n * n;
    for (std::size_t step = 0; work + corners.Work() - start < budget && n >= 2 && step < most &&
                               !(best.count == n && BoxArea(best.pile) <= smallest);
         ++step) {
        // Two models change places, mostly near each other in the order.
        const std::size_t i = draws.Below(n - 1);
        const std::size_t reach = std::min<std::size_t>(n - 1 - i, draws.Below(4) == 0 ? n : 6);
        const std::size_t j = i + 1 + draws.Below(reach);
        std::vector<std::size_t> next = order;
        std::swap(next[i], next[j]);
        Attempt attempt = PackInOrder(prepared.shapes, next, platform, bestMode, true, corners,
                                      &current, i, work);
        std::pair<std::size_t, double>& before = history[step % kHistory];
        if (noWorse(attempt, {current.count, BoxArea(current.pile)}) || noWorse(attempt, before)) {
            current = std::move(attempt);
            order = std::move(next);
            if (Better(current, best)) {
                best = current;
            }
        }
        before = {current.count, BoxArea(current.pile)};
    }
    return Better(hulls, best) ? hulls : best;
}

// Sets the placed models of the attempt on the plate, the pile centred on the platform.
void Settle(const Prepared& prepared, const Attempt& attempt, int plate,
            std::vector<Placement>& result) {
    const Box& pile = attempt.pile;
    const Point centre = pile.Empty() ? Point{} : pile.Centre();
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (attempt.placed[i]) {
            const std::vector<Shape>& shapes =
                attempt.hulls ? prepared.hullShapes[i] : prepared.shapes[i];
            result[i].turn = shapes[attempt.chosen[i]].turn;
            result[i].centre = attempt.at[i] - centre;
            result[i].plate = plate;
        }
    }
}

// Stands the models in columns to the right of the platform, front to back, each in its
// smallest box.
void StandBeside(const Prepared& prepared, const std::vector<std::size_t>& left,
                 const Platform& platform, std::vector<Placement>& result) {
    const double front = -platform.depth * 0.5;
    double columnX = platform.width * 0.5 + std::max(platform.spacing, platform.margin);
    double columnWidth = 0.0;
    double y = front;
    for (std::size_t i : left) {
        const std::vector<Shape>& shapes = prepared.shapes[i];
        const Shape* best = &shapes[0];
        for (const Shape& s : shapes) {
            const double area = (s.highX - s.lowX) * (s.highY - s.lowY);
            const double bestArea = (best->highX - best->lowX) * (best->highY - best->lowY);
            if (area < bestArea ||
                (area == bestArea && s.highX - s.lowX < best->highX - best->lowX)) {
                best = &s;
            }
        }
        const double width = best->highX - best->lowX;
        const double depth = best->highY - best->lowY;
        if (y > front && y + depth > -front) {
            columnX += columnWidth + platform.spacing;
            columnWidth = 0.0;
            y = front;
        }
        result[i].turn = best->turn;
        result[i].centre = {columnX - best->lowX, y - best->lowY};
        result[i].plate = 0;
        y += depth + platform.spacing;
        columnWidth = std::max(columnWidth, width);
    }
}

} // namespace

std::vector<Placement> Pack(const std::vector<Item>& items, const Platform& platform) {
    const Prepared prepared = Prepare(items, platform);
    ContactCache corners;
    corners.SetQuarters(prepared.quarters);
    corners.SetShapes(prepared.shapeCount);
    std::vector<std::size_t> usable;
    for (std::size_t i : prepared.order) {
        if (!prepared.shapes[i].empty()) {
            usable.push_back(i);
        }
    }
    const Attempt best =
        PackPlate(prepared, usable, platform, corners, SearchSteps(platform, usable.size()));
    std::vector<Placement> result(items.size());
    Settle(prepared, best, 1, result);
    std::vector<std::size_t> left;
    for (std::size_t i : usable) {
        if (!best.placed[i]) {
            left.push_back(i);
        }
    }
    StandBeside(prepared, left, platform, result);
    return result;
}

std::vector<Placement> PackPlates(const std::vector<Item>& items, const Platform& platform) {
    const Prepared prepared = Prepare(items, platform);
    ContactCache corners;
    corners.SetQuarters(prepared.quarters);
    corners.SetShapes(prepared.shapeCount);
    const double limitW = platform.width - 2.0 * platform.margin;
    const double limitD = platform.depth - 2.0 * platform.margin;
    std::vector<std::size_t> remaining;
    std::vector<std::size_t> left;
    for (std::size_t i : prepared.order) {
        const std::vector<Shape>& shapes = prepared.shapes[i];
        if (shapes.empty()) {
            continue;
        }
        const bool fits = std::any_of(shapes.begin(), shapes.end(), [&](const Shape& s) {
            return s.highX - s.lowX <= limitW && s.highY - s.lowY <= limitD;
        });
        (fits ? remaining : left).push_back(i);
    }
    std::vector<Placement> result(items.size());
    for (int plate = 1; !remaining.empty(); ++plate) {
        const Attempt attempt = PackPlate(prepared, remaining, platform, corners,
                                          SearchSteps(platform, remaining.size()) / 4);
        if (attempt.count == 0) {
            left.insert(left.end(), remaining.begin(), remaining.end());
            break;
        }
        Settle(prepared, attempt, plate, result);
        std::vector<std::size_t> next;
        for (std::size_t i : remaining) {
            if (!attempt.placed[i]) {
                next.push_back(i);
            }
        }
        remaining = std::move(next);
    }
    StandBeside(prepared, left, platform, result);
    return result;
}

} // namespace outlinepack
