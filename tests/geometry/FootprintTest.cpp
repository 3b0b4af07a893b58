#include "FlatPieces.h"
#include "TestMeshes.h"

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using flatpiece::Area;
using testmesh::BoxFacets;
using testmesh::EllipsoidFacets;
using testmesh::RandomFacets;

ZEMRGePrint Mesh(std::vector<Triangle> facets) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(std::move(facets));
    return mesh;
}

// The turns a and b lay the same box along the axes: they differ by quarter turns.
void ExpectSameBoxTurn(double a, double b) {
    const double apart = std::fmod(std::abs(a - b), 90.0);
    EXPECT_LT(std::min(apart, 90.0 - apart), 1e-6) << a << " and " << b;
}

void ExpectSameOutline(const std::vector<ZEMRGePoint2d>& actual,
                       const std::vector<ZEMRGePoint2d>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << i;
    }
}

// The same outline within rounding: rounding may keep or drop points on a straight edge,
// so the two agree on their area and each vertex of one lies on the other's boundary or
// inside it.
void ExpectSameShape(const std::vector<ZEMRGePoint2d>& actual,
                     const std::vector<ZEMRGePoint2d>& expected, double tolerance) {
    EXPECT_NEAR(Area(actual), Area(expected), tolerance);
    const auto inside = [tolerance](const std::vector<ZEMRGePoint2d>& polygon,
                                    const ZEMRGePoint2d& p) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            const ZEMRGePoint2d& a = polygon[i];
            const ZEMRGePoint2d& b = polygon[(i + 1) % polygon.size()];
            const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            if (cross < -tolerance * std::hypot(b.x - a.x, b.y - a.y)) {
                return false;
            }
        }
        return true;
    };
    for (const ZEMRGePoint2d& p : actual) {
        EXPECT_TRUE(inside(expected, p)) << p.x << ", " << p.y;
    }
    for (const ZEMRGePoint2d& p : expected) {
        EXPECT_TRUE(inside(actual, p)) << p.x << ", " << p.y;
    }
    // Both start at the lowest x, then the lowest y.
    ASSERT_FALSE(actual.empty());
    EXPECT_NEAR(actual.front().x, expected.front().x, tolerance);
}

TEST(Footprint, IsTheHullAndTheSmallestBoxOfTheMesh) {
    for (const std::vector<Triangle>& facets :
         {BoxFacets(10, 20, 5, 3, 30.0), EllipsoidFacets(12, 24, 30, 10, 5),
          RandomFacets(500, 3)}) {
        const ZEMRGePrint mesh = Mesh(facets);
        BoxPoint box;
        double turn = 0.0;
        mesh.ProjectionSurroundBox(box, turn);

        const ZEMRGeFootprint footprint(mesh);

        EXPECT_EQ(footprint.Hull().size(), ZEMRCAD::FootprintHull(facets).size());
        ExpectSameOutline(footprint.Hull(), ZEMRCAD::FootprintHull(facets), 0.0);
        EXPECT_EQ(footprint.Turn(), turn);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(footprint.Box()[i].x, box.corner[i].x) << i;
            EXPECT_EQ(footprint.Box()[i].y, box.corner[i].y) << i;
        }
        EXPECT_DOUBLE_EQ(footprint.Width(), box.corner[0].DistanceTo(box.corner[1]));
        EXPECT_DOUBLE_EQ(footprint.Depth(), box.corner[0].DistanceTo(box.corner[3]));
    }
}

TEST(Footprint, OfAnEmptyMeshHasNoOutline) {
    const ZEMRGeFootprint footprint{ZEMRGePrint()};
    EXPECT_TRUE(footprint.Hull().empty());
    EXPECT_EQ(footprint.Width(), 0.0);
    EXPECT_EQ(footprint.Turn(), 0.0);
}

// A transformation of the mesh as the footprint is carried through it.
struct CarryCase {
    const char* name;
    ZEMRGeMatrix3d (*matrix)();
    bool carried;
};

ZEMRGeMatrix3d TurnAboutZ() {
    ZEMRGeMatrix3d m;
    return m.Rotation(35.0, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(4, -3, 9));
}
ZEMRGeMatrix3d TurnAndMove() {
    ZEMRGeMatrix3d turn;
    turn.Rotation(-120.0, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d());
    ZEMRGeMatrix3d move;
    move.Move(ZEMRGePoint3d(55.5, -12.25, 3));
    return turn * move;
}
ZEMRGeMatrix3d StretchAlongZ() {
    ZEMRGeMatrix3d m;
    return m.ScalingOnAxis(3.0, ScaleZ, ZEMRGePoint3d(1, 2, 3));
}
ZEMRGeMatrix3d TurnAboutX() {
    ZEMRGeMatrix3d m;
    return m.Rotation(90.0, ZEMRGeVector3d(1, 0, 0), ZEMRGePoint3d());
}
ZEMRGeMatrix3d SmallTurnAboutY() {
    ZEMRGeMatrix3d m;
    return m.Rotation(0.01, ZEMRGeVector3d(0, 1, 0), ZEMRGePoint3d());
}
ZEMRGeMatrix3d ScaleAll() {
    ZEMRGeMatrix3d m;
    return m.Scaling(2.0, ZEMRGePoint3d());
}
ZEMRGeMatrix3d Mirror() {
    ZEMRGeMatrix3d m;
    return m.ScalingOnAxis(-1.0, ScaleX, ZEMRGePoint3d());
}

class FootprintCarry : public testing::TestWithParam<CarryCase> {};

TEST_P(FootprintCarry, FollowsWhatKeepsTheViewFromAboveAndRefusesTheRest) {
    const std::vector<Triangle> facets = BoxFacets(30, 12, 8, 2, 20.0);
    ZEMRGePrint mesh = Mesh(facets);
    ZEMRGeFootprint carried(mesh);
    const ZEMRGeFootprint before = carried;
    const ZEMRGeMatrix3d matrix = GetParam().matrix();

    const bool done = carried.TransformBy(matrix);
    mesh.TransformBy(matrix);
    const ZEMRGeFootprint found(mesh);

    ASSERT_EQ(done, GetParam().carried);
    if (!done) {
        ExpectSameOutline(carried.Hull(), before.Hull(), 0.0);
        EXPECT_EQ(carried.Turn(), before.Turn());
        return;
    }
    ExpectSameShape(carried.Hull(), found.Hull(), 1e-9);
    ExpectSameBoxTurn(carried.Turn(), found.Turn());
    EXPECT_NEAR(carried.Width() * carried.Depth(), found.Width() * found.Depth(), 1e-6);
    EXPECT_GE(carried.Turn(), 0.0);
    EXPECT_LT(carried.Turn(), 360.0);
}

INSTANTIATE_TEST_SUITE_P(Transformations, FootprintCarry,
                         testing::Values(CarryCase{"TurnAboutZ", TurnAboutZ, true},
                                         CarryCase{"TurnAndMove", TurnAndMove, true},
                                         CarryCase{"StretchAlongZ", StretchAlongZ, true},
                                         CarryCase{"TurnAboutX", TurnAboutX, false},
                                         CarryCase{"SmallTurnAboutY", SmallTurnAboutY, false},
                                         CarryCase{"ScaleAll", ScaleAll, false},
                                         CarryCase{"Mirror", Mirror, false}),
                         [](const testing::TestParamInfo<CarryCase>& info) {
                             return info.param.name;
                         });

} // namespace
