/*
 * Builds box meshes with known corners and measures how far two meshes lie apart, vertex by
 * vertex. Box produces its facets in a fixed order, so two results, or one result and an edited
 * copy, can be handed to MaxVertexDistance, which pairs facets and vertices by position and does
 * no matching of its own.
 */
#pragma once

#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGePrint.h>

#include <vector>

namespace testmesh {

// A closed box mesh, 12 facets, from the lower to the upper corner.
inline ZEMRGePrint Box(const ZEMRGePoint3d& lo, const ZEMRGePoint3d& hi) {
    const ZEMRGePoint3d c[8] = {
        {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
    };
    // Corners 0 to 3 run round the bottom and 4 to 7 lie above them. Each facet is wound
    // counterclockwise seen from outside, provided lo is below hi on each axis.
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::vector<Triangle> triangles;
    for (const auto& face : faces) {
        Triangle triangle;
        for (int k = 0; k < 3; ++k) {
            triangle.vertex[k] = c[face[k]];
        }
        triangles.push_back(triangle);
    }
    ZEMRGePrint mesh;
    mesh.SetGePrint(triangles);
    return mesh;
}

// Largest distance between corresponding vertices; infinity for different counts.
inline double MaxVertexDistance(ZEMRGePrint& a, ZEMRGePrint& b) {
    const std::vector<Triangle>& ta = a.GetGePrint();
    const std::vector<Triangle>& tb = b.GetGePrint();
    if (ta.size() != tb.size()) {
        return 1e300;
    }
    double worst = 0.0;
    for (std::size_t i = 0; i < ta.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const double d = ta[i].vertex[k].DistanceTo(tb[i].vertex[k]);
            worst = d > worst ? d : worst;
        }
    }
    return worst;
}

} // namespace testmesh
