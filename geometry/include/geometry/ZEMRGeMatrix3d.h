#pragma once

#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeVector3d.h>
#include <geometry/ZEMRGeometryExport.h>

// The axes a scaling acts on; any other value scales nothing.
enum Axis_ScaleDirection : int {
    ScaleX = 0,
    ScaleY = 1,
    ScaleZ = 2,
    ScaleAll = 3,
};

// A 4 x 4 affine transformation, row-major. Points are row vectors (x, y, z, 1) multiplied on
// the left, so the translation sits in row 3 and A * B applies A first, then B.
class ZEMRGEOMETRY_EXPORT ZEMRGeMatrix3d {
private:
    double m_matrix[16];

public:
    // The identity.
    ZEMRGeMatrix3d();
    // Copies the 16 elements.
    ZEMRGeMatrix3d(const ZEMRGeMatrix3d& other);
    // Takes 16 values, row-major; not explicit, so `ZEMRGeMatrix3d m = values;` works.
    ZEMRGeMatrix3d(const double* values);
    // Does nothing.
    virtual ~ZEMRGeMatrix3d();

    // Copies the 16 elements.
    ZEMRGeMatrix3d& operator=(const ZEMRGeMatrix3d& other);
    // The product this * m: this transformation first, then m.
    ZEMRGeMatrix3d operator*(const ZEMRGeMatrix3d& m) const;
    // this = this * m.
    ZEMRGeMatrix3d& operator*=(const ZEMRGeMatrix3d& m);
    // Element (row, col), writable; indices are not checked.
    double& operator()(int row, int col);
    // Element (row, col); indices are not checked.
    double operator()(int row, int col) const;
    // Sets the identity.
    void Reset();
    // Takes 16 values, row-major.
    void SetValue(const double* values);
    // Copies the 16 elements of the matrix.
    void SetValue(const ZEMRGeMatrix3d& other);
    // Copies the 16 elements of the matrix the pointer designates.
    void SetValue(const ZEMRGeMatrix3d* other);
    // Writes the 16 elements, row-major, to out; does nothing when out is null.
    void GetMatrix(double* out) const;
    // Replaces this matrix by its inverse; a singular matrix is left exactly as it was.
    ZEMRGeMatrix3d& Inverse();
    // Replaces this matrix by its transpose (the inverse of a pure rotation only).
    ZEMRGeMatrix3d& invert();
    // Sets the rotation by angle degrees about the axis through centre (identity for a zero
    // axis); returns a copy.
    ZEMRGeMatrix3d Rotation(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre);
    // Sets the uniform scaling about centre; returns a copy.
    ZEMRGeMatrix3d Scaling(double factor, const ZEMRGePoint3d& centre);
    // Sets the scaling about centre along the chosen axes; returns a copy.
    ZEMRGeMatrix3d ScalingOnAxis(double factor, Axis_ScaleDirection direction,
                                 const ZEMRGePoint3d& centre);
    // Sets the translation row to offset, keeping the other elements; returns a copy.
    ZEMRGeMatrix3d Move(ZEMRGePoint3d offset);
    // Sets the translation row to to - from, keeping the other elements; returns a copy.
    ZEMRGeMatrix3d Move(const ZEMRGePoint3d& from, const ZEMRGePoint3d& to);
    // Reports the translation row as origin and rows 0, 1 and 2 as the three axes.
    void GetCoordSystem(ZEMRGePoint3d& origin, ZEMRGeVector3d& xAxis, ZEMRGeVector3d& yAxis,
                        ZEMRGeVector3d& zAxis) const;

private:
    // Exchanges two doubles.
    static void swap(double& a, double& b);
};

// The 16 elements follow the vtable pointer of the virtual destructor, with nothing else.
static_assert(sizeof(ZEMRGeMatrix3d) == sizeof(void*) + 16 * sizeof(double));
