#include <geometry/ZEMRGeFootprint.h>

#include "SurroundBox.h"

#include <geometry/ZEMRGeTolerance.h>

#include <algorithm>
#include <cmath>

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
    m_hull = found.hullFound ? std::move(found.hull) : ZEMRCAD::FootprintHull(facets);
    m_turn = found.angle;
    if (facets.empty()) {
        return;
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
    for (ZEMRGePoint2d& p : m_box) {
        p = Transformed(matrix, p);
    }
    // The mesh turned by the matrix's angle needs that much less turn to lay its box along
    // the axes.
    m_turn = Normalised(m_turn - std::atan2(b, a) * 180.0 / kPi);
    return true;
}
