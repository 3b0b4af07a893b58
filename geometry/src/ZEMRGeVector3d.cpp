/*
 * Provides three-component vector arithmetic, angles in degrees and matrix transforms for
 * directions. Plain operators return new vectors, while the compound ones, Normalize, Move,
 * RotateBy and TransformBy change the object. Normalize and the angle methods build on
 * LengthSquare, and the signed angle extends the plain one with a cross product.
 */
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGeTolerance.h>
#include <geometry/ZEMRGeVector3d.h>

#include <cmath>

ZEMRGeVector3d::ZEMRGeVector3d()
    : x(0.0)
    , y(0.0)
    , z(0.0) {}

ZEMRGeVector3d::ZEMRGeVector3d(double x, double y, double z)
    : x(x)
    , y(y)
    , z(z) {}

// Treats the point as the vector from the origin to it, which lets point differences be used as
// directions.
ZEMRGeVector3d::ZEMRGeVector3d(const ZEMRGePoint3d& point)
    : x(point.x)
    , y(point.y)
    , z(point.z) {}

ZEMRGeVector3d ZEMRGeVector3d::operator=(const ZEMRGeVector3d& other) {
    x = other.x;
    y = other.y;
    z = other.z;
    return *this;
}

void ZEMRGeVector3d::Set(double newX, double newY, double newZ) {
    x = newX;
    y = newY;
    z = newZ;
}

ZEMRGeVector3d ZEMRGeVector3d::operator+(const ZEMRGeVector3d& other) const {
    return ZEMRGeVector3d(x + other.x, y + other.y, z + other.z);
}

ZEMRGeVector3d ZEMRGeVector3d::operator-(const ZEMRGeVector3d& other) const {
    return ZEMRGeVector3d(x - other.x, y - other.y, z - other.z);
}

ZEMRGeVector3d ZEMRGeVector3d::operator*(double s) const {
    return ZEMRGeVector3d(x * s, y * s, z * s);
}

ZEMRGeVector3d ZEMRGeVector3d::operator/(double s) const {
    return ZEMRGeVector3d(x / s, y / s, z / s);
}

ZEMRGeVector3d& ZEMRGeVector3d::operator+=(const ZEMRGeVector3d& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

ZEMRGeVector3d& ZEMRGeVector3d::operator-=(const ZEMRGeVector3d& other) {
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

ZEMRGeVector3d& ZEMRGeVector3d::operator*=(double s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
}

ZEMRGeVector3d& ZEMRGeVector3d::operator/=(double s) {
    x /= s;
    y /= s;
    z /= s;
    return *this;
}

double ZEMRGeVector3d::DotProduct(const ZEMRGeVector3d& v) const {
    return x * v.x + y * v.y + z * v.z;
}

// Follows the right-hand rule: (1,0,0) with (0,1,0) gives (0,0,1). Swapping the operands flips the
// sign.
ZEMRGeVector3d ZEMRGeVector3d::CrossProduct(const ZEMRGeVector3d& v) const {
    return ZEMRGeVector3d(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

// Leaves out the square root.
double ZEMRGeVector3d::LengthSquare() const {
    return x * x + y * y + z * z;
}

ZEMRGeVector3d& ZEMRGeVector3d::Normalize() {
    const double length = std::sqrt(LengthSquare());
    // A zero vector stays zero instead of turning into NaN, so callers may still get a vector
    // without unit length.
    if (length != 0.0) {
        x /= length;
        y /= length;
        z /= length;
    }
    return *this;
}

// The result lies between 0 and 180 and does not depend on the order of the two vectors.
double ZEMRGeVector3d::AngleTo(const ZEMRGeVector3d& v) const {
    const double g = std::sqrt(LengthSquare() * v.LengthSquare());
    double cosine = 0.0;
    // When the product of the lengths is below the tolerance, the cosine stays 0 and the answer is
    // 90 degrees. The negated comparison lets a NaN through, so it reaches the result.
    if (!(std::fabs(g) < kGeometryTolerance)) {
        cosine = DotProduct(v) / g;
        // Nearly parallel or opposite directions snap to exactly 0 or 180 degrees.
        if (std::fabs(cosine - 1.0) < kGeometryTolerance) {
            // Snapping also catches a cosine that rounding has pushed just above 1, for which acos
            // would return NaN.
            cosine = 1.0;
        }
        if (std::fabs(cosine + 1.0) < kGeometryTolerance) {
            cosine = -1.0;
        }
    }
    return std::acos(cosine) * 180.0 / kPi;
}

// Measures the turn from this vector to v as seen against reference, which should be perpendicular
// to both. From (1,0,0) to (0,1,0) it is 90 for reference (0,0,1) and 270 for (0,0,-1).
double ZEMRGeVector3d::AngleTo(const ZEMRGeVector3d& v, const ZEMRGeVector3d& reference) const {
    const double angle = AngleTo(v);
    ZEMRGeVector3d normal = CrossProduct(v);
    normal.Normalize();
    ZEMRGeVector3d direction = reference;
    direction.Normalize();
    // Both vectors have been normalised, so this compares directions and the length of reference
    // has no effect.
    if (std::fabs(normal.x - direction.x) < kGeometryTolerance &&
        std::fabs(normal.y - direction.y) < kGeometryTolerance &&
        std::fabs(normal.z - direction.z) < kGeometryTolerance) {
        return angle;
    }
    return 360.0 - angle;
}

// Adds delta times factor without normalising delta, unlike Move on a point, so the length of
// delta counts.
ZEMRGeVector3d ZEMRGeVector3d::Move(ZEMRGeVector3d& delta, double factor) {
    x += delta.x * factor;
    y += delta.y * factor;
    z += delta.z * factor;
    return *this;
}

// centre has no effect on the result apart from rounding, because it enters just the translation
// row, which TransformBy leaves out.
ZEMRGeVector3d ZEMRGeVector3d::RotateBy(double angle, const ZEMRGeVector3d& axis,
                                        const ZEMRGePoint3d& centre) {
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(angle, axis, centre);
    return TransformBy(rotation);
}

// The old components are saved first, since each new one depends on all three. The length is not
// restored, so a scaling matrix also scales the vector.
ZEMRGeVector3d ZEMRGeVector3d::TransformBy(const ZEMRGeMatrix3d& m) {
    // The 3 x 3 part of the matrix applied directly: the translation row would cancel, and
    // leaving it out avoids losing digits when it is large.
    const double ox = x;
    const double oy = y;
    const double oz = z;
    x = ox * m(0, 0) + oy * m(1, 0) + oz * m(2, 0);
    y = ox * m(0, 1) + oy * m(1, 1) + oz * m(2, 1);
    z = ox * m(0, 2) + oy * m(1, 2) + oz * m(2, 2);
    return *this;
}

// Returns a scaled copy and leaves this vector as it is.
ZEMRGeVector3d ZEMRGeVector3d::Scale(double factor) const {
    return *this * factor;
}
