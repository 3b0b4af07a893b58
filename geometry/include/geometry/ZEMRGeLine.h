#pragma once

#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeVector3d.h>
#include <geometry/ZEMRGeometryExport.h>

class ZEMRGeMatrix3d;

// The unbounded line through two points; its direction is end - start.
class ZEMRGEOMETRY_EXPORT ZEMRGeLine {
private:
    ZEMRGePoint3d m_startPoint;
    ZEMRGePoint3d m_endPoint;

public:
    // Both points at the origin.
    ZEMRGeLine();
    // Start p, end p + v.
    ZEMRGeLine(const ZEMRGePoint3d& p, const ZEMRGeVector3d& v);
    // Start p1, end p2.
    ZEMRGeLine(const ZEMRGePoint3d& p1, const ZEMRGePoint3d& p2);
    ZEMRGeLine(const ZEMRGeLine& other) = default;
    ~ZEMRGeLine() = default;
    ZEMRGeLine& operator=(const ZEMRGeLine& other) = default;

    // Start p, end p + v.
    void Set(const ZEMRGePoint3d& p, const ZEMRGeVector3d& v);
    // Start p1, end p2.
    void Set(const ZEMRGePoint3d& p1, const ZEMRGePoint3d& p2);
    // Copy of the start point.
    ZEMRGePoint3d StartPoint() const;
    // Copy of the end point.
    ZEMRGePoint3d EndPoint() const;
    // The direction end - start, not normalised.
    ZEMRGeVector3d Normal() const;
    // Distance from p to its projection on the line.
    double DistanceTo(const ZEMRGePoint3d& p) const;
    // out = the projection of p on the line.
    void OrthoProject(const ZEMRGePoint3d& p, ZEMRGePoint3d& out) const;
    // Point of this line nearest to the other line; false (out unchanged) when parallel.
    bool IntersectWith(const ZEMRGeLine& other, ZEMRGePoint3d& out) const;
    // Moves both points by distance along the unit direction, in place; returns the new value.
    ZEMRGeLine Move(const ZEMRGeVector3d& direction, double distance);
    // Rotates both points by angle degrees about the axis through centre, in place; returns
    // the new value.
    ZEMRGeLine RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre);
    // Transforms both points by the matrix, in place; returns the new value.
    ZEMRGeLine TransformBy(const ZEMRGeMatrix3d& matrix);
    // Scales the end point about the start point by factor, in place; returns the new value.
    ZEMRGeLine Scale(double factor);
};
