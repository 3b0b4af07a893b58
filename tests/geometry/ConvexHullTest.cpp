/*
 * Checks a planar convex hull and the hull of a facet mesh seen along z. Small sets are compared
 * vertex by vertex with a known answer, so the starting vertex and direction count as well as the
 * corners. Where no answer is known beforehand, ExpectHullOf tests the defining properties with
 * cross products. The mesh test uses both: the footprint must equal the hull of the flattened
 * vertices and pass the property check.
 */
#include "TestMeshes.h"

#include <geometry/ZEMRGeConvexHull.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using Points = std::vector<ZEMRGePoint2d>;

// Twice the signed area of triangle o, a, b: positive when b lies to the left of the line from o
// to a. For (0, 0), (2, 0), (2, 2) it is 2 * 2 - 0 * 2 = 4, a left turn.
double Cross(const ZEMRGePoint2d& o, const ZEMRGePoint2d& a, const ZEMRGePoint2d& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Strictly convex, counter-clockwise, every vertex one of the points, every point inside.
void ExpectHullOf(const Points& hull, const Points& points) {
    // With fewer than three vertices the wrapped indices below would make a, b and c coincide.
    ASSERT_GE(hull.size(), 3u);
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const ZEMRGePoint2d& a = hull[i];
        const ZEMRGePoint2d& b = hull[(i + 1) % hull.size()];
        const ZEMRGePoint2d& c = hull[(i + 2) % hull.size()];
        // The turn is taken at b, and zero fails too, so a collinear vertex left on an edge is
        // caught.
        EXPECT_GT(Cross(a, b, c), 0.0) << "vertex " << i + 1 << " is not a left turn";
        bool given = false;
        for (const ZEMRGePoint2d& p : points) {
            given = given || (p.x == a.x && p.y == a.y);
        }
        EXPECT_TRUE(given) << "vertex " << i << " is no input point";
        for (const ZEMRGePoint2d& p : points) {
            // A NaN cross product would fail the comparison although such points are no part of
            // the hull.
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                // The slack is on the doubled area, not on a distance: points on the edge itself
                // may round to slightly below zero.
                EXPECT_GE(Cross(a, b, p), -1e-9) << p.x << "," << p.y << " outside edge " << i;
            }
        }
    }
}

TEST(ConvexHull, SmallSetsGiveTheirCornersCounterClockwise) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        Points points;
        Points hull;
    } cases[] = {
        {"square with inner, edge and repeated points",
         {{1, 1}, {0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 2}, {2, 2}, {0, 1}},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"triangle given clockwise", {{0, 0}, {0, 3}, {4, 0}}, {{0, 0}, {4, 0}, {0, 3}}},
        {"points that are not finite are left out",
         {{nan, 0}, {0, 0}, {inf, 5}, {1, 0}, {0, -inf}, {0, 1}},
         {{0, 0}, {1, 0}, {0, 1}}},
        {"collinear points keep both ends", {{3, 3}, {1, 1}, {2, 2}, {0, 0}}, {{0, 0}, {3, 3}}},
        {"one point repeated", {{5, -1}, {5, -1}}, {{5, -1}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        const Points hull = ZEMRCAD::ConvexHull(c.points);
        // Stops before the loop could index past the end of the shorter expected list.
        ASSERT_EQ(hull.size(), c.hull.size()) << c.what;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            EXPECT_EQ(hull[i].x, c.hull[i].x) << c.what << ", vertex " << i;
            EXPECT_EQ(hull[i].y, c.hull[i].y) << c.what << ", vertex " << i;
        }
    }
}

TEST(ConvexHull, RandomCloudsAreEnclosedByAConvexHullOfTheirOwnPoints) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 random(seed);
        std::normal_distribution<double> spread(0.0, 30.0);
        Points points(500);
        for (ZEMRGePoint2d& p : points) {
            // Flattens the cloud: the standard deviation is 30 in x and 9 in y.
            p = {spread(random), spread(random) * 0.3};
        }
        ExpectHullOf(ZEMRCAD::ConvexHull(points), points);
    }
}

TEST(FootprintHull, IsTheHullOfEveryVertexSeenFromAbove) {
    const std::vector<std::vector<Triangle>> meshes = {testmesh::RandomFacets(3000, 7),
                                                       testmesh::EllipsoidFacets(24, 48, 30, 12, 9),
                                                       testmesh::BoxFacets(40, 10, 5, 4)};
    for (const std::vector<Triangle>& facets : meshes) {
        Points all;
        for (const Triangle& t : facets) {
            for (const ZEMRGePoint3d& v : t.vertex) {
                all.push_back({v.x, v.y});
            }
        }
        const Points footprint = ZEMRCAD::FootprintHull(facets);
        const Points hull = ZEMRCAD::ConvexHull(all);
        ASSERT_EQ(footprint.size(), hull.size());
        for (std::size_t i = 0; i < hull.size(); ++i) {
            EXPECT_EQ(footprint[i].x, hull[i].x);
            EXPECT_EQ(footprint[i].y, hull[i].y);
        }
        ExpectHullOf(footprint, all);
    }
    EXPECT_TRUE(ZEMRCAD::FootprintHull({}).empty());
}

} // namespace
