#pragma once

// The numbers that define the geometry kernel's behaviour.

// Tolerance of geometric comparisons (ordering of points, angle snapping).
inline constexpr double kGeometryTolerance = 1e-6;

// Smallest pivot magnitude accepted when a matrix is inverted.
inline constexpr double kPivotTolerance = 1e-8;

// The value of pi used wherever degrees and radians are converted.
inline constexpr double kPi = 3.14159265358979;
