#pragma once

// The smallest-footprint box worked out the plain way, through the public mesh interface:
// the whole mesh is turned 71 times by 5 degrees, then back by 355 and on by the best turn,
// and the box of that mesh is turned back into the mesh's frame. Tests and benchmarks compare
// ZEMRGePrint::ProjectionSurroundBox with it.

#include <geometry/ZEMRGeometry.h>

#include <vector>

inline BoxPoint ReferenceSurroundBox(const std::vector<Triangle>& facets) {
    ZEMRGePrint work;
    work.SetGePrint(facets);
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    work.GetMinMaxPoint(lower, upper);
    double bestArea = (upper.y - lower.y) * (upper.x - lower.x);
    const ZEMRGePoint3d centre((lower.x + upper.x) * 0.5, (lower.y + upper.y) * 0.5, 0.0);
    const ZEMRGeVector3d vertical(0.0, 0.0, 1.0);
    double bestAngle = 0.0;
    for (int turn = 1; turn <= 71; ++turn) {
        work.RotateBy(5.0, vertical, centre);
        work.GetMinMaxPoint(lower, upper);
        const double area = (upper.y - lower.y) * (upper.x - lower.x);
        if (area < bestArea) {
            bestArea = area;
            bestAngle = 5.0 * turn;
        }
    }
    work.RotateBy(-355.0, vertical, centre);
    work.RotateBy(bestAngle, vertical, centre);
    work.GetMinMaxPoint(lower, upper);

    BoxPoint box;
    box.corner[0].Set(lower.x, lower.y, lower.z);
    box.corner[1].Set(upper.x, lower.y, lower.z);
    box.corner[2].Set(upper.x, upper.y, lower.z);
    box.corner[3].Set(lower.x, upper.y, lower.z);
    box.corner[4].Set(lower.x, lower.y, upper.z);
    box.corner[5].Set(upper.x, lower.y, upper.z);
    box.corner[6].Set(upper.x, upper.y, upper.z);
    box.corner[7].Set(lower.x, upper.y, upper.z);
    for (ZEMRGePoint3d& corner : box.corner) {
        corner.RotateBy(-bestAngle, vertical, centre);
    }
    return box;
}
