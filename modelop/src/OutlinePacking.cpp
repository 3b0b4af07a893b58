#include "OutlinePacking.h"

#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeVector3d.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

// A model B placed at p keeps its distance from a placed model A exactly when p lies outside
// the no-fit polygon of the two, the Minkowski sum of A's outline and B's outline mirrored,
// both grown by half the spacing. The candidates for p are that polygon's vertices and the
// points of its edges where B lines up with A or with the pile's box, or reaches the limit
// of the pile's box. The arcs of the grown outlines are drawn outside the true arcs, so a
// placement never comes closer than the spacing. Quarter turns, the growth and the search
// use only +, -, *, / and sqrt, so that they do not depend on the machine's mathematics
// library; other turns take the geometry library's rotation, as the model itself does.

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
    bool Empty() const { return !(minX <= maxX); }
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

// The outline turned by degrees about the origin; multiples of 90 degrees exactly.
Outline Turned(const Outline& outline, double degrees) {
    double turn = std::fmod(degrees, 360.0);
    if (turn < 0.0) {
        turn += 360.0;
    }
    Outline out;
    out.reserve(outline.size());
    if (turn == 0.0 || turn == 90.0 || turn == 180.0 || turn == 270.0) {
        for (const Point& p : outline) {
            out.push_back(turn == 0.0     ? p
                          : turn == 90.0  ? Point{-p.y, p.x}
                          : turn == 180.0 ? Point{-p.x, -p.y}
                                          : Point{p.y, -p.x});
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

// One model in one turn, relative to the centre of its outline's box.
struct Shape {
    double turn = 0.0;
    Outline grown;      // the outline grown by half the spacing
    double halfW = 0.0; // half the box of the outline itself
    double halfD = 0.0;
    bool usable = false; // the outline has a point
};

Shape MakeShape(const Outline& hull, double turn, double growth) {
    Shape shape;
    shape.turn = turn;
    Outline turned = ZEMRCAD::ConvexHull(Turned(hull, turn));
    const Box box = BoxOf(turned);
    if (box.Empty()) {
        return shape;
    }
    const Point centre{(box.minX + box.maxX) * 0.5, (box.minY + box.maxY) * 0.5};
    for (Point& p : turned) {
        p = p - centre;
    }
    shape.halfW = (box.maxX - box.minX) * 0.5;
    shape.halfD = (box.maxY - box.minY) * 0.5;
    shape.grown = Grown(turned, growth);
    shape.usable = true;
    return shape;
}

// True when both have the same points, whatever their order.
bool SameShape(const Shape& a, const Shape& b) {
    if (a.grown.size() != b.grown.size()) {
        return false;
    }
    for (const Point& p : a.grown) {
        const bool found = std::any_of(b.grown.begin(), b.grown.end(), [&p](const Point& q) {
            return std::fabs(p.x - q.x) <= kSame && std::fabs(p.y - q.y) <= kSame;
        });
        if (!found) {
            return false;
        }
    }
    return true;
}

// The turns tried: quarter turns, and quarter turns from the footprint turn.
std::vector<Shape> ShapesOf(const Item& item, double growth) {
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
    for (double turn : turns) {
        Shape shape = MakeShape(item.hull, turn, growth);
        if (!shape.usable) {
            break;
        }
        const bool known = std::any_of(shapes.begin(), shapes.end(),
                                       [&shape](const Shape& s) { return SameShape(s, shape); });
        if (!known) {
            shapes.push_back(std::move(shape));
        }
    }
    return shapes;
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
                all.Extend({f.box.minX, f.box.minY});
                all.Extend({f.box.maxX, f.box.maxY});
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
    bool Blocked(const Point& p) const {
        if (m_cells.empty()) {
            return false;
        }
        const double cx = (p.x - m_origin.x) / m_cell;
        const double cy = (p.y - m_origin.y) / m_cell;
        if (!(cx >= 0.0 && cy >= 0.0 && cx < static_cast<double>(m_columns) &&
              cy < static_cast<double>(m_rows))) {
            return false;
        }
        const auto& cell =
            m_cells[static_cast<std::size_t>(cy) * m_columns + static_cast<std::size_t>(cx)];
        return std::any_of(cell.begin(), cell.end(),
                           [this, &p](std::size_t k) { return DeepInside(m_fits[k], p); });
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

struct Placed {
    const Shape* shape;
    Point at; // the centre of its box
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

class Packer {
public:
    Packer(const Platform& platform, double sideWeight)
        : m_limitW(platform.width - 2.0 * platform.margin)
        , m_limitD(platform.depth - 2.0 * platform.margin)
        , m_sideWeight(sideWeight) {}

    // Places the shape's model where it scores best, or returns false when it does not fit.
    bool Place(const std::vector<Shape>& shapes, std::size_t& chosen, Point& at) {
        Score best;
        bool found = false;
        for (std::size_t s = 0; s < shapes.size(); ++s) {
            Score score;
            if (BestFor(shapes[s], s, best, score) && (!found || score < best)) {
                best = score;
                found = true;
            }
        }
        if (!found) {
            return false;
        }
        chosen = best.shape;
        at = best.at;
        m_placed.push_back({&shapes[chosen], at});
        m_pile.Extend({at.x - shapes[chosen].halfW, at.y - shapes[chosen].halfD});
        m_pile.Extend({at.x + shapes[chosen].halfW, at.y + shapes[chosen].halfD});
        return true;
    }

    const Box& Pile() const { return m_pile; }

private:
    Score Evaluate(const Shape& shape, std::size_t index, const Point& p) const {
        Box box = m_pile;
        box.Extend({p.x - shape.halfW, p.y - shape.halfD});
        box.Extend({p.x + shape.halfW, p.y + shape.halfD});
        const double w = box.maxX - box.minX;
        const double d = box.maxY - box.minY;
        Score score;
        const double across = w / m_limitW;
        const double along = d / m_limitD;
        const double side = std::max(across, along);
        score.size = m_sideWeight * side * side + across * along;
        if (!m_pile.Empty()) {
            // Towards the pile's front left corner: the models line up in its holes.
            const Point corner{m_pile.minX + shape.halfW, m_pile.minY + shape.halfD};
            score.distance = Dot(p - corner, p - corner);
        }
        score.shape = index;
        score.at = p;
        return score;
    }

    // The best free position of the shape that scores below `bound`.
    bool BestFor(const Shape& shape, std::size_t index, const Score& bound, Score& result) const {
        if (2.0 * shape.halfW > m_limitW || 2.0 * shape.halfD > m_limitD) {
            return false;
        }
        if (m_placed.empty()) {
            result = Evaluate(shape, index, {0.0, 0.0});
            return true;
        }
        // Where the model's centre may go so that the pile stays within the limits.
        Box allowed;
        allowed.minX = m_pile.maxX - m_limitW + shape.halfW;
        allowed.maxX = m_pile.minX + m_limitW - shape.halfW;
        allowed.minY = m_pile.maxY - m_limitD + shape.halfD;
        allowed.maxY = m_pile.minY + m_limitD - shape.halfD;
        if (allowed.Empty()) {
            return false;
        }
        Outline mirrored = shape.grown;
        for (Point& p : mirrored) {
            p = {-p.x, -p.y};
        }
        std::vector<NoFit> fits;
        fits.reserve(m_placed.size());
        std::vector<const Placed*> owners;
        for (const Placed& placed : m_placed) {
            NoFit f = MakeNoFit(placed.shape->grown, placed.at, mirrored);
            if (f.box.maxX < allowed.minX || f.box.minX > allowed.maxX ||
                f.box.maxY < allowed.minY || f.box.minY > allowed.maxY) {
                continue;
            }
            fits.push_back(std::move(f));
            owners.push_back(&placed);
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
        // The latest models first: they stand at the pile's edge, where the free places
        // are, and a good place found early spares testing the worse ones. The best place
        // does not depend on this order: the scores order every candidate.
        for (std::size_t k = fits.size(); k-- > 0;) {
            const NoFit& f = fits[k];
            const Placed& owner = *owners[k];
            // Lines where the model lines up with its neighbour, with the pile, or meets the
            // limits.
            const double xs[] = {owner.at.x - owner.shape->halfW + shape.halfW,
                                 owner.at.x + owner.shape->halfW - shape.halfW,
                                 m_pile.minX + shape.halfW,
                                 m_pile.maxX - shape.halfW,
                                 allowed.minX,
                                 allowed.maxX};
            const double ys[] = {owner.at.y - owner.shape->halfD + shape.halfD,
                                 owner.at.y + owner.shape->halfD - shape.halfD,
                                 m_pile.minY + shape.halfD,
                                 m_pile.maxY - shape.halfD,
                                 allowed.minY,
                                 allowed.maxY};
            const std::size_t n = f.points.size();
            for (std::size_t i = 0; i < n; ++i) {
                const Point& a = f.points[i];
                const Point& b = f.points[(i + 1) % n];
                consider(a);
                // Where the edge crosses each line, found on the transposed edge for Y.
                for (int axis = 0; axis < 2; ++axis) {
                    const double from = axis == 0 ? a.x : a.y;
                    const double to = axis == 0 ? b.x : b.y;
                    const double fromOther = axis == 0 ? a.y : a.x;
                    const double toOther = axis == 0 ? b.y : b.x;
                    for (double line : axis == 0 ? xs : ys) {
                        if ((from < line && line < to) || (to < line && line < from)) {
                            const double other =
                                fromOther + (line - from) / (to - from) * (toOther - fromOther);
                            consider(axis == 0 ? Point{line, other} : Point{other, line});
                        }
                    }
                }
            }
        }
        if (found) {
            result = best;
        }
        return found;
    }

    double m_limitW;
    double m_limitD;
    double m_sideWeight;
    std::vector<Placed> m_placed;
    Box m_pile;
};

double HullArea(const Outline& hull) {
    double area = 0.0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        area += Cross(hull[i], hull[(i + 1) % hull.size()]);
    }
    return area * 0.5;
}

} // namespace

std::vector<Placement> Pack(const std::vector<Item>& items, const Platform& platform) {
    const double growth = platform.spacing * 0.5;
    std::vector<std::vector<Shape>> shapes(items.size());
    std::vector<double> areas(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Outlines relative to their own box centre, so that large coordinates lose nothing.
        Outline local = items[i].hull;
        const Box box = BoxOf(local);
        if (!box.Empty()) {
            const Point centre{(box.minX + box.maxX) * 0.5, (box.minY + box.maxY) * 0.5};
            for (Point& p : local) {
                p = p - centre;
            }
        }
        shapes[i] = ShapesOf({local, items[i].footprintTurn}, growth);
        areas[i] = HullArea(local);
    }
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&areas](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });

    struct Attempt {
        std::vector<bool> placed;
        std::vector<std::size_t> chosen;
        std::vector<Point> at;
        std::size_t count = 0;
        Box pile;
    };
    Attempt best;
    const std::size_t tries = items.size() <= kFewModels ? 3 : 2;
    for (std::size_t w = 0; w < tries; ++w) {
        const double weight = kSideWeights[w];
        Attempt attempt{std::vector<bool>(items.size(), false),
                        std::vector<std::size_t>(items.size(), 0), std::vector<Point>(items.size()),
                        0, Box()};
        Packer packer(platform, weight);
        for (std::size_t i : order) {
            if (!shapes[i].empty() && packer.Place(shapes[i], attempt.chosen[i], attempt.at[i])) {
                attempt.placed[i] = true;
                ++attempt.count;
            }
        }
        attempt.pile = packer.Pile();
        const auto area = [](const Box& b) {
            return b.Empty() ? 0.0 : (b.maxX - b.minX) * (b.maxY - b.minY);
        };
        if (best.placed.empty() || attempt.count > best.count ||
            (attempt.count == best.count && area(attempt.pile) < area(best.pile))) {
            best = std::move(attempt);
        }
    }
    std::vector<Placement> result(items.size());
    std::vector<std::size_t> left;
    for (std::size_t i : order) {
        if (!best.placed[i] && !shapes[i].empty()) {
            left.push_back(i);
        }
    }
    const std::vector<std::size_t>& chosen = best.chosen;
    const std::vector<Point>& at = best.at;
    // The pile centred on the platform.
    const Box& pile = best.pile;
    const Point centre = pile.Empty()
                             ? Point{}
                             : Point{(pile.minX + pile.maxX) * 0.5, (pile.minY + pile.maxY) * 0.5};
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (best.placed[i]) {
            result[i].turn = shapes[i][chosen[i]].turn;
            result[i].centre = at[i] - centre;
        }
    }
    // The rest in columns to the right of the platform, front to back, each in its
    // smallest box.
    const double front = -platform.depth * 0.5;
    double columnX = platform.width * 0.5 + std::max(platform.spacing, platform.margin);
    double columnWidth = 0.0;
    double y = front;
    for (std::size_t i : left) {
        const Shape* best = &shapes[i][0];
        for (const Shape& s : shapes[i]) {
            const double area = s.halfW * s.halfD;
            const double bestArea = best->halfW * best->halfD;
            if (area < bestArea || (area == bestArea && s.halfW < best->halfW)) {
                best = &s;
            }
        }
        if (y > front && y + 2.0 * best->halfD > -front) {
            columnX += columnWidth + platform.spacing;
            columnWidth = 0.0;
            y = front;
        }
        result[i].turn = best->turn;
        result[i].centre = {columnX + best->halfW, y + best->halfD};
        y += 2.0 * best->halfD + platform.spacing;
        columnWidth = std::max(columnWidth, 2.0 * best->halfW);
    }
    return result;
}

} // namespace outlinepack
