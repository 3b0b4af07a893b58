#pragma once

#include <geometry/ZEMRGeometryExport.h>

#include <type_traits>

class ZEMRGeVector3d;
class ZEMRGeMatrix3d;
class ZEMRGeLine;
class ZEMRGePlane;

// A position in space: three coordinates and nothing else.
class ZEMRGEOMETRY_EXPORT ZEMRGePoint3d {
public:
    double x;
    double y;
    double z;

    // The origin (0, 0, 0).
    ZEMRGePoint3d();
    // The point (x, y, z).
    ZEMRGePoint3d(double x, double y, double z);
    ZEMRGePoint3d(const ZEMRGePoint3d&) = default;
    ~ZEMRGePoint3d() = default;

    ZEMRGePoint3d& operator=(const ZEMRGePoint3d& other) = default;
    // Sets the three coordinates.
    void Set(double x, double y, double z);
    // Component-wise sum.
    ZEMRGePoint3d operator+(const ZEMRGePoint3d& other) const;
    // This point displaced by the vector.
    ZEMRGePoint3d operator+(const ZEMRGeVector3d& offset) const;
    // Component-wise difference, as a point.
    ZEMRGePoint3d operator-(const ZEMRGePoint3d& other) const;
    // Each coordinate times s.
    ZEMRGePoint3d operator*(double s) const;
    // Adds component-wise, in place.
    ZEMRGePoint3d& operator+=(const ZEMRGePoint3d& other);
    // Subtracts component-wise, in place.
    ZEMRGePoint3d& operator-=(const ZEMRGePoint3d& other);
    // Lexicographic order with tolerance on x and y, exact on z.
    bool operator>(const ZEMRGePoint3d& other);
    // Euclidean distance to the other point.
    double DistanceTo(const ZEMRGePoint3d& other) const;
    // Moves this point by distance along the unit direction, in place; returns the new value.
    ZEMRGePoint3d Move(const ZEMRGeVector3d& direction, double distance);
    // Rotates this point by angle degrees about the axis through centre, in place; returns the
    // new value.
    ZEMRGePoint3d RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre);
    // Transforms this point by the matrix, in place; returns the new value.
    ZEMRGePoint3d TransformBy(const ZEMRGeMatrix3d& matrix);
    // Returns this point times factor; this point is left unchanged.
    [[nodiscard]] ZEMRGePoint3d Scale(double factor) const;

    // Foot of the perpendicular from this point onto the unbounded line.
    ZEMRGePoint3d OrthoProject(const ZEMRGeLine& line) const;
    // Foot of the perpendicular from this point onto the plane.
    ZEMRGePoint3d OrthoProject(const ZEMRGePlane& plane) const;
    // Distance from this point to its projection on the line.
    double DistanceTo(const ZEMRGeLine& line) const;
    // Distance from this point to the plane.
    double DistanceTo(const ZEMRGePlane& plane) const;
};

static_assert(sizeof(ZEMRGePoint3d) == 3 * sizeof(double));
static_assert(std::is_standard_layout_v<ZEMRGePoint3d>);
