#pragma once

// Model sets for the arrangement, shared by its tests and its benchmark: meshes of mixed
// shapes, the row arrangement the packing replaced (the baseline), and measures of a result.

#include "../geometry/FlatPieces.h"

#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeVector3d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace arrangement {

// The polygon (counter-clockwise from above) raised from z = 0 to height, closed by fans.
inline ZEMRGePrint Prism(const std::vector<ZEMRGePoint2d>& polygon, double height) {
    return flatpiece::Prism({{polygon}}, height);
}

inline ZEMRGePrint Block(double w, double d, double h, double x = 0, double y = 0) {
    return Prism({{x, y}, {x + w, y}, {x + w, y + d}, {x, y + d}}, h);
}

inline ZEMRGePrint Cylinder(double diameter, double h, int segments = 32) {
    return Prism(flatpiece::Circle(diameter, segments), h);
}

struct Set {
    const char* name;
    std::vector<ZEMRGePrint> models;
    bool mixed = true; // of different shapes; rows suit a set of one shape well
};

// Mixed sets for a platform of 200 x 200 at a spacing of 5.
inline std::vector<Set> MixedSets() {
    std::vector<Set> sets;
    Set cubes{"8 cubes of 25", {}, false};
    for (int i = 0; i < 8; ++i) {
        cubes.models.push_back(Block(25, 25, 25, i * 40.0));
    }
    sets.push_back(cubes);

    Set bars{"long bars and cubes", {}};
    for (int i = 0; i < 5; ++i) {
        bars.models.push_back(Block(110 - 10 * i, 8, 6));
        bars.models.push_back(Block(18, 18, 18));
    }
    sets.push_back(bars);

    Set round{"cylinders and blocks", {}};
    for (int i = 0; i < 6; ++i) {
        round.models.push_back(Cylinder(36, 20));
        round.models.push_back(Cylinder(18, 30));
        round.models.push_back(Block(30, 12, 10));
    }
    sets.push_back(round);

    Set irregular{"one large irregular shape among small parts", {}};
    irregular.models.push_back(Prism({{0, 0}, {120, 10}, {135, 60}, {70, 110}, {10, 80}}, 40));
    for (int i = 0; i < 8; ++i) {
        irregular.models.push_back(Block(16, 10, 8));
        irregular.models.push_back(Cylinder(14, 12));
    }
    irregular.models.push_back(Block(60, 20, 5));
    sets.push_back(irregular);

    Set turned{"turned bars", {}, false};
    for (int i = 0; i < 10; ++i) {
        ZEMRGePrint bar = Block(70, 14, 5);
        bar.RotateBy(15.0 + 20.0 * i, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d());
        turned.models.push_back(bar);
    }
    sets.push_back(turned);
    return sets;
}

// The area of the models' XY boxes as they stand.
inline double BoxArea(const ZEMRGePrint& mesh) {
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    mesh.GetMinMaxPoint(min, max);
    return (max.x - min.x) * (max.y - min.y);
}

// The row arrangement the packing replaced, kept as the baseline: every model turned to its
// smallest footprint box with the longer side along X, rows filled widest first while the
// row's width stays below the platform's width less margins, rows taken front to back while
// they fit in the depth. Returns the XY box of the rows taken and how many models they hold.
struct RowPile {
    double width = 0.0;
    double depth = 0.0;
    std::size_t placed = 0;
};

inline RowPile ArrangeInRows(const std::vector<ZEMRGePrint>& models, double widthLimit,
                             double depthLimit, double spacing) {
    struct Size {
        double w, d;
    };
    std::vector<Size> sizes;
    for (const ZEMRGePrint& mesh : models) {
        BoxPoint box;
        mesh.ProjectionSurroundBox(box);
        const double a = box.corner[0].DistanceTo(box.corner[1]);
        const double b = box.corner[0].DistanceTo(box.corner[3]);
        sizes.push_back({std::max(a, b), std::min(a, b)});
    }
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](const Size& a, const Size& b) { return a.w > b.w; });
    struct Row {
        double width = 0.0, depth = 0.0;
        std::size_t count = 0;
    };
    std::vector<Row> rows;
    for (const Size& s : sizes) {
        if (!rows.empty() && rows.back().width + spacing + s.w < widthLimit) {
            rows.back().width += spacing + s.w;
            rows.back().depth = std::max(rows.back().depth, s.d);
            ++rows.back().count;
        } else {
            rows.push_back({s.w, s.d, 1});
        }
    }
    RowPile pile;
    for (const Row& row : rows) {
        const double deeper = pile.placed == 0 ? row.depth : pile.depth + spacing + row.depth;
        if (row.width <= widthLimit && deeper <= depthLimit) {
            pile.depth = deeper;
            pile.width = std::max(pile.width, row.width);
            pile.placed += row.count;
        }
    }
    return pile;
}

// The distance between two convex outlines, or -1 when they overlap.
inline double Gap(const std::vector<ZEMRGePoint2d>& a, const std::vector<ZEMRGePoint2d>& b) {
    const auto separated = [](const std::vector<ZEMRGePoint2d>& p,
                              const std::vector<ZEMRGePoint2d>& q) {
        for (std::size_t i = 0; i < p.size(); ++i) {
            const ZEMRGePoint2d& s = p[i];
            const ZEMRGePoint2d& e = p[(i + 1) % p.size()];
            bool allOutside = true;
            for (const ZEMRGePoint2d& v : q) {
                allOutside =
                    allOutside && (e.x - s.x) * (v.y - s.y) - (e.y - s.y) * (v.x - s.x) <= 0;
            }
            if (allOutside) {
                return true;
            }
        }
        return false;
    };
    if (!separated(a, b) && !separated(b, a)) {
        return -1.0;
    }
    double gap = 1e300;
    for (int pass = 0; pass < 2; ++pass) {
        const auto& p = pass == 0 ? a : b;
        const auto& q = pass == 0 ? b : a;
        for (const ZEMRGePoint2d& v : p) {
            for (std::size_t i = 0; i < q.size(); ++i) {
                gap = std::min(gap, flatpiece::SegmentDistance(v, q[i], q[(i + 1) % q.size()]));
            }
        }
    }
    return gap;
}

} // namespace arrangement
