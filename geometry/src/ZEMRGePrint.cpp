/*
 * Owns a triangle list together with the cached bounds of its vertices. Replacing, merging and
 * transforming the facets refresh the bounds, and the transforms do so in the same pass that moves
 * the vertices. Edits made directly through GetGePrint do not, so the bounds stay as they were
 * until one of those calls follows. The surrounding box is worked out from the facets themselves,
 * not from the cached bounds.
 */
#include <geometry/ZEMRGePrint.h>

#include "SurroundBox.h"

#include <type_traits>
#include <utility>

namespace {

// For MoveFacets where the normals are kept.
struct KeepNormals {};

// Moves every vertex in place by movePoint(v), replaces every normal n by moveNormal(n) (kept
// when moveNormal is KeepNormals), and gives the bounds of the new vertices, all in one pass.
// The facets must not be empty.
template <typename MovePoint, typename MoveNormal>
void MoveFacets(std::vector<Triangle>& facets, const MovePoint& movePoint,
                const MoveNormal& moveNormal, ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) {
    // Local bounds, which the stores into the vertices cannot alias.
    ZEMRGePoint3d low = facets.front().vertex[0];
    // The seed must be moved too, or the old position of the first vertex would stretch the new
    // bounds. It is a copy, so the loop still moves that vertex just once.
    movePoint(low);
    ZEMRGePoint3d high = low;
    for (Triangle& facet : facets) {
        for (ZEMRGePoint3d& v : facet.vertex) {
            movePoint(v);
            surround::Extend(v, low, high);
        }
        // Decided at compile time, so KeepNormals needs no call operator.
        if constexpr (!std::is_same_v<MoveNormal, KeepNormals>) {
            facet.normal = moveNormal(facet.normal);
        }
    }
    lower = low;
    upper = high;
}

} // namespace

ZEMRGePrint::ZEMRGePrint() = default;

ZEMRGePrint::ZEMRGePrint(const ZEMRGePrint& other) = default;

ZEMRGePrint& ZEMRGePrint::operator=(const ZEMRGePrint& other) = default;

ZEMRGePrint::ZEMRGePrint(ZEMRGePrint&& other) noexcept
    : m_triangles(std::move(other.m_triangles))
    , m_minPoint(other.m_minPoint)
    , m_maxPoint(other.m_maxPoint) {
    // A moved-from vector is only promised to be valid, so clearing it makes the source certainly
    // empty. Its bounds keep their values.
    other.m_triangles.clear();
}

ZEMRGePrint& ZEMRGePrint::operator=(ZEMRGePrint&& other) noexcept {
    // Without this test, a self-assignment would clear the object's own triangles.
    if (this != &other) {
        m_triangles = std::move(other.m_triangles);
        other.m_triangles.clear();
        m_minPoint = other.m_minPoint;
        m_maxPoint = other.m_maxPoint;
    }
    return *this;
}

ZEMRGePrint::~ZEMRGePrint() = default;

void ZEMRGePrint::SetGePrint(const std::vector<Triangle>& facets) {
    // A caller may edit the list from GetGePrint and pass it back here; then nothing is copied and
    // just the bounds are recomputed.
    if (&facets != &m_triangles) {
        m_triangles = facets;
    }
    ComputeMinMaxPoint(m_triangles, m_minPoint, m_maxPoint);
}

void ZEMRGePrint::SetGePrint(std::vector<Triangle>&& facets) {
    if (&facets != &m_triangles) {
        m_triangles = std::move(facets);
    }
    ComputeMinMaxPoint(m_triangles, m_minPoint, m_maxPoint);
}

// Gives the live list, not a copy.
std::vector<Triangle>& ZEMRGePrint::GetGePrint() {
    return m_triangles;
}

const std::vector<Triangle>& ZEMRGePrint::GetGePrint() const {
    return m_triangles;
}

// A shift does not turn the facets, so their normals are kept. The direction is copied before
// normalising, which leaves the caller's vector unchanged.
void ZEMRGePrint::Move(ZEMRGeVector3d& direction, double distance) {
    if (m_triangles.empty()) {
        return;
    }
    // The same unit step ZEMRGePoint3d::Move takes, worked out once for all vertices.
    ZEMRGeVector3d unit = direction;
    unit.Normalize();
    const double dx = unit.x * distance;
    const double dy = unit.y * distance;
    const double dz = unit.z * distance;
    MoveFacets(
        m_triangles,
        [&](ZEMRGePoint3d& v) {
            v.x += dx;
            v.y += dy;
            v.z += dz;
        },
        KeepNormals{}, m_minPoint, m_maxPoint);
}

void ZEMRGePrint::RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre) {
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(angle, axis, centre);
    TransformBy(rotation);
}

void ZEMRGePrint::TransformBy(const ZEMRGeMatrix3d& matrix) {
    // MoveFacets reads the first facet, so an empty list has to stop here; the bounds then stay as
    // they are.
    if (m_triangles.empty()) {
        return;
    }
    double m[16];
    matrix.GetMatrix(m);
    MoveFacets(
        m_triangles, [&](ZEMRGePoint3d& v) { v = surround::TransformPoint(m, v); },
        [&](const ZEMRGeVector3d& n) { return surround::TransformDirection(m, n); }, m_minPoint,
        m_maxPoint);
}

// For bounds from 2 to 6 in x and a factor of 2, the centre is 4 and the new bounds are 0 to 8.
// Normals are kept, as a uniform positive factor does not change their directions.
void ZEMRGePrint::Scale(double factor) {
    if (m_triangles.empty()) {
        return;
    }
    // About the centre of the bounds of the vertices as they are now, so that edits made
    // through GetGePrint count.
    ComputeMinMaxPoint(m_triangles, m_minPoint, m_maxPoint);
    ZEMRGeMatrix3d scaling;
    scaling.Scaling(factor, ZEMRGePoint3d((m_minPoint.x + m_maxPoint.x) * 0.5,
                                          (m_minPoint.y + m_maxPoint.y) * 0.5,
                                          (m_minPoint.z + m_maxPoint.z) * 0.5));
    double m[16];
    scaling.GetMatrix(m);
    MoveFacets(
        m_triangles, [&](ZEMRGePoint3d& v) { v = surround::TransformPoint(m, v); }, KeepNormals{},
        m_minPoint, m_maxPoint);
}

void ZEMRGePrint::GetMinMaxPoint(ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) const {
    lower = m_minPoint;
    upper = m_maxPoint;
}

void ZEMRGePrint::ProjectionSurroundBox(BoxPoint& box) const {
    double angle = 0.0;
    ProjectionSurroundBox(box, angle);
}

// The footprint's bounds are axis-aligned in a frame turned about z, so the corners are first
// built there and then turned by the opposite angle about the same centre. angle receives the
// footprint's angle, not the negated one.
void ZEMRGePrint::ProjectionSurroundBox(BoxPoint& box, double& angle) const {
    const surround::Footprint footprint = surround::SmallestFootprint(m_triangles);
    GetBoxPoint(footprint.lower, footprint.upper, box);
    // Back into the mesh's own frame.
    for (ZEMRGePoint3d& corner : box.corner) {
        corner.RotateBy(-footprint.angle, ZEMRGeVector3d(0.0, 0.0, 1.0), footprint.centre);
    }
    angle = footprint.angle;
}

int ZEMRGePrint::Merge(const ZEMRGePrint* other) {
    // Inserting a vector's own range into itself is not allowed, so merging with itself does
    // nothing. other must not be null.
    if (other == this) {
        return 0;
    }
    m_triangles.insert(m_triangles.end(), other->m_triangles.begin(), other->m_triangles.end());
    ComputeMinMaxPoint(m_triangles, m_minPoint, m_maxPoint);
    return 0;
}

// An empty list leaves both outputs untouched. Otherwise they start from a real vertex, so no
// artificial limits are needed.
void ZEMRGePrint::ComputeMinMaxPoint(const std::vector<Triangle>& facets, ZEMRGePoint3d& lower,
                                     ZEMRGePoint3d& upper) {
    if (facets.empty()) {
        return;
    }
    upper = facets.front().vertex[0];
    lower = upper;
    for (const Triangle& facet : facets) {
        for (const ZEMRGePoint3d& v : facet.vertex) {
            surround::Extend(v, lower, upper);
        }
    }
}

// Corners 0 to 3 go round the lower face, counter-clockwise seen from above, and corner i + 4 lies
// directly over corner i.
void ZEMRGePrint::GetBoxPoint(const ZEMRGePoint3d& lower, const ZEMRGePoint3d& upper,
                              BoxPoint& box) {
    box.corner[0].Set(lower.x, lower.y, lower.z);
    box.corner[1].Set(upper.x, lower.y, lower.z);
    box.corner[2].Set(upper.x, upper.y, lower.z);
    box.corner[3].Set(lower.x, upper.y, lower.z);
    box.corner[4].Set(lower.x, lower.y, upper.z);
    box.corner[5].Set(upper.x, lower.y, upper.z);
    box.corner[6].Set(upper.x, upper.y, upper.z);
    box.corner[7].Set(lower.x, upper.y, upper.z);
}
