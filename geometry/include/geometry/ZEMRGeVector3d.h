#pragma once

#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeometryExport.h>

#include <type_traits>

class ZEMRGeMatrix3d;

// A direction or displacement: three components and nothing else.
class ZEMRGEOMETRY_EXPORT ZEMRGeVector3d {
public:
    double x;
    double y;
    double z;

    // The zero vector.
    ZEMRGeVector3d();
    // The vector (x, y, z).
    ZEMRGeVector3d(double x, double y, double z);
    ZEMRGeVector3d(const ZEMRGeVector3d& other) = default;
    // The vector from the origin to the point.
    ZEMRGeVector3d(const ZEMRGePoint3d& point);
    ~ZEMRGeVector3d() = default;

    // Copies the components and returns a copy of the new value (not a reference).
    ZEMRGeVector3d operator=(const ZEMRGeVector3d& other);
    // Sets the components.
    void Set(double x, double y, double z);
    // Component-wise sum.
    ZEMRGeVector3d operator+(const ZEMRGeVector3d& other) const;
    // Component-wise difference.
    ZEMRGeVector3d operator-(const ZEMRGeVector3d& other) const;
    // Each component times s.
    ZEMRGeVector3d operator*(double s) const;
    // Each component divided by s (no guard against zero).
    ZEMRGeVector3d operator/(double s) const;
    // Adds component-wise, in place.
    ZEMRGeVector3d& operator+=(const ZEMRGeVector3d& other);
    // Subtracts component-wise, in place.
    ZEMRGeVector3d& operator-=(const ZEMRGeVector3d& other);
    // Multiplies by s, in place.
    ZEMRGeVector3d& operator*=(double s);
    // Divides by s, in place (no guard against zero).
    ZEMRGeVector3d& operator/=(double s);
    // Scalar product.
    double DotProduct(const ZEMRGeVector3d& v) const;
    // Vector product this x v.
    ZEMRGeVector3d CrossProduct(const ZEMRGeVector3d& v) const;
    // Square of the length.
    double LengthSquare() const;
    // Divides by the length in place; a zero vector is left unchanged.
    ZEMRGeVector3d& Normalize();
    // Unsigned angle to v in degrees, 0 to 180, snapped to 0 or 180 when nearly (anti)parallel.
    double AngleTo(const ZEMRGeVector3d& v) const;
    // Angle to v in degrees, 0 to 360, measured counter-clockwise about the reference.
    double AngleTo(const ZEMRGeVector3d& v, const ZEMRGeVector3d& reference) const;
    // Adds factor x delta to this vector, in place; returns the new value.
    ZEMRGeVector3d Move(ZEMRGeVector3d& delta, double factor);
    // Rotates this vector by angle degrees about the axis, in place (centre has no effect);
    // returns the new value.
    ZEMRGeVector3d RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre);
    // Transforms this vector as a direction (translation ignored), in place; returns the new
    // value.
    ZEMRGeVector3d TransformBy(const ZEMRGeMatrix3d& matrix);
    // Returns this vector times factor; this vector is left unchanged.
    [[nodiscard]] ZEMRGeVector3d Scale(double factor) const;
};

static_assert(sizeof(ZEMRGeVector3d) == 3 * sizeof(double));
static_assert(std::is_standard_layout_v<ZEMRGeVector3d>);
