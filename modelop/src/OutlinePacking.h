#pragma once

// Internal to the model operations: packs footprint outlines on the platform, one plate or
// several.

#include <geometry/ZEMRGeConvexHull.h>

#include <cstdint>
#include <vector>

namespace outlinepack {

// One model to place.
struct Item {
    std::vector<ZEMRGePoint2d> hull; // its footprint's convex hull as it stands, counter-clockwise
    double footprintTurn = 0.0;      // degrees about Z that give its smallest footprint box
    // The convex pieces of its outline as it stands, counter-clockwise, when the outline is not
    // its hull: other models may then stand in its notches and openings. Empty: the hull.
    std::vector<std::vector<ZEMRGePoint2d>> pieces;
};

// Where a model goes: turned by `turn` degrees about Z (about any point: the turn is followed
// by a move), then moved so that the centre of its hull's box lands on `centre`, on plate
// `plate` (1, 2, ...; 0 beside the platform).
struct Placement {
    double turn = 0.0;
    ZEMRGePoint2d centre;
    int plate = 0;
};

struct Platform {
    double width = 0.0;   // along X, centred on the origin
    double depth = 0.0;   // along Y, centred on the origin
    double margin = 0.0;  // kept free along each edge
    double spacing = 0.0; // least distance between two outlines
    // The most steps the search of the models' order may take for a plate (0: no search).
    std::uint64_t searchSteps = 0;
};

// Places the models on plate 1, largest hull first, each where it keeps the pile's box
// smallest, the first at the centre, with `spacing` between outlines (in the notches and
// openings of others where they fit), the pile centred on the platform. Models that do not
// fit stand in columns beside the platform, to the right of it. Turns are multiples of 90
// degrees, plus those from the footprint turn. The result depends on the input alone: it is
// computed in a fixed order, without threads.
std::vector<Placement> Pack(const std::vector<Item>& items, const Platform& platform);

// As Pack, on plates 1, 2, ... in turn, each in the platform's own coordinates: each plate
// takes what Pack would put on it of the models not on an earlier plate, so that the plates
// fill in turn and the last holds the rest. A model that fits on no empty plate stands beside
// the platform (plate 0).
std::vector<Placement> PackPlates(const std::vector<Item>& items, const Platform& platform);

} // namespace outlinepack
