#include <geometry/ZEMRGePrint.h>

#include "SurroundBox.h"

#include <cmath>
#include <utility>

namespace {

// Widens the bounds by one point. A greater coordinate raises the upper bound, a smaller one
// lowers the lower bound; written as min and max (the same for every value, NaN included,
// since lower never exceeds upper) so that the compiler need not branch.
inline void Extend(const ZEMRGePoint3d& p, ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) {
    upper.x = upper.x < p.x ? p.x : upper.x;
    upper.y = upper.y < p.y ? p.y : upper.y;
    upper.z = upper.z < p.z ? p.z : upper.z;
    lower.x = p.x < lower.x ? p.x : lower.x;
    lower.y = p.y < lower.y ? p.y : lower.y;
    lower.z = p.z < lower.z ? p.z : lower.z;
}

} // namespace

ZEMRGePrint::ZEMRGePrint() = default;

ZEMRGePrint::ZEMRGePrint(const ZEMRGePrint& other) = default;

ZEMRGePrint& ZEMRGePrint::operator=(const ZEMRGePrint& other) = default;

ZEMRGePrint::~ZEMRGePrint() = default;

void ZEMRGePrint::SetGePrint(const std::vector<Triangle>& facets) {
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

std::vector<Triangle>& ZEMRGePrint::GetGePrint() {
    return m_triangles;
}

const std::vector<Triangle>& ZEMRGePrint::GetGePrint() const {
    return m_triangles;
}

void ZEMRGePrint::Move(ZEMRGeVector3d& direction, double distance) {
    // The same unit step ZEMRGePoint3d::Move takes, worked out once for all vertices.
    double ux = direction.x;
    double uy = direction.y;
    double uz = direction.z;
    const double length = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (length != 0.0) {
        ux /= length;
        uy /= length;
        uz /= length;
    }
    const double dx = ux * distance;
    const double dy = uy * distance;
    const double dz = uz * distance;
    if (m_triangles.empty()) {
        return;
    }
    // Move and bounds in one pass.
    ZEMRGePoint3d lower = m_triangles.front().vertex[0];
    lower.x += dx;
    lower.y += dy;
    lower.z += dz;
    ZEMRGePoint3d upper = lower;
    for (Triangle& facet : m_triangles) {
        for (ZEMRGePoint3d& v : facet.vertex) {
            v.x += dx;
            v.y += dy;
            v.z += dz;
            Extend(v, lower, upper);
        }
    }
    m_minPoint = lower;
    m_maxPoint = upper;
}

void ZEMRGePrint::RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre) {
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(angle, axis, centre);
    TransformBy(rotation);
}

void ZEMRGePrint::TransformBy(const ZEMRGeMatrix3d& matrix) {
    if (m_triangles.empty()) {
        return;
    }
    double m[16];
    matrix.GetMatrix(m);
    // Transform and bounds in one pass.
    ZEMRGePoint3d lower = surround::TransformPoint(m, m_triangles.front().vertex[0]);
    ZEMRGePoint3d upper = lower;
    for (Triangle& facet : m_triangles) {
        for (ZEMRGePoint3d& v : facet.vertex) {
            v = surround::TransformPoint(m, v);
            Extend(v, lower, upper);
        }
        facet.normal = surround::TransformDirection(m, facet.normal);
    }
    m_minPoint = lower;
    m_maxPoint = upper;
}

void ZEMRGePrint::Scale(double factor) {
    if (m_triangles.empty()) {
        return;
    }
    // About the centre of the vertices as they are now, even after edits made through
    // GetGePrint.
    ComputeMinMaxPoint(m_triangles, m_minPoint, m_maxPoint);
    ZEMRGeMatrix3d scaling;
    scaling.Scaling(factor, ZEMRGePoint3d((m_minPoint.x + m_maxPoint.x) * 0.5,
                                          (m_minPoint.y + m_maxPoint.y) * 0.5,
                                          (m_minPoint.z + m_maxPoint.z) * 0.5));
    double m[16];
    scaling.GetMatrix(m);
    ZEMRGePoint3d lower = surround::TransformPoint(m, m_triangles.front().vertex[0]);
    ZEMRGePoint3d upper = lower;
    for (Triangle& facet : m_triangles) {
        for (ZEMRGePoint3d& v : facet.vertex) {
            v = surround::TransformPoint(m, v);
            Extend(v, lower, upper);
        }
    }
    m_minPoint = lower;
    m_maxPoint = upper;
}

void ZEMRGePrint::GetMinMaxPoint(ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) const {
    lower = m_minPoint;
    upper = m_maxPoint;
}

void ZEMRGePrint::ProjectionSurroundBox(BoxPoint& box) const {
    const surround::Footprint footprint = surround::SmallestFootprint(m_triangles);
    GetBoxPoint(footprint.lower, footprint.upper, box);
    // Back into the mesh's own frame.
    for (ZEMRGePoint3d& corner : box.corner) {
        corner.RotateBy(-footprint.angle, ZEMRGeVector3d(0.0, 0.0, 1.0), footprint.centre);
    }
}

int ZEMRGePrint::Merge(const ZEMRGePrint* other) {
    if (other == this) {
        return 0;
    }
    m_triangles.insert(m_triangles.end(), other->m_triangles.begin(), other->m_triangles.end());
    ComputeMinMaxPoint(m_triangles, m_minPoint, m_maxPoint);
    return 0;
}

void ZEMRGePrint::ComputeMinMaxPoint(const std::vector<Triangle>& facets, ZEMRGePoint3d& lower,
                                     ZEMRGePoint3d& upper) {
    if (facets.empty()) {
        return;
    }
    upper = facets.front().vertex[0];
    lower = upper;
    for (const Triangle& facet : facets) {
        for (const ZEMRGePoint3d& v : facet.vertex) {
            Extend(v, lower, upper);
        }
    }
}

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
