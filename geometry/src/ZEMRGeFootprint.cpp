#include <geometry/ZEMRGeFootprint.h>

#include "FootprintOutline.h"
#include "SurroundBox.h"

#include <geometry/ZEMRGeTolerance.h>

#include <algorithm>
#include <array>
#include <cmath>

static_assert(ZEMRGeFootprint::kMostCoarsePieces == outline::kMostCoarsePieces);

namespace {

// How far the matrix may stray from a turn and a move of the plane, for rounding.
constexpr double kRigidTolerance = 1e-9;

constexpr double kFullTurn = 360.0;

ZEMRGePoint2d Transformed(const ZEMRGeMatrix3d& m, const ZEMRGePoint2d& p) {
    return {p.x * m(0, 0) + p.y * m(1, 0) + m(3, 0), p.x * m(0, 1) + p.y * m(1, 1) + m(3, 1)};
}

double Normalised(double degrees) {
    double turn = std::fmod(degrees, kFullTurn);
    if (turn < 0.0) {
        turn += kFullTurn;
    }
    // A turn that rounds up to a whole turn is none.
    return turn >= kFullTurn ? 0.0 : turn;
}

} // namespace

ZEMRGeFootprint::ZEMRGeFootprint() = default;

ZEMRGeFootprint::ZEMRGeFootprint(const ZEMRGePrint& mesh) {
    const std::vector<Triangle>& facets = mesh.GetGePrint();
    surround::Footprint found = surround::SmallestFootprint(facets);
    // Only a mesh whose points are all finite, and not huge, has its hull found by the search;
    // only such a mesh is drawn on a raster.
    const bool drawable = !found.hull.empty();
    m_hull = drawable ? std::move(found.hull) : ZEMRCAD::FootprintHull(facets);
    m_turn = found.angle;
    if (facets.empty()) {
        return;
    }
    outline::Outline measured;
    if (drawable) {
        measured = outline::Measure(facets, m_hull);
    }
    m_outlineTolerance = measured.tolerance;
    m_outlineIsHull = measured.loops.empty();
    if (m_outlineIsHull) {
        m_coarseTolerance = m_outlineTolerance;
        if (!m_hull.empty()) {
            m_outline = {m_hull};
            m_pieces = {m_hull};
            m_coarsePieces = {m_hull};
        }
    } else {
        m_outline = std::move(measured.loops);
        m_pieces = std::move(measured.pieces);
        m_coarsePieces = std::move(measured.coarsePieces);
        m_coarseTolerance = measured.coarseTolerance;
    }
    // The box's bottom corners, turned back into the mesh's frame as the mesh's own
    // smallest-footprint box does it.
    const ZEMRGePoint3d corners[4] = {{found.lower.x, found.lower.y, found.lower.z},
                                      {found.upper.x, found.lower.y, found.lower.z},
                                      {found.upper.x, found.upper.y, found.lower.z},
                                      {found.lower.x, found.upper.y, found.lower.z}};
    for (int i = 0; i < 4; ++i) {
        ZEMRGePoint3d corner = corners[i];
        corner.RotateBy(-found.angle, ZEMRGeVector3d(0.0, 0.0, 1.0), found.centre);
        m_box[static_cast<std::size_t>(i)] = {corner.x, corner.y};
    }
}

const std::vector<ZEMRGePoint2d>& ZEMRGeFootprint::Hull() const {
    return m_hull;
}

const std::array<ZEMRGePoint2d, 4>& ZEMRGeFootprint::Box() const {
    return m_box;
}

const std::vector<std::vector<ZEMRGePoint2d>>& ZEMRGeFootprint::Outline() const {
    return m_outline;
}

bool ZEMRGeFootprint::OutlineIsHull() const {
    return m_outlineIsHull;
}

double ZEMRGeFootprint::OutlineTolerance() const {
    return m_outlineTolerance;
}

const std::vector<std::vector<ZEMRGePoint2d>>& ZEMRGeFootprint::ConvexPieces() const {
    return m_pieces;
}

const std::vector<std::vector<ZEMRGePoint2d>>& ZEMRGeFootprint::CoarsePieces() const {
    return m_coarsePieces;
}

double ZEMRGeFootprint::CoarseTolerance() const {
    return m_coarseTolerance;
}

double ZEMRGeFootprint::OverlapArea(const ZEMRGeFootprint& other) const {
    const auto boxOf = [](const std::vector<ZEMRGePoint2d>& points) {
        std::array<double, 4> box = {points[0].x, points[0].y, points[0].x, points[0].y};
        for (const ZEMRGePoint2d& p : points) {
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
        }
        return box;
    };
    const auto apart = [](const std::array<double, 4>& a, const std::array<double, 4>& b) {
        return a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
    };
    if (m_hull.size() < 3 || other.m_hull.size() < 3 || apart(boxOf(m_hull), boxOf(other.m_hull))) {
        return 0.0;
    }
    std::vector<std::array<double, 4>> boxes;
    boxes.reserve(other.m_pieces.size());
    for (const std::vector<ZEMRGePoint2d>& piece : other.m_pieces) {
        boxes.push_back(boxOf(piece));
    }
    double shared = 0.0;
    for (const std::vector<ZEMRGePoint2d>& piece : m_pieces) {
        const std::array<double, 4> box = boxOf(piece);
        for (std::size_t j = 0; j < other.m_pieces.size(); ++j) {
            if (!apart(box, boxes[j])) {
                shared += outline::ConvexOverlapArea(piece, other.m_pieces[j]);
            }
        }
    }
    return shared;
}

bool ZEMRGeFootprint::Overlaps(const ZEMRGeFootprint& other) const {
    const auto area = [](const ZEMRGeFootprint& f) {
        double sum = 0.0;
        for (const std::vector<ZEMRGePoint2d>& loop : f.m_outline) {
            sum += outline::Area(loop);
        }
        return sum;
    };
    const double shared = OverlapArea(other);
    return shared > 0.0 && shared > kOverlapShare * std::min(area(*this), area(other));
}

double ZEMRGeFootprint::Width() const {
    return std::hypot(m_box[1].x - m_box[0].x, m_box[1].y - m_box[0].y);
}

double ZEMRGeFootprint::Depth() const {
    return std::hypot(m_box[3].x - m_box[0].x, m_box[3].y - m_box[0].y);
}

double ZEMRGeFootprint::Turn() const {
    return m_turn;
}

bool ZEMRGeFootprint::TransformBy(const ZEMRGeMatrix3d& matrix) {
    // Rows are the images of the axes: x and y must go to two perpendicular unit vectors of
    // the plane, turning counter-clockwise, and z must not lean into x or y.
    const double a = matrix(0, 0), b = matrix(0, 1), c = matrix(1, 0), d = matrix(1, 1);
    const bool rigid = std::abs(a * a + b * b - 1.0) <= kRigidTolerance &&
                       std::abs(c * c + d * d - 1.0) <= kRigidTolerance &&
                       std::abs(a * c + b * d) <= kRigidTolerance &&
                       std::abs(a * d - b * c - 1.0) <= kRigidTolerance &&
                       std::abs(matrix(2, 0)) <= kRigidTolerance &&
                       std::abs(matrix(2, 1)) <= kRigidTolerance && std::isfinite(matrix(3, 0)) &&
                       std::isfinite(matrix(3, 1));
    if (!rigid) {
        return false;
    }
    for (ZEMRGePoint2d& p : m_hull) {
        p = Transformed(matrix, p);
    }
    // The outline starts again at its lowest x, then lowest y.
    const auto first = std::min_element(m_hull.begin(), m_hull.end(),
                                        [](const ZEMRGePoint2d& a, const ZEMRGePoint2d& b) {
                                            return a.x < b.x || (a.x == b.x && a.y < b.y);
                                        });
    std::rotate(m_hull.begin(), first, m_hull.end());
    if (m_outlineIsHull) {
        // The same points as the hull, in the same order.
        if (!m_hull.empty()) {
            m_outline = {m_hull};
            m_pieces = {m_hull};
            m_coarsePieces = {m_hull};
        }
    } else {
        for (std::vector<std::vector<ZEMRGePoint2d>>* loops :
             {&m_outline, &m_pieces, &m_coarsePieces}) {
            for (std::vector<ZEMRGePoint2d>& loop : *loops) {
                for (ZEMRGePoint2d& p : loop) {
                    p = Transformed(matrix, p);
                }
            }
        }
    }
    for (ZEMRGePoint2d& p : m_box) {
        p = Transformed(matrix, p);
    }
    // The mesh turned by the matrix's angle needs that much less turn to lay its box along
    // the axes.
    m_turn = Normalised(m_turn - std::atan2(b, a) * 180.0 / kPi);
    return true;
}
