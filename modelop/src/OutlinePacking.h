#pragma once

// Internal to the model operations: packs convex footprint outlines on the platform.

#include <geometry/ZEMRGeConvexHull.h>

#include <vector>

namespace outlinepack {

// One model to place.
struct Item {
    std::vector<ZEMRGePoint2d> hull; // its footprint outline as it stands, counter-clockwise
    double footprintTurn = 0.0;      // degrees about Z that give its smallest footprint box
};

// Where a model goes: turned by `turn` degrees about Z (about any point: the turn is followed
// by a move), then moved so that the centre of its outline's box lands on `centre`.
struct Placement {
    double turn = 0.0;
    ZEMRGePoint2d centre;
};

struct Platform {
    double width = 0.0;   // along X, centred on the origin
    double depth = 0.0;   // along Y, centred on the origin
    double margin = 0.0;  // kept free along each edge
    double spacing = 0.0; // least distance between two outlines
};

// Places the models, largest outline first, each where it keeps the pile's box smallest, the
// first at the centre, with `spacing` between outlines, the pile centred on the platform.
// Models that do not fit stand in columns beside the platform, to the right of it. Turns are
// multiples of 90 degrees, plus those from the footprint turn. The result depends on the
// input alone: it is computed in a fixed order, without threads.
std::vector<Placement> Pack(const std::vector<Item>& items, const Platform& platform);

} // namespace outlinepack
