/*
 * Stores three coordinates and carries out the projections and distances that the line and plane
 * classes forward to it. Projection onto a line works from its start point and direction, and onto
 * a plane from its coefficients. Move, RotateBy and TransformBy change the point and return a copy
 * of the result, while Scale and OrthoProject leave it unchanged and return a new point.
 */
#include <geometry/ZEMRGeLine.h>
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePlane.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeTolerance.h>
#include <geometry/ZEMRGeVector3d.h>

#include <cmath>

ZEMRGePoint3d::ZEMRGePoint3d()
    : x(0.0)
    , y(0.0)
    , z(0.0) {}

ZEMRGePoint3d::ZEMRGePoint3d(double x, double y, double z)
    : x(x)
    , y(y)
    , z(z) {}

void ZEMRGePoint3d::Set(double newX, double newY, double newZ) {
    x = newX;
    y = newY;
    z = newZ;
}

ZEMRGePoint3d ZEMRGePoint3d::operator+(const ZEMRGePoint3d& other) const {
    return ZEMRGePoint3d(x + other.x, y + other.y, z + other.z);
}

ZEMRGePoint3d ZEMRGePoint3d::operator+(const ZEMRGeVector3d& offset) const {
    return ZEMRGePoint3d(x + offset.x, y + offset.y, z + offset.z);
}

ZEMRGePoint3d ZEMRGePoint3d::operator-(const ZEMRGePoint3d& other) const {
    return ZEMRGePoint3d(x - other.x, y - other.y, z - other.z);
}

ZEMRGePoint3d ZEMRGePoint3d::operator*(double s) const {
    return ZEMRGePoint3d(x * s, y * s, z * s);
}

ZEMRGePoint3d& ZEMRGePoint3d::operator+=(const ZEMRGePoint3d& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

ZEMRGePoint3d& ZEMRGePoint3d::operator-=(const ZEMRGePoint3d& other) {
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

// Orders by x, then y, then z. Differences in x or y below the tolerance count as ties, but z is
// compared exactly. (1,5,0) is greater than (1,2,9), because x ties and 5 > 2.
bool ZEMRGePoint3d::operator>(const ZEMRGePoint3d& other) {
    if (std::fabs(x - other.x) >= kGeometryTolerance) {
        return x > other.x;
    }
    if (std::fabs(y - other.y) >= kGeometryTolerance) {
        return y > other.y;
    }
    return z > other.z;
}

double ZEMRGePoint3d::DistanceTo(const ZEMRGePoint3d& other) const {
    const double dx = x - other.x;
    const double dy = y - other.y;
    const double dz = z - other.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The direction is normalised in a copy, so distance is the true length of the step. A zero
// direction leaves the point where it is.
ZEMRGePoint3d ZEMRGePoint3d::Move(const ZEMRGeVector3d& direction, double distance) {
    ZEMRGeVector3d unit = direction;
    unit.Normalize();
    x += unit.x * distance;
    y += unit.y * distance;
    z += unit.z * distance;
    return *this;
}

ZEMRGePoint3d ZEMRGePoint3d::RotateBy(double angle, const ZEMRGeVector3d& axis,
                                      const ZEMRGePoint3d& centre) {
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(angle, axis, centre);
    return TransformBy(rotation);
}

ZEMRGePoint3d ZEMRGePoint3d::TransformBy(const ZEMRGeMatrix3d& m) {
    // Each new coordinate needs all three old ones, so they are saved before x is overwritten.
    // Column 3 of the matrix is not used, so there is no perspective division.
    const double ox = x;
    const double oy = y;
    const double oz = z;
    x = ox * m(0, 0) + oy * m(1, 0) + oz * m(2, 0) + m(3, 0);
    y = ox * m(0, 1) + oy * m(1, 1) + oz * m(2, 1) + m(3, 1);
    z = ox * m(0, 2) + oy * m(1, 2) + oz * m(2, 2) + m(3, 2);
    return *this;
}

// Scales about the origin.
ZEMRGePoint3d ZEMRGePoint3d::Scale(double factor) const {
    return *this * factor;
}

ZEMRGePoint3d ZEMRGePoint3d::OrthoProject(const ZEMRGeLine& line) const {
    const ZEMRGeVector3d d = line.Normal();
    if (d.x == 0.0 && d.y == 0.0 && d.z == 0.0) {
        return *this;
    }
    const ZEMRGePoint3d s = line.StartPoint();
    // t is a fraction of the line's direction. For (1,2,0) and a line from (0,0,0) to (4,0,0), t
    // is 4 / 16 = 0.25 and the result is (1,0,0).
    const double t = ZEMRGeVector3d(*this - s).DotProduct(d) / d.DotProduct(d);
    return s + d * t;
}

ZEMRGePoint3d ZEMRGePoint3d::OrthoProject(const ZEMRGePlane& plane) const {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    plane.Get(a, b, c, d);
    const double length = std::sqrt(a * a + b * b + c * c);
    if (length == 0.0) {
        return *this;
    }
    // Apart from rounding, e equals length, so t below is the signed distance to travel along the
    // unit normal.
    const double e = a * (a / length) + b * (b / length) + c * (c / length);
    if (e == 0.0) {
        return *this;
    }
    // With the plane (0,0,2,-6) and the point (0,0,5), t is (-10 + 6) / 2 = -2, which lands on z =
    // 3.
    const double t = (-a * x - b * y - c * z - d) / e;
    return *this + ZEMRGeVector3d(a / length, b / length, c / length) * t;
}

double ZEMRGePoint3d::DistanceTo(const ZEMRGeLine& line) const {
    return DistanceTo(OrthoProject(line));
}

double ZEMRGePoint3d::DistanceTo(const ZEMRGePlane& plane) const {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    plane.Get(a, b, c, d);
    // Dividing by the normal's length allows coefficients of any scale, but the normal must not be
    // zero. For (0,0,2,-6) and (0,0,5) this is 4 / 2 = 2.
    return std::fabs(a * x + b * y + c * z + d) / std::sqrt(a * a + b * b + c * c);
}
