#pragma once

#include <geometry/ZEMRGeConvexHull.h>

#include <optional>
#include <vector>

namespace zemrcli {

// A box of the drawing, in platform coordinates (y towards the back): from (x0, y0) to
// (x1, y1).
struct LabelBox {
    double x0 = 0.0; // left edge
    double y0 = 0.0; // front edge
    double x1 = 0.0; // right edge
    double y1 = 0.0; // back edge

    // True when the two boxes share some area; boxes that only touch do not.
    bool Overlaps(const LabelBox& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

// Where each label of a drawing goes: at its anchor when that is free, else at the nearest
// free place around it inside the drawing, searched ring by ring (eight more places on each
// ring); the boxes of the labels placed so far, and of what was reserved, are kept apart by
// a small gap.
class LabelPlacer {
public:
    // Places labels inside the area (finite), keeping the gap between boxes.
    LabelPlacer(const LabelBox& area, double gap);

    // The centre of a free box of width x height near the anchor, clear of avoid when one is
    // given, and reserves that box; nothing when no such place is left.
    std::optional<ZEMRGePoint2d> Place(ZEMRGePoint2d anchor, double width, double height,
                                       const LabelBox* avoid = nullptr);
    // Reserves a box that the labels keep clear of.
    void Reserve(const LabelBox& box);

private:
    LabelBox m_area;
    double m_gap;
    std::vector<LabelBox> m_boxes;
};

} // namespace zemrcli
