#pragma once

#include <geometry/ZEMRGeLine.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeVector3d.h>
#include <geometry/ZEMRGeometryExport.h>

class ZEMRGeMatrix3d;

// The plane a*x + b*y + c*z + d = 0 with a reference point.
class ZEMRGEOMETRY_EXPORT ZEMRGePlane {
private:
    double m_a;
    double m_b;
    double m_c;
    double m_d;
    ZEMRGePoint3d m_point;

public:
    // All coefficients and the reference point zero.
    ZEMRGePlane();
    // Plane through p with normal n (not normalised); reference point p.
    ZEMRGePlane(const ZEMRGePoint3d& p, const ZEMRGeVector3d& n);
    // Plane through the three points; reference point their centroid.
    ZEMRGePlane(const ZEMRGePoint3d& p1, const ZEMRGePoint3d& p2, const ZEMRGePoint3d& p3);
    // The four coefficients; reference point the origin.
    ZEMRGePlane(double a, double b, double c, double d);
    ZEMRGePlane(const ZEMRGePlane& other) = default;
    ~ZEMRGePlane() = default;
    ZEMRGePlane& operator=(const ZEMRGePlane& other) = default;

    // Plane through p with normal n; reference point p.
    void Set(const ZEMRGePoint3d& p, const ZEMRGeVector3d& n);
    // Plane through the three points; reference point their centroid.
    void Set(const ZEMRGePoint3d& p1, const ZEMRGePoint3d& p2, const ZEMRGePoint3d& p3);
    // Plane through p spanned by u and v; reference point p.
    void Set(const ZEMRGePoint3d& p, const ZEMRGeVector3d& u, const ZEMRGeVector3d& v);
    // The four coefficients only; the reference point keeps its value.
    void Set(double a, double b, double c, double d);
    // The four coefficients.
    void Get(double& a, double& b, double& c, double& d) const;
    // (a, b, c) normalised; unchanged when its length is zero.
    ZEMRGeVector3d Normal() const;
    // True when the normals are within the angle tolerance of parallel or opposite.
    bool isParallelTo(const ZEMRGePlane& other) const;
    // Distance from p to the plane.
    double DistanceTo(const ZEMRGePoint3d& p) const;
    // out = the projection of p on the plane.
    void OrthoProject(const ZEMRGePoint3d& p, ZEMRGePoint3d& out) const;
    // Where the line meets the plane; false when the line is parallel to it.
    bool IntersectWith(const ZEMRGeLine& line, ZEMRGePoint3d& out) const;
    // The common line of the two planes, of length 1 from its point nearest (-1, 1, 0); false
    // (out unchanged) when parallel.
    bool IntersectWith(const ZEMRGePlane& other, ZEMRGeLine& out) const;
    // Moves the reference point only, in place; returns the new value.
    ZEMRGePlane Move(ZEMRGeVector3d& direction, double distance);
    // Rotates the reference point only, in place; returns the new value.
    ZEMRGePlane RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre);
    // Transforms the reference point only, in place; returns the new value.
    ZEMRGePlane TransformBy(const ZEMRGeMatrix3d& matrix);
    // Returns an unchanged copy: a plane scaled about its own point is the same plane.
    [[nodiscard]] ZEMRGePlane Scale(double factor) const;
};
