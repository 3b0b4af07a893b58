#pragma once

#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeVector3d.h>
#include <geometry/ZEMRGeometryExport.h>

#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

// One facet: three corners in file order, then the normal as read (never recomputed).
struct Triangle {
    ZEMRGePoint3d vertex[3];
    ZEMRGeVector3d normal;
};

static_assert(sizeof(Triangle) == 96);
static_assert(std::is_standard_layout_v<Triangle>);
static_assert(offsetof(Triangle, normal) == 3 * sizeof(ZEMRGePoint3d));

// The unit normal of the facet's winding (right-handed), or zero for a facet of no area.
inline ZEMRGeVector3d WindingNormal(const Triangle& facet) {
    const ZEMRGePoint3d& a = facet.vertex[0];
    const ZEMRGePoint3d& b = facet.vertex[1];
    const ZEMRGePoint3d& c = facet.vertex[2];
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0) || !std::isfinite(length)) {
        return {0.0, 0.0, 0.0};
    }
    return {nx / length, ny / length, nz / length};
}

// The eight corners of a box: bottom face 0-3 from the lower corner first along x, then 4-7
// straight above them.
struct BoxPoint {
    ZEMRGePoint3d corner[8];
};

// The triangle mesh of one model with its cached axis-aligned bounds.
class ZEMRGEOMETRY_EXPORT ZEMRGePrint {
private:
    std::vector<Triangle> m_triangles;
    ZEMRGePoint3d m_minPoint;
    ZEMRGePoint3d m_maxPoint;

public:
    // No facets, both bounds at the origin.
    ZEMRGePrint();
    // Copies the facets and both bounds.
    ZEMRGePrint(const ZEMRGePrint& other);
    // Copies the facets and both bounds.
    ZEMRGePrint& operator=(const ZEMRGePrint& other);
    // Takes the facets over and copies both bounds; other is left without facets.
    ZEMRGePrint(ZEMRGePrint&& other) noexcept;
    // Takes the facets over and copies both bounds; other is left without facets.
    ZEMRGePrint& operator=(ZEMRGePrint&& other) noexcept;
    // Releases the facets.
    ~ZEMRGePrint();

    // Replaces the facets with a copy of the sequence, then recomputes the bounds.
    void SetGePrint(const std::vector<Triangle>& facets);
    // Replaces the facets with the sequence moved in, then recomputes the bounds.
    void SetGePrint(std::vector<Triangle>&& facets);
    // The facet sequence itself; changes made through it do not refresh the bounds.
    std::vector<Triangle>& GetGePrint();
    // The facet sequence itself, read-only.
    const std::vector<Triangle>& GetGePrint() const;
    // Moves every vertex by distance along the unit direction (normals kept), then recomputes
    // the bounds.
    void Move(ZEMRGeVector3d& direction, double distance);
    // Rotates the mesh by angle degrees about the axis through centre.
    void RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre);
    // Transforms vertices as points and normals as directions, then recomputes the bounds.
    void TransformBy(const ZEMRGeMatrix3d& matrix);
    // Scales every vertex uniformly about the centre of the bounds (normals kept), then
    // recomputes the bounds.
    void Scale(double factor);
    // Copies the cached bounds out; computes nothing.
    void GetMinMaxPoint(ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) const;
    // Fills box with the smallest-footprint box over 5-degree turns about the vertical; this
    // mesh is not changed.
    void ProjectionSurroundBox(BoxPoint& box) const;
    // As above, and angle = the turn found, in degrees (0, 5, ..., 355): turning the mesh by
    // it about the vertical makes the box axis-aligned, so the box's first edge (corner 1 -
    // corner 0) runs at -angle from the x axis.
    void ProjectionSurroundBox(BoxPoint& box, double& angle) const;
    // Appends the other mesh's facets (nothing when other is this mesh); always returns 0.
    int Merge(const ZEMRGePrint* other);

private:
    // Bounds of the facets' vertices; lower and upper keep their values when there are none.
    static void ComputeMinMaxPoint(const std::vector<Triangle>& facets, ZEMRGePoint3d& lower,
                                   ZEMRGePoint3d& upper);
    // Fills the eight corners of the axis-aligned box from lower to upper.
    static void GetBoxPoint(const ZEMRGePoint3d& lower, const ZEMRGePoint3d& upper, BoxPoint& box);
};
