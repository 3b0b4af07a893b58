/*
 * Describes a line by two points and takes the difference between them as its direction, without
 * normalising it. Projection and distance are handed to the point class, while the intersection is
 * solved here. The calculations treat the line as unbounded, so a result may fall outside the two
 * points. Moving, rotating, transforming and scaling change the object itself and also return a
 * copy of it.
 */
#include <geometry/ZEMRGeLine.h>
#include <geometry/ZEMRGeMatrix3d.h>

ZEMRGeLine::ZEMRGeLine() = default;

ZEMRGeLine::ZEMRGeLine(const ZEMRGePoint3d& p, const ZEMRGeVector3d& v)
    : m_startPoint(p)
    , m_endPoint(p + v) {}

ZEMRGeLine::ZEMRGeLine(const ZEMRGePoint3d& p1, const ZEMRGePoint3d& p2)
    : m_startPoint(p1)
    , m_endPoint(p2) {}

void ZEMRGeLine::Set(const ZEMRGePoint3d& p, const ZEMRGeVector3d& v) {
    m_startPoint = p;
    m_endPoint = p + v;
}

void ZEMRGeLine::Set(const ZEMRGePoint3d& p1, const ZEMRGePoint3d& p2) {
    m_startPoint = p1;
    m_endPoint = p2;
}

ZEMRGePoint3d ZEMRGeLine::StartPoint() const {
    return m_startPoint;
}

ZEMRGePoint3d ZEMRGeLine::EndPoint() const {
    return m_endPoint;
}

// This is the direction from start to end, not a perpendicular, and its length is the distance
// between the two points.
ZEMRGeVector3d ZEMRGeLine::Normal() const {
    return ZEMRGeVector3d(m_endPoint - m_startPoint);
}

double ZEMRGeLine::DistanceTo(const ZEMRGePoint3d& p) const {
    return p.DistanceTo(*this);
}

void ZEMRGeLine::OrthoProject(const ZEMRGePoint3d& p, ZEMRGePoint3d& out) const {
    out = p.OrthoProject(*this);
}

// Parallel directions give a zero cross product and return false with out untouched. For skew
// lines out is the point of this line nearest to the other.
bool ZEMRGeLine::IntersectWith(const ZEMRGeLine& other, ZEMRGePoint3d& out) const {
    const ZEMRGeVector3d d1 = Normal();
    const ZEMRGeVector3d d2 = other.Normal();
    const ZEMRGeVector3d w(other.m_startPoint - m_startPoint);
    const ZEMRGeVector3d n = d1.CrossProduct(d2);
    const double nn = n.DotProduct(n);
    if (nn == 0.0) {
        return false;
    }
    // With this line from (0,0,0) to (2,0,0) and the other from (1,-1,0) along (0,1,0), n is
    // (0,0,2), nn is 4 and t is 2 / 4, so out is (1,0,0).
    const double t = w.CrossProduct(d2).DotProduct(n) / nn;
    out = m_startPoint + d1 * t;
    return true;
}

ZEMRGeLine ZEMRGeLine::Move(const ZEMRGeVector3d& direction, double distance) {
    m_startPoint.Move(direction, distance);
    m_endPoint.Move(direction, distance);
    return *this;
}

ZEMRGeLine ZEMRGeLine::RotateBy(double angle, const ZEMRGeVector3d& axis,
                                const ZEMRGePoint3d& centre) {
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(angle, axis, centre);
    return TransformBy(rotation);
}

ZEMRGeLine ZEMRGeLine::TransformBy(const ZEMRGeMatrix3d& matrix) {
    m_startPoint.TransformBy(matrix);
    m_endPoint.TransformBy(matrix);
    return *this;
}

// The start point stays fixed; a factor of 0 brings the end onto it.
ZEMRGeLine ZEMRGeLine::Scale(double factor) {
    m_endPoint = m_startPoint + Normal() * factor;
    return *this;
}
