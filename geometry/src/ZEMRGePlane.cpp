/*
 * Represents a plane by the coefficients of a*x + b*y + c*z + d = 0, together with a reference
 * point. The coefficients need not be normalised; Normal gives a unit vector when one is wanted.
 * Parallel tests and intersections work from the coefficients, while projection and distance are
 * passed to the point class, which reads them through Get.
 */
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePlane.h>
#include <geometry/ZEMRGeTolerance.h>

#include <cmath>

ZEMRGePlane::ZEMRGePlane()
    : m_a(0.0)
    , m_b(0.0)
    , m_c(0.0)
    , m_d(0.0) {}

ZEMRGePlane::ZEMRGePlane(const ZEMRGePoint3d& p, const ZEMRGeVector3d& n)
    : ZEMRGePlane() {
    Set(p, n);
}

ZEMRGePlane::ZEMRGePlane(const ZEMRGePoint3d& p1, const ZEMRGePoint3d& p2, const ZEMRGePoint3d& p3)
    : ZEMRGePlane() {
    Set(p1, p2, p3);
}

ZEMRGePlane::ZEMRGePlane(double a, double b, double c, double d)
    : m_a(a)
    , m_b(b)
    , m_c(c)
    , m_d(d) {}

// d is chosen so that p satisfies the equation: p (1,1,3) with n (0,0,2) gives d = -6. The length
// of n is kept in the coefficients.
void ZEMRGePlane::Set(const ZEMRGePoint3d& p, const ZEMRGeVector3d& n) {
    m_a = n.x;
    m_b = n.y;
    m_c = n.z;
    m_d = -(n.x * p.x + n.y * p.y + n.z * p.z);
    m_point = p;
}

// The order of the points sets the side the normal faces, by the right-hand rule. Points on one
// line give a zero normal. The centroid serves as the reference point.
void ZEMRGePlane::Set(const ZEMRGePoint3d& p1, const ZEMRGePoint3d& p2, const ZEMRGePoint3d& p3) {
    const ZEMRGeVector3d n = ZEMRGeVector3d(p2 - p1).CrossProduct(ZEMRGeVector3d(p3 - p2));
    m_a = n.x;
    m_b = n.y;
    m_c = n.z;
    m_point.Set((p1.x + p2.x + p3.x) / 3.0, (p1.y + p2.y + p3.y) / 3.0, (p1.z + p2.z + p3.z) / 3.0);
    m_d = -n.DotProduct(ZEMRGeVector3d(m_point));
}

void ZEMRGePlane::Set(const ZEMRGePoint3d& p, const ZEMRGeVector3d& u, const ZEMRGeVector3d& v) {
    Set(p, u.CrossProduct(v));
}

void ZEMRGePlane::Set(double a, double b, double c, double d) {
    m_a = a;
    m_b = b;
    m_c = c;
    m_d = d;
}

void ZEMRGePlane::Get(double& a, double& b, double& c, double& d) const {
    a = m_a;
    b = m_b;
    c = m_c;
    d = m_d;
}

// Coefficients a, b, c that are all zero give a zero vector, since Normalize leaves it alone.
ZEMRGeVector3d ZEMRGePlane::Normal() const {
    ZEMRGeVector3d n(m_a, m_b, m_c);
    n.Normalize();
    return n;
}

// Angles are in degrees; 180 counts as well, because opposite normals still mean parallel planes.
bool ZEMRGePlane::isParallelTo(const ZEMRGePlane& other) const {
    const double angle = Normal().AngleTo(other.Normal());
    return std::fabs(angle) < kGeometryTolerance || std::fabs(angle - 180.0) < kGeometryTolerance;
}

double ZEMRGePlane::DistanceTo(const ZEMRGePoint3d& p) const {
    return p.DistanceTo(*this);
}

void ZEMRGePlane::OrthoProject(const ZEMRGePoint3d& p, ZEMRGePoint3d& out) const {
    out = p.OrthoProject(*this);
}

bool ZEMRGePlane::IntersectWith(const ZEMRGeLine& line, ZEMRGePoint3d& out) const {
    const ZEMRGePoint3d s = line.StartPoint();
    const ZEMRGeVector3d v = line.Normal();
    const double q = m_a * v.x + m_b * v.y + m_c * v.z;
    // Zero means the line runs parallel to the plane or lies in it; both return false and leave
    // out untouched.
    if (q == 0.0) {
        return false;
    }
    // For the plane z = 3, stored as (0,0,1,-3), and a line from (0,0,1) to (0,0,2), q is 1 and t
    // is 2, giving (0,0,3).
    const double t = -(m_a * s.x + m_b * s.y + m_c * s.z + m_d) / q;
    out = s + v * t;
    return true;
}

bool ZEMRGePlane::IntersectWith(const ZEMRGePlane& other, ZEMRGeLine& out) const {
    if (isParallelTo(other)) {
        return false;
    }
    const ZEMRGeVector3d n1 = Normal();
    const ZEMRGeVector3d n2 = other.Normal();
    // A fixed auxiliary point; the result starts at the common line's point nearest to it.
    const ZEMRGePoint3d q(-1.0, 1.0, 0.0);
    const ZEMRGePoint3d q1 = q.OrthoProject(*this);
    const ZEMRGePoint3d q2 = q.OrthoProject(other);
    ZEMRGeVector3d d = n1.CrossProduct(n2);
    d.Normalize();
    // u1 and u2 lie in their own planes at right angles to the common direction d. The lines along
    // them from q1 and q2 share the plane through q perpendicular to d, so they meet on the common
    // line.
    ZEMRGeVector3d u1 = n1.CrossProduct(d);
    u1.Normalize();
    ZEMRGeVector3d u2 = n2.CrossProduct(d);
    u2.Normalize();
    ZEMRGePoint3d x;
    ZEMRGeLine(q1, u1).IntersectWith(ZEMRGeLine(q2, u2), x);
    out.Set(x, d);
    return true;
}

ZEMRGePlane ZEMRGePlane::Move(ZEMRGeVector3d& direction, double distance) {
    m_point.Move(direction, distance);
    return *this;
}

ZEMRGePlane ZEMRGePlane::RotateBy(double angle, const ZEMRGeVector3d& axis,
                                  const ZEMRGePoint3d& centre) {
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(angle, axis, centre);
    return TransformBy(rotation);
}

ZEMRGePlane ZEMRGePlane::TransformBy(const ZEMRGeMatrix3d& matrix) {
    m_point.TransformBy(matrix);
    return *this;
}

ZEMRGePlane ZEMRGePlane::Scale(double /*factor*/) const {
    return *this;
}
