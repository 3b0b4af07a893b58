#include "FootprintOutline.h"

#include "ConvexPieces.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_map>
#include <utility>

// Every facet is drawn on a raster of square cells over the hull's box: a cell is filled when
// the facet touches it, so the filled cells hold the projection. The raster is grown by one
// cell all round. When every cell well inside the hull is filled, the outline is the hull.
// Otherwise the boundary of the grown raster is followed cell edge by cell edge, simplified
// by less than a cell (so that it still holds the projection: the growth is a whole cell),
// notches shallower than kNotchCells filled, and the outline cut into convex pieces. All of
// that works on the corners of the raster, which are whole numbers, so its tests are exact;
// the loops are taken to the mesh's coordinates at the end.

namespace outline {
namespace {

using Point = ZEMRGePoint2d;

// How far (in cells) a simplified edge may pass from the corners it replaces; below one
// cell, the growth of the raster, so that the outline still holds the projection.
constexpr double kSimplifyCells = 0.9;
// Notches and holes this shallow (in cells) are filled.
constexpr double kNotchCells = 2.0;
// The hull is the outline when every cell of the coarse raster deeper than this (in cells)
// inside it is filled; the hull then lies within kHullToleranceCells of the projection.
constexpr double kHullDepthCells = 2.0;
constexpr double kHullToleranceCells = 5.0;
// The coarse raster's cells along the longer side of the box, unless finer than
// kFinestHullCell.
constexpr int kHullCells = 512;
constexpr double kFinestHullCell = 0.1;
// Beyond this many corners in all, notches are not filled one by one (each fill is checked
// against every edge).
constexpr std::size_t kMaxFilledCorners = 20000;
// The exact outline is looked for in meshes of at most this many facets, and kept when it has
// at most this many loops and corners.
constexpr std::size_t kMostExactFacets = 200000;
constexpr std::size_t kMostExactLoops = 64;
constexpr std::size_t kMostExactCorners = 4000;

double Cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// A raster of cells, one bit each, a row of whole 64-bit words per row of cells.
class Raster {
public:
    Raster(int columns, int rows)
        : m_columns(columns)
        , m_rows(rows)
        , m_words((columns + 63) / 64)
        , m_bits(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_words), 0) {}

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    int Words() const { return m_words; }
    std::uint64_t* Row(int r) {
        return m_bits.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_words);
    }
    const std::uint64_t* Row(int r) const {
        return m_bits.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_words);
    }
    // Cells outside the raster are empty.
    bool At(int c, int r) const {
        if (c < 0 || r < 0 || c >= m_columns || r >= m_rows) {
            return false;
        }
        return ((Row(r)[c >> 6] >> (c & 63)) & 1U) != 0;
    }
    void Set(int c, int r) { Row(r)[c >> 6] |= std::uint64_t{1} << (c & 63); }
    // Fills the cells c0 to c1 of row r, both included.
    void Span(int r, int c0, int c1) {
        std::uint64_t* row = Row(r);
        const int w0 = c0 >> 6;
        const int w1 = c1 >> 6;
        const std::uint64_t first = ~std::uint64_t{0} << (c0 & 63);
        const std::uint64_t last = ~std::uint64_t{0} >> (63 - (c1 & 63));
        if (w0 == w1) {
            row[w0] |= first & last;
            return;
        }
        row[w0] |= first;
        for (int w = w0 + 1; w < w1; ++w) {
            row[w] = ~std::uint64_t{0};
        }
        row[w1] |= last;
    }
    // True when the cells c0 to c1 of row r are all filled.
    bool Full(int r, int c0, int c1) const {
        const std::uint64_t* row = Row(r);
        const int w0 = c0 >> 6;
        const int w1 = c1 >> 6;
        const std::uint64_t first = ~std::uint64_t{0} << (c0 & 63);
        const std::uint64_t last = ~std::uint64_t{0} >> (63 - (c1 & 63));
        if (w0 == w1) {
            return (row[w0] & first & last) == (first & last);
        }
        if ((row[w0] & first) != first || (row[w1] & last) != last) {
            return false;
        }
        for (int w = w0 + 1; w < w1; ++w) {
            if (row[w] != ~std::uint64_t{0}) {
                return false;
            }
        }
        return true;
    }

private:
    int m_columns;
    int m_rows;
    int m_words;
    std::vector<std::uint64_t> m_bits;
};

// Where the raster lies: cell (c, r) covers [x0 + c h, x0 + (c + 1) h] x [y0 + r h, ...].
struct Frame {
    double x0 = 0.0;
    double y0 = 0.0;
    double cell = 1.0;
    double perCell = 1.0;
};

// A raster whose cells have the side given, with two empty cells before the box's lower
// corner: one for the growth, one to close the loops.
Frame FrameOf(double minX, double minY, double cell) {
    Frame f;
    f.cell = cell;
    f.perCell = 1.0 / cell;
    f.x0 = minX - 2.0 * cell;
    f.y0 = minY - 2.0 * cell;
    return f;
}

// How many cells a raster of the frame needs for a box of that extent: two more after it.
int ColumnsOf(double extent, const Frame& f) {
    return static_cast<int>(extent * f.perCell) + 6;
}

// The cell holding u, as the first of a reach.
int FirstCell(double u, int count) {
    return std::clamp(static_cast<int>(u), 0, count - 1);
}

// The cell holding u, as the last of a reach from first: a reach ending on a cell's edge
// ends in the cell before it.
int LastCell(double u, int first, int count) {
    // u is not negative: the whole part, less one on a whole number.
    int last = static_cast<int>(u);
    if (static_cast<double>(last) == u) {
        --last;
    }
    return std::clamp(last, first, count - 1);
}

// Which facets Draw draws: those turning counter-clockwise seen from above, or all.
enum class Facing { Up, All };

// Fills every cell the facet touches, its corners in cells of the raster.
void DrawFacet(Point p[3], Raster& raster) {
    const int columns = raster.Columns();
    const int rows = raster.Rows();
    // Lowest first.
    if (p[1].y < p[0].y) {
        std::swap(p[0], p[1]);
    }
    if (p[2].y < p[1].y) {
        std::swap(p[1], p[2]);
    }
    if (p[1].y < p[0].y) {
        std::swap(p[0], p[1]);
    }
    const Point& a = p[0];
    const Point& b = p[1];
    const Point& c = p[2];
    const int c0 = FirstCell(std::min({a.x, b.x, c.x}), columns);
    const int c1 = LastCell(std::max({a.x, b.x, c.x}), c0, columns);
    const int r0 = FirstCell(a.y, rows);
    const int r1 = LastCell(c.y, r0, rows);
    if (r0 == r1) {
        raster.Span(r0, c0, c1);
        return;
    }
    // A facet within filled cells adds nothing (most of a fine mesh's facets, drawn
    // after their neighbours).
    bool covered = true;
    for (int r = r0; r <= r1 && covered; ++r) {
        covered = raster.Full(r, c0, c1);
    }
    if (covered) {
        return;
    }
    if (c0 == c1) {
        for (int r = r0; r <= r1; ++r) {
            raster.Set(c0, r);
        }
        return;
    }
    // Row by row, the facet's reach along x within the row: where its edges cross the
    // row's lower and upper lines, and the middle corner when it lies in the row.
    const double longSlope = (c.x - a.x) / (c.y - a.y);
    const double lowSlope = b.y > a.y ? (b.x - a.x) / (b.y - a.y) : 0.0;
    const double highSlope = c.y > b.y ? (c.x - b.x) / (c.y - b.y) : 0.0;
    const auto shortEdge = [&](double y) {
        if (y <= b.y && b.y > a.y) {
            return a.x + (y - a.y) * lowSlope;
        }
        return c.y > b.y ? b.x + (y - b.y) * highSlope : b.x;
    };
    for (int r = r0; r <= r1; ++r) {
        const double low = std::max(static_cast<double>(r), a.y);
        const double high = std::min(r + 1.0, c.y);
        const double long0 = a.x + (low - a.y) * longSlope;
        const double long1 = a.x + (high - a.y) * longSlope;
        double lo = std::min({long0, long1, shortEdge(low), shortEdge(high)});
        double hi = std::max({long0, long1, shortEdge(low), shortEdge(high)});
        if (low <= b.y && b.y <= high) {
            lo = std::min(lo, b.x);
            hi = std::max(hi, b.x);
        }
        const int first = FirstCell(lo, columns);
        raster.Span(r, first, LastCell(hi, first, columns));
    }
}

// Fills every cell the facets facing that way touch.
void Draw(const std::vector<Triangle>& facets, const Frame& f, Facing facing, Raster& raster) {
    for (const Triangle& t : facets) {
        Point p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = {(t.vertex[k].x - f.x0) * f.perCell, (t.vertex[k].y - f.y0) * f.perCell};
        }
        if (facing == Facing::Up && !(Cross(p[0], p[1], p[2]) > 0.0)) {
            continue;
        }
        DrawFacet(p, raster);
    }
}

// The raster grown by one cell all round (the eight neighbours of a filled cell filled).
Raster Grown(const Raster& in) {
    Raster out(in.Columns(), in.Rows());
    const int words = in.Words();
    std::vector<std::uint64_t> merged(static_cast<std::size_t>(words));
    for (int r = 0; r < in.Rows(); ++r) {
        for (int w = 0; w < words; ++w) {
            std::uint64_t v = in.Row(r)[w];
            if (r > 0) {
                v |= in.Row(r - 1)[w];
            }
            if (r + 1 < in.Rows()) {
                v |= in.Row(r + 1)[w];
            }
            merged[static_cast<std::size_t>(w)] = v;
        }
        std::uint64_t* row = out.Row(r);
        for (std::size_t w = 0; w < merged.size(); ++w) {
            const std::uint64_t v = merged[w];
            std::uint64_t grown = v | (v << 1) | (v >> 1);
            if (w > 0) {
                grown |= merged[w - 1] >> 63;
            }
            if (w + 1 < merged.size()) {
                grown |= merged[w + 1] << 63;
            }
            row[w] = grown;
        }
        // No cell beyond the last column.
        const int extra = words * 64 - in.Columns();
        if (extra > 0) {
            row[words - 1] &= ~std::uint64_t{0} >> extra;
        }
    }
    return out;
}

// Fills each square of four cells where two filled cells touch only at a corner, until there
// is none, so that no two boundary loops meet at a point.
void FillSaddles(Raster& raster) {
    const int words = raster.Words();
    const int extra = words * 64 - raster.Columns();
    // The pairs (c, c + 1) with c + 1 a column of the raster.
    std::uint64_t lastMask = ~std::uint64_t{0} >> (extra + 1);
    if (extra + 1 >= 64) {
        lastMask = 0;
    }
    bool changed = true;
    while (changed) {
        changed = false;
        for (int r = 0; r + 1 < raster.Rows(); ++r) {
            std::uint64_t* below = raster.Row(r);
            std::uint64_t* above = raster.Row(r + 1);
            for (int w = 0; w < words; ++w) {
                const std::uint64_t a = below[w];
                const std::uint64_t b = (below[w] >> 1) | (w + 1 < words ? below[w + 1] << 63 : 0);
                const std::uint64_t c = above[w];
                const std::uint64_t d = (above[w] >> 1) | (w + 1 < words ? above[w + 1] << 63 : 0);
                std::uint64_t saddle = (a & d & ~b & ~c) | (b & c & ~a & ~d);
                if (w + 1 == words) {
                    saddle &= lastMask;
                }
                if (saddle == 0) {
                    continue;
                }
                changed = true;
                below[w] |= saddle | (saddle << 1);
                above[w] |= saddle | (saddle << 1);
                if (w + 1 < words) {
                    below[w + 1] |= saddle >> 63;
                    above[w + 1] |= saddle >> 63;
                }
            }
        }
    }
}

// The part of the polygon where side(p) is not negative, into kept (Sutherland-Hodgman
// against one line).
template <typename Side>
void Clip(const Loop& polygon, const Side& side, Loop& kept) {
    kept.clear();
    const std::size_t n = polygon.size();
    if (n == 0) {
        return;
    }
    const double first = side(polygon[0]);
    double sp = first;
    for (std::size_t k = 0; k < n; ++k) {
        const Point& p = polygon[k];
        const Point& q = polygon[(k + 1) % n];
        const double sq = k + 1 < n ? side(q) : first;
        if (sp >= 0.0) {
            kept.push_back(p);
        }
        if ((sp >= 0.0) != (sq >= 0.0)) {
            const double t = sp / (sp - sq);
            kept.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
        sp = sq;
    }
}

// The hull pushed in by depth on every side (clipped by each moved edge).
Loop Shrunk(const Loop& hull, double depth) {
    Loop polygon = hull;
    Loop clipped;
    const std::size_t n = hull.size();
    for (std::size_t i = 0; i < n && !polygon.empty(); ++i) {
        const Point& a = hull[i];
        const Point& b = hull[(i + 1) % n];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0.0)) {
            continue;
        }
        // Kept: points at least depth to the left of a -> b.
        const auto side = [&](const Point& p) { return Cross(a, b, p) / length - depth; };
        Clip(polygon, side, clipped);
        polygon.swap(clipped);
    }
    return polygon.size() >= 3 ? polygon : Loop{};
}

// True when every cell whose centre lies inside the polygon (in cells), at least inset cells
// from its boundary along the cell's row, is filled.
bool FillsRows(const Raster& raster, const Loop& polygon, double inset) {
    // Each row's reach along x at its cells' centres.
    const int rows = raster.Rows();
    std::vector<double> lo(static_cast<std::size_t>(rows), std::numeric_limits<double>::infinity());
    std::vector<double> hi(static_cast<std::size_t>(rows),
                           -std::numeric_limits<double>::infinity());
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % polygon.size()];
        const double from = std::min(a.y, b.y);
        const double to = std::max(a.y, b.y);
        const int r0 = std::max(0, static_cast<int>(std::ceil(from - 0.5)));
        const int r1 = std::min(rows - 1, static_cast<int>(std::floor(to - 0.5)));
        for (int r = r0; r <= r1; ++r) {
            const double y = r + 0.5;
            const double x = a.y == b.y ? a.x : a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x);
            const double xHigh = a.y == b.y ? b.x : x;
            lo[static_cast<std::size_t>(r)] = std::min({lo[static_cast<std::size_t>(r)], x, xHigh});
            hi[static_cast<std::size_t>(r)] = std::max({hi[static_cast<std::size_t>(r)], x, xHigh});
        }
    }
    for (int r = 0; r < rows; ++r) {
        const double a = lo[static_cast<std::size_t>(r)] + inset;
        const double b = hi[static_cast<std::size_t>(r)] - inset;
        if (!(a <= b)) {
            continue;
        }
        const int c0 = std::max(0, static_cast<int>(std::ceil(a - 0.5)));
        const int c1 = std::min(raster.Columns() - 1, static_cast<int>(std::floor(b - 0.5)));
        if (c0 <= c1 && !raster.Full(r, c0, c1)) {
            return false;
        }
    }
    return true;
}

// True when every cell whose centre lies deeper than kHullDepthCells inside the hull is
// filled.
bool FillsHull(const Raster& raster, const Frame& f, const Loop& hull) {
    const auto inCells = [&f](Loop polygon) {
        for (Point& p : polygon) {
            p = {(p.x - f.x0) * f.perCell, (p.y - f.y0) * f.perCell};
        }
        return polygon;
    };
    // A cell that deep inside lies at least as deep along its row: when the cells that deep
    // along their rows, less half a cell for rounding, are all filled, so are those, and the
    // hull need not be shrunk (a hull of many corners takes long to shrink).
    if (FillsRows(raster, inCells(hull), kHullDepthCells - 0.5)) {
        return true;
    }
    const Loop inner = Shrunk(hull, kHullDepthCells * f.cell);
    return inner.empty() || FillsRows(raster, inCells(inner), 0.0);
}

// The boundary loops of the filled cells (no two meeting at a corner), filled cells on the
// left: outer boundaries counter-clockwise, holes clockwise; only the corners where they
// turn, in cells.
std::vector<Loop> Trace(const Raster& raster) {
    // The four ways along the cell edges: east, north, west, south.
    constexpr int dx[4] = {1, 0, -1, 0};
    constexpr int dy[4] = {0, 1, 0, -1};
    // The cells ahead on the left and the right of a corner, by the way along.
    constexpr int leftX[4] = {0, -1, -1, 0};
    constexpr int leftY[4] = {0, 0, -1, -1};
    constexpr int rightX[4] = {0, 0, -1, -1};
    constexpr int rightY[4] = {-1, 0, 0, -1};
    Raster seen(raster.Columns(), raster.Rows()); // bottom edges followed
    std::vector<Loop> loops;
    for (int r = 0; r < raster.Rows(); ++r) {
        for (int w = 0; w < raster.Words(); ++w) {
            std::uint64_t starts = raster.Row(r)[w] & ~(r > 0 ? raster.Row(r - 1)[w] : 0);
            while (starts != 0) {
                const int c = w * 64 + std::countr_zero(starts);
                starts &= starts - 1;
                if (seen.At(c, r)) {
                    continue;
                }
                Loop loop;
                int x = c;
                int y = r;
                int d = 0;
                do {
                    if (d == 0) {
                        seen.Set(x, y);
                    }
                    x += dx[d];
                    y += dy[d];
                    const bool left = raster.At(x + leftX[d], y + leftY[d]);
                    const bool right = raster.At(x + rightX[d], y + rightY[d]);
                    const int turn = !left ? (d + 1) % 4 : (right ? (d + 3) % 4 : d);
                    if (turn != d) {
                        loop.push_back({static_cast<double>(x), static_cast<double>(y)});
                    }
                    d = turn;
                } while (!(x == c && y == r && d == 0));
                loops.push_back(std::move(loop));
            }
        }
    }
    return loops;
}

// The loop simplified: corners dropped while the edge that replaces them passes within
// tolerance of each (Douglas-Peucker, from the lowest corner and the one farthest from it).
Loop Simplified(const Loop& loop, double tolerance) {
    const std::size_t n = loop.size();
    if (tolerance <= 0.0 || n <= 4) {
        return loop;
    }
    std::size_t start = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (loop[i].x < loop[start].x ||
            (loop[i].x == loop[start].x && loop[i].y < loop[start].y)) {
            start = i;
        }
    }
    std::size_t far = start;
    double farthest = -1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double ex = loop[i].x - loop[start].x;
        const double ey = loop[i].y - loop[start].y;
        if (ex * ex + ey * ey > farthest) {
            farthest = ex * ex + ey * ey;
            far = i;
        }
    }
    std::vector<bool> keep(n, false);
    keep[start] = true;
    keep[far] = true;
    std::vector<std::pair<std::size_t, std::size_t>> spans = {{start, far}, {far, start}};
    while (!spans.empty()) {
        const auto [from, to] = spans.back();
        spans.pop_back();
        const Point& a = loop[from];
        const Point& b = loop[to];
        const double lengthSquare = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        double worst = 0.0;
        std::size_t worstAt = n;
        for (std::size_t i = (from + 1) % n; i != to; i = (i + 1) % n) {
            const double cross = Cross(a, b, loop[i]);
            if (cross * cross > worst) {
                worst = cross * cross;
                worstAt = i;
            }
        }
        if (worstAt != n && worst > tolerance * tolerance * lengthSquare) {
            keep[worstAt] = true;
            spans.emplace_back(from, worstAt);
            spans.emplace_back(worstAt, to);
        }
    }
    Loop out;
    for (std::size_t i = 0; i < n; ++i) {
        if (keep[i]) {
            out.push_back(loop[i]);
        }
    }
    return out;
}

struct Segment {
    Point a;
    Point b;
    std::size_t loop;
    std::size_t index;
};

int Sign(double v) {
    return (v > 0.0) - (v < 0.0);
}

bool WithinBox(const Point& a, const Point& b, const Point& p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// True when the closed segments share a point.
bool Meet(const Point& a, const Point& b, const Point& c, const Point& d) {
    const int o1 = Sign(Cross(a, b, c));
    const int o2 = Sign(Cross(a, b, d));
    const int o3 = Sign(Cross(c, d, a));
    const int o4 = Sign(Cross(c, d, b));
    if (o1 != o2 && o3 != o4) {
        return true;
    }
    return (o1 == 0 && WithinBox(a, b, c)) || (o2 == 0 && WithinBox(a, b, d)) ||
           (o3 == 0 && WithinBox(c, d, a)) || (o4 == 0 && WithinBox(c, d, b));
}

// True when edge a -> b and the next edge b -> c run back over each other.
bool FoldsBack(const Point& a, const Point& b, const Point& c) {
    return Cross(a, b, c) == 0.0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0.0;
}

// True when the loops are simple and apart: no two edges meet but neighbours at their
// common corner.
bool Simple(const std::vector<Loop>& loops) {
    std::vector<Segment> segments;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const Loop& loop = loops[l];
        const std::size_t n = loop.size();
        if (n < 3) {
            return false;
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (FoldsBack(loop[i], loop[(i + 1) % n], loop[(i + 2) % n])) {
                return false;
            }
            segments.push_back({loop[i], loop[(i + 1) % n], l, i});
        }
    }
    std::sort(segments.begin(), segments.end(), [](const Segment& s, const Segment& t) {
        return std::min(s.a.x, s.b.x) < std::min(t.a.x, t.b.x);
    });
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const double right = std::max(s.a.x, s.b.x);
        for (std::size_t j = i + 1; j < segments.size(); ++j) {
            const Segment& t = segments[j];
            if (std::min(t.a.x, t.b.x) > right) {
                break;
            }
            if (std::max(s.a.y, s.b.y) < std::min(t.a.y, t.b.y) ||
                std::max(t.a.y, t.b.y) < std::min(s.a.y, s.b.y)) {
                continue;
            }
            if (s.loop == t.loop) {
                const std::size_t n = loops[s.loop].size();
                if ((s.index + 1) % n == t.index || (t.index + 1) % n == s.index) {
                    continue; // neighbours: they share a corner, checked above
                }
            }
            if (Meet(s.a, s.b, t.a, t.b)) {
                return false;
            }
        }
    }
    return true;
}

// Fills notches: drops corners where the outline turns inwards (or runs straight on) while
// the edge that replaces them passes within depth of every corner it replaces and crosses no
// other edge. Only adds to the region.
void FillNotches(std::vector<Loop>& loops, double depth) {
    struct Corner {
        Point p;
        std::size_t prev = 0;
        std::size_t next = 0;
        std::size_t loop = 0;
        double error = 0.0; // of the edge from here to next
        bool alive = true;
    };
    std::vector<Corner> corners;
    std::vector<std::size_t> counts(loops.size());
    for (std::size_t l = 0; l < loops.size(); ++l) {
        const std::size_t base = corners.size();
        const std::size_t n = loops[l].size();
        for (std::size_t i = 0; i < n; ++i) {
            corners.push_back(
                {loops[l][i], base + (i + n - 1) % n, base + (i + 1) % n, l, 0.0, true});
        }
        counts[l] = n;
    }
    if (corners.size() > kMaxFilledCorners) {
        return;
    }
    // The cost of dropping corner i, or a negative number when it may not be dropped.
    const auto cost = [&corners, depth](std::size_t i) {
        const Corner& c = corners[i];
        const Point& a = corners[c.prev].p;
        const Point& b = corners[c.next].p;
        const double turn = Cross(a, c.p, b);
        if (turn > 0.0 || FoldsBack(a, c.p, b)) {
            return -1.0;
        }
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0.0)) {
            return -1.0;
        }
        const double total = std::fabs(turn) / length + std::max(corners[c.prev].error, c.error);
        return total <= depth ? total : -1.0;
    };
    // True when the edge that replaces corner i would meet another edge: any edge but its
    // two neighbours, which share a corner with it and must not run back over it.
    const auto crossesOther = [&corners](std::size_t i) {
        const Corner& c = corners[i];
        const std::size_t from = c.prev;
        const std::size_t to = c.next;
        const Point& a = corners[from].p;
        const Point& b = corners[to].p;
        if (FoldsBack(corners[corners[from].prev].p, a, b) ||
            FoldsBack(a, b, corners[corners[to].next].p)) {
            return true;
        }
        const double lowX = std::min(a.x, b.x);
        const double highX = std::max(a.x, b.x);
        const double lowY = std::min(a.y, b.y);
        const double highY = std::max(a.y, b.y);
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const Corner& e = corners[k];
            if (!e.alive || k == i || k == from || k == to || e.next == from) {
                continue;
            }
            const Point& f = corners[e.next].p;
            if (std::max(e.p.x, f.x) < lowX || std::min(e.p.x, f.x) > highX ||
                std::max(e.p.y, f.y) < lowY || std::min(e.p.y, f.y) > highY) {
                continue; // their boxes are apart
            }
            if (Meet(a, b, e.p, f)) {
                return true;
            }
        }
        return false;
    };
    std::set<std::pair<double, std::size_t>> queue;
    std::vector<double> queued(corners.size(), -1.0);
    const auto requeue = [&](std::size_t i) {
        if (queued[i] >= 0.0) {
            queue.erase({queued[i], i});
        }
        queued[i] = corners[i].alive && counts[corners[i].loop] > 3 ? cost(i) : -1.0;
        if (queued[i] >= 0.0) {
            queue.insert({queued[i], i});
        }
    };
    for (std::size_t i = 0; i < corners.size(); ++i) {
        requeue(i);
    }
    while (!queue.empty()) {
        const std::size_t i = queue.begin()->second;
        queue.erase(queue.begin());
        queued[i] = -1.0;
        if (crossesOther(i)) {
            continue; // stays until a neighbour changes
        }
        Corner& c = corners[i];
        const Point& a = corners[c.prev].p;
        const Point& b = corners[c.next].p;
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        corners[c.prev].error =
            std::fabs(Cross(a, c.p, b)) / length + std::max(corners[c.prev].error, c.error);
        corners[c.prev].next = c.next;
        corners[c.next].prev = c.prev;
        c.alive = false;
        --counts[c.loop];
        requeue(c.prev);
        requeue(c.next);
    }
    for (std::size_t l = 0; l < loops.size(); ++l) {
        loops[l].clear();
    }
    std::vector<bool> taken(corners.size(), false);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (!corners[i].alive || taken[i]) {
            continue;
        }
        Loop& loop = loops[corners[i].loop];
        std::size_t k = i;
        do {
            taken[k] = true;
            loop.push_back(corners[k].p);
            k = corners[k].next;
        } while (k != i);
    }
}

// Loops with their notches filled and their convex pieces.
struct Filled {
    std::vector<Loop> loops;
    std::vector<Loop> pieces;
};

// The loops with notches and holes up to depth (in cells) filled, and cut into pieces.
Filled Fill(std::vector<Loop> loops, double depth) {
    FillNotches(loops, depth);
    Filled filled;
    for (Loop& loop : loops) {
        if (TwiceArea(loop) < 0.0) {
            double lowX = loop[0].x;
            double highX = loop[0].x;
            double lowY = loop[0].y;
            double highY = loop[0].y;
            for (const Point& p : loop) {
                lowX = std::min(lowX, p.x);
                highX = std::max(highX, p.x);
                lowY = std::min(lowY, p.y);
                highY = std::max(highY, p.y);
            }
            if (std::min(highX - lowX, highY - lowY) <= depth) {
                continue; // too narrow to matter
            }
        }
        filled.loops.push_back(std::move(loop));
    }
    filled.pieces = ConvexPieces(filled.loops);
    return filled;
}

// True when the filled loops are one convex piece.
bool Convex(const Filled& filled) {
    return filled.loops.size() == 1 && filled.pieces.size() == 1;
}

// The pieces of the loops with notches filled ever deeper than fine's, the depth doubled (or
// set to first from 0) until at most kMostCoarsePieces are left or it reaches limit; depth is
// left at the last one filled. Empty when more are left, or they make one convex piece: the
// hull stands for them then.
std::vector<Loop> FewPieces(const std::vector<Loop>& loops, const Filled& fine, double first,
                            double limit, double& depth) {
    Filled few = fine;
    while (few.pieces.size() > kMostCoarsePieces && depth < limit) {
        depth = depth == 0.0 ? first : depth * 2.0;
        few = Fill(loops, depth);
    }
    if (few.pieces.size() > kMostCoarsePieces || Convex(few)) {
        return {};
    }
    return std::move(few.pieces);
}

// The projected edges of the facets facing up that no other such facet shares the other
// way round, linked into loops: the outline itself, exactly, of a closed mesh whose upward
// faces do not overlap seen from above (an extrusion, a plate with bosses, most printed
// parts). Empty where that does not hold: a corner with more than one way on, an edge met
// twice the same way, loops that touch, or a facet's corner outside them.
std::vector<Loop> ExactLoops(const std::vector<Triangle>& facets, double extent) {
    struct Key {
        Point a;
        Point b;
        bool operator==(const Key& o) const {
            return a.x == o.a.x && a.y == o.a.y && b.x == o.b.x && b.y == o.b.y;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::uint64_t h = 1469598103934665603ULL;
            for (double v : {k.a.x, k.a.y, k.b.x, k.b.y}) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                h = (h ^ bits) * 1099511628211ULL;
            }
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    std::unordered_map<Key, int, KeyHash> edges;
    edges.reserve(facets.size() * 2);
    for (const Triangle& t : facets) {
        const Point p[3] = {{t.vertex[0].x, t.vertex[0].y},
                            {t.vertex[1].x, t.vertex[1].y},
                            {t.vertex[2].x, t.vertex[2].y}};
        if (!(Cross(p[0], p[1], p[2]) > 0.0)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const Point& a = p[k];
            const Point& b = p[(k + 1) % 3];
            const auto back = edges.find({b, a});
            if (back != edges.end() && back->second > 0) {
                if (--back->second == 0) {
                    edges.erase(back);
                }
                continue;
            }
            if (++edges[{a, b}] > 1) {
                return {}; // two upward faces overlap
            }
        }
    }
    // Each corner must have one way in and one way on.
    std::vector<Key> left;
    left.reserve(edges.size());
    for (const auto& [key, count] : edges) {
        left.push_back(key);
    }
    const auto before = [](const Point& a, const Point& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    };
    std::sort(left.begin(), left.end(), [&before](const Key& e, const Key& f) {
        return before(e.a, f.a) || (!before(f.a, e.a) && before(e.b, f.b));
    });
    for (std::size_t i = 1; i < left.size(); ++i) {
        if (left[i].a.x == left[i - 1].a.x && left[i].a.y == left[i - 1].a.y) {
            return {};
        }
    }
    const auto next = [&](const Point& at) -> std::size_t {
        const auto it =
            std::lower_bound(left.begin(), left.end(), at,
                             [&before](const Key& e, const Point& p) { return before(e.a, p); });
        if (it == left.end() || it->a.x != at.x || it->a.y != at.y) {
            return left.size();
        }
        return static_cast<std::size_t>(it - left.begin());
    };
    std::vector<bool> used(left.size(), false);
    std::vector<Loop> loops;
    for (std::size_t start = 0; start < left.size(); ++start) {
        if (used[start]) {
            continue;
        }
        Loop loop;
        std::size_t e = start;
        while (!used[e]) {
            used[e] = true;
            loop.push_back(left[e].a);
            e = next(left[e].b);
            if (e == left.size()) {
                return {};
            }
        }
        if (e != start) {
            return {};
        }
        // Without the corners on straight edges.
        Loop straight;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Point& a = loop[(i + loop.size() - 1) % loop.size()];
            const Point& b = loop[(i + 1) % loop.size()];
            if (Cross(a, loop[i], b) != 0.0 || FoldsBack(a, loop[i], b)) {
                straight.push_back(loop[i]);
            }
        }
        loops.push_back(std::move(straight));
    }
    if (loops.empty() || loops.size() > kMostExactLoops || !Simple(loops)) {
        return {};
    }
    // Every facet's corner inside the loops or on them: an odd number of edges crossing the
    // line to its right, the edges filed by bands of height.
    double lowY = loops[0][0].y;
    double highY = lowY;
    std::size_t corners = 0;
    for (const Loop& loop : loops) {
        corners += loop.size();
        for (const Point& p : loop) {
            lowY = std::min(lowY, p.y);
            highY = std::max(highY, p.y);
        }
    }
    if (corners > kMostExactCorners) {
        return {};
    }
    const std::size_t bands =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::sqrt(static_cast<double>(corners))));
    const double band = std::max((highY - lowY) / static_cast<double>(bands), extent * 1e-12);
    std::vector<std::vector<std::array<Point, 2>>> filed(bands);
    const auto bandOf = [&](double y) {
        return std::min(bands - 1, static_cast<std::size_t>(std::max(0.0, (y - lowY) / band)));
    };
    for (const Loop& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Point& a = loop[i];
            const Point& b = loop[(i + 1) % loop.size()];
            for (std::size_t k = bandOf(std::min(a.y, b.y)); k <= bandOf(std::max(a.y, b.y)); ++k) {
                filed[k].push_back({a, b});
            }
        }
    }
    const double near = extent * 1e-9;
    const auto holds = [&](const Point& p) {
        if (p.y < lowY - near || p.y > highY + near) {
            return false;
        }
        bool inside = false;
        for (const std::array<Point, 2>& e : filed[bandOf(p.y)]) {
            const Point& a = e[0];
            const Point& b = e[1];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double length = dx * dx + dy * dy;
            double t = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            if (std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)) <= near) {
                return true;
            }
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * dx) {
                inside = !inside;
            }
        }
        return inside;
    };
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            if (!holds({v.x, v.y})) {
                return {};
            }
        }
    }
    return loops;
}

// The outline from exact loops (of the mesh's own coordinates): its pieces, and coarse pieces
// with notches filled up to depths in shares of the size, until few enough. False, leaving
// the result as it was, when the pieces do not make up the loops (rounding in a
// degenerate outline).
bool FromExact(std::vector<Loop> loops, double extent, const Loop& hull, Outline& result) {
    double area = 0.0;
    for (const Loop& loop : loops) {
        area += TwiceArea(loop) * 0.5;
    }
    Filled fine = Fill(loops, 0.0);
    double pieces = 0.0;
    for (const Loop& piece : fine.pieces) {
        pieces += TwiceArea(piece) * 0.5;
    }
    if (!(std::fabs(pieces - area) <= 1e-9 * area)) {
        return false;
    }
    result.tolerance = 0.0;
    if (Convex(fine)) {
        return true; // the hull
    }
    double notch = 0.0;
    std::vector<Loop> few = FewPieces(loops, fine, extent / kCells, extent, notch);
    result.loops = std::move(fine.loops);
    result.pieces = std::move(fine.pieces);
    if (few.empty()) {
        result.coarsePieces = {hull};
        result.coarseTolerance = extent;
    } else {
        result.coarsePieces = std::move(few);
        result.coarseTolerance = notch;
    }
    return true;
}

} // namespace

double Area(const Loop& polygon) {
    return TwiceArea(polygon) * 0.5;
}

double ConvexOverlapArea(const Loop& a, const Loop& b) {
    if (a.size() < 3 || b.size() < 3) {
        return 0.0;
    }
    Loop clipped = a;
    Loop next;
    for (std::size_t i = 0; i < b.size() && !clipped.empty(); ++i) {
        const Point& p = b[i];
        const Point& q = b[(i + 1) % b.size()];
        const auto side = [&](const Point& s) { return Cross(p, q, s); };
        Clip(clipped, side, next);
        clipped.swap(next);
    }
    return clipped.size() >= 3 ? std::max(0.0, Area(clipped)) : 0.0;
}

Outline Measure(const std::vector<Triangle>& facets, const Loop& hull) {
    Outline result;
    if (hull.size() < 3 || facets.empty()) {
        return result;
    }
    double minX = hull[0].x;
    double maxX = hull[0].x;
    double minY = hull[0].y;
    double maxY = hull[0].y;
    for (const Point& p : hull) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double extent = std::max(maxX - minX, maxY - minY);
    const double magnitude =
        std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)});
    // A box too thin for its place in the number range has no raster worth drawing.
    if (!(extent > magnitude * 1e-9) || !std::isfinite(extent)) {
        return result;
    }
    // The hull test on a coarse raster: the facets facing up cover a closed mesh's
    // projection, so when they alone fill the hull, all of them would.
    const Frame coarse = FrameOf(minX, minY, std::max(extent / kHullCells, kFinestHullCell));
    Raster upward(ColumnsOf(maxX - minX, coarse), ColumnsOf(maxY - minY, coarse));
    Draw(facets, coarse, Facing::Up, upward);
    if (FillsHull(upward, coarse, hull)) {
        result.tolerance = kHullToleranceCells * coarse.cell;
        return result;
    }

    // The outline exactly, where the facets facing up make it.
    if (facets.size() <= kMostExactFacets) {
        std::vector<Loop> exact = ExactLoops(facets, extent);
        if (!exact.empty() && FromExact(std::move(exact), extent, hull, result)) {
            return result;
        }
    }

    // The outline on a fine raster of all the facets, grown by a cell, unless it fills the
    // hull after all.
    const Frame f = FrameOf(minX, minY, std::max(extent / kCells, kFinestCell));
    result.tolerance = kToleranceCells * f.cell;
    Raster drawn(ColumnsOf(maxX - minX, f), ColumnsOf(maxY - minY, f));
    Draw(facets, f, Facing::All, drawn);
    if (FillsHull(drawn, f, hull)) {
        return result;
    }
    Raster grown = Grown(drawn);
    FillSaddles(grown);
    const std::vector<Loop> traced = Trace(grown);
    std::vector<Loop> loops;
    for (double tolerance = kSimplifyCells;; tolerance *= 0.5) {
        if (tolerance < 0.1) {
            loops = traced; // the raster's own boundary is simple
            break;
        }
        loops.clear();
        for (const Loop& loop : traced) {
            loops.push_back(Simplified(loop, tolerance));
        }
        if (Simple(loops)) {
            break;
        }
    }
    // The outline with the shallowest notches filled, and its pieces.
    Filled fine = Fill(loops, kNotchCells);
    if (Convex(fine)) {
        // Holding the projection, it holds the hull, which is the tighter.
        return result;
    }
    // Deeper notches filled, until few pieces are left.
    double notch = kNotchCells;
    const double widest = std::max(grown.Columns(), grown.Rows());
    std::vector<Loop> few = FewPieces(loops, fine, kNotchCells, widest, notch);
    const auto toMesh = [&f](std::vector<Loop>& loops) {
        for (Loop& loop : loops) {
            for (Point& p : loop) {
                p = {f.x0 + p.x * f.cell, f.y0 + p.y * f.cell};
            }
        }
    };
    toMesh(fine.loops);
    toMesh(fine.pieces);
    result.loops = std::move(fine.loops);
    result.pieces = std::move(fine.pieces);
    if (few.empty()) {
        // Too many apart (islands) or convex: the hull, which lies within the box's size.
        result.coarsePieces = {hull};
        result.coarseTolerance = std::max(result.tolerance, extent);
    } else {
        toMesh(few);
        result.coarsePieces = std::move(few);
        result.coarseTolerance = result.tolerance + (notch - kNotchCells) * f.cell;
    }
    return result;
}

} // namespace outline
