/*
 * Compares two points or two vectors one coordinate at a time, so a failure names the coordinate;
 * the tolerance bounds each difference separately, not the distance between them, and 0 asks for
 * equal values.
 */
#pragma once

// Coordinate-wise comparison of points and vectors for the geometry tests.

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

inline void ExpectNear(const ZEMRGePoint3d& actual, const ZEMRGePoint3d& expected,
                       double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectNear(const ZEMRGeVector3d& actual, const ZEMRGeVector3d& expected,
                       double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
