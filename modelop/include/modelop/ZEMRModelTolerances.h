#pragma once

namespace ZEMRCAD {

// A translate leaves a model in place when its target is closer than this.
inline constexpr double kStillMoveDistance = 0.05;
// A model counts as changed since the last merge when a vertex moved farther.
inline constexpr double kChangedTolerance = 0.0001;
// A centre coordinate this close to a value needs no move.
inline constexpr double kCentreTolerance = 1e-6;

} // namespace ZEMRCAD
