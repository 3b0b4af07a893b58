#include "TestMeshes.h"

#include <entitydb/ZEMRDatabase.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kNear = 1e-9;

void ExpectPoint(const ZEMRGePoint3d& actual, const ZEMRGePoint3d& expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

ZEMRDBPrint MakePrint(const ZEMRGePoint3d& lo, const ZEMRGePoint3d& hi) {
    ZEMRDBPrint print;
    print.SetPrint(testmesh::Box(lo, hi));
    return print;
}

TEST(DBPrintTest, MoveChangesTheMeshAndItsBounds) {
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});

    print.Move(ZEMRGePoint3d(1, -2, 3));
    print.Move(ZEMRGePoint3d(1, 1, 1), ZEMRGePoint3d(2, 1, 1));

    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    print.GetMinMaxPoint(min, max);
    ExpectPoint(min, {2, -2, 3}, kNear);
    ExpectPoint(max, {4, 2, 9}, kNear);
    ExpectPoint(print.GetPrint().GetGePrint()[0].vertex[0], {2, -2, 3}, kNear);
    ZEMRGePoint3d centre;
    print.GetCenterPointBoundingBox(centre);
    ExpectPoint(centre, {3, 0, 6}, kNear);
}

TEST(DBPrintTest, RotateAboutOwnCentreKeepsCentreAndTurnsExtent) {
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});
    ZEMRGePoint3d centre;
    print.GetCenterPoint(centre);

    print.RotateBy(90, ZEMRGeVector3d(0, 0, 1), centre);

    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    print.GetMinMaxPoint(min, max);
    ExpectPoint(min, {-1, 1, 0}, kNear);
    ExpectPoint(max, {3, 3, 6}, kNear);
    ZEMRGePoint3d after;
    print.GetCenterPoint(after);
    ExpectPoint(after, centre, kNear);
}

TEST(DBPrintTest, RotateAboutAnotherPointCarriesTheCentreAlong) {
    ZEMRDBPrint print = MakePrint({9, -1, 0}, {11, 1, 2});

    print.RotateBy(180, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(0, 0, 0));

    ZEMRGePoint3d centre;
    print.GetCenterPoint(centre);
    ExpectPoint(centre, {-10, 0, 1}, kNear);
    print.ResettingModelRotate();
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    print.GetMinMaxPoint(min, max);
    ExpectPoint(min, {-11, -1, 0}, kNear);
    ExpectPoint(max, {-9, 1, 2}, kNear);
}

// A host may fill a fresh print through GetPrint (as a loader does) rather
// than SetPrint: its own centre is then that mesh's centre, not the origin.
TEST(DBPrintTest, MeshFilledThroughGetPrintTurnsAndScalesAboutItsOwnCentre) {
    ZEMRDBPrint print;
    print.GetPrint() = testmesh::Box({10, 0, 0}, {12, 4, 6});
    ZEMRGePoint3d centre;

    print.GetCenterPoint(centre);
    ExpectPoint(centre, {11, 2, 3}, kNear);
    print.RotateBy(90, ZEMRGeVector3d(0, 0, 1), centre);
    print.Scale(2.0, ScaleZ);

    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    print.GetMinMaxPoint(min, max);
    ExpectPoint(min, {9, 1, -3}, kNear);
    ExpectPoint(max, {13, 3, 9}, kNear);
    print.GetCenterPoint(centre);
    ExpectPoint(centre, {11, 2, 3}, kNear);
}

TEST(DBPrintTest, RotateAboutZeroAxisChangesNothing) {
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});

    print.RotateBy(45, ZEMRGeVector3d(0, 0, 0), ZEMRGePoint3d(1, 2, 3));

    ZEMRDBPrint untouched = MakePrint({0, 0, 0}, {2, 4, 6});
    EXPECT_EQ(testmesh::MaxVertexDistance(print.GetPrint(), untouched.GetPrint()), 0.0);
}

TEST(DBPrintTest, ScaleStretchesAlongOneAxisOrAllAboutTheCentre) {
    struct Case {
        const char* name;
        std::function<void(ZEMRDBPrint&)> scale;
        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
    } const cases[] = {
        {"x", [](ZEMRDBPrint& p) { p.Scale(2.0, ScaleX); }, {-1, 0, 0}, {3, 4, 6}},
        {"y", [](ZEMRDBPrint& p) { p.Scale(0.5, ScaleY); }, {0, 1, 0}, {2, 3, 6}},
        {"z", [](ZEMRDBPrint& p) { p.Scale(3.0, ScaleZ); }, {0, 0, -6}, {2, 4, 12}},
        {"all", [](ZEMRDBPrint& p) { p.Scale(2.0, ScaleAll); }, {-1, -2, -3}, {3, 6, 9}},
        {"uniform", [](ZEMRDBPrint& p) { p.Scale(2.0); }, {-1, -2, -3}, {3, 6, 9}},
        {"other direction",
         [](ZEMRDBPrint& p) { p.Scale(2.0, static_cast<Axis_ScaleDirection>(7)); },
         {0, 0, 0},
         {2, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});

        c.scale(print);

        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        print.GetMinMaxPoint(min, max);
        ExpectPoint(min, c.min, kNear);
        ExpectPoint(max, c.max, kNear);
    }
}

// Every edit, then one reset, must equal the other two edits alone.
TEST(DBPrintTest, EachResetUndoesItsOwnPartAndKeepsTheOthers) {
    const auto move = [](ZEMRDBPrint& p) { p.Move(ZEMRGePoint3d(5, -3, 2)); };
    const auto rotate = [](ZEMRDBPrint& p) {
        ZEMRGePoint3d centre;
        p.GetCenterPoint(centre);
        p.RotateBy(30, ZEMRGeVector3d(1, 0, 0), centre);
    };
    const auto scale = [](ZEMRDBPrint& p) { p.Scale(2.0, ScaleX); };
    struct Case {
        const char* name;
        std::function<void(ZEMRDBPrint&)> reset;
        std::function<void(ZEMRDBPrint&)> first;
        std::function<void(ZEMRDBPrint&)> second;
    } const cases[] = {
        {"move", [](ZEMRDBPrint& p) { p.ResettingModelMove(); }, rotate, scale},
        {"rotate", [](ZEMRDBPrint& p) { p.ResettingModelRotate(); }, move, scale},
        {"scale", [](ZEMRDBPrint& p) { p.ResettingModelScalse(); }, move, rotate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEMRDBPrint edited = MakePrint({0, 0, 0}, {2, 4, 6});
        move(edited);
        rotate(edited);
        scale(edited);
        ZEMRDBPrint expected = MakePrint({0, 0, 0}, {2, 4, 6});
        c.first(expected);
        c.second(expected);

        c.reset(edited);

        EXPECT_LT(testmesh::MaxVertexDistance(edited.GetPrint(), expected.GetPrint()), 1e-9);
    }
}

// The loaded mesh with every vertex mapped.
ZEMRGePrint Mapped(ZEMRGePrint mesh, const std::function<ZEMRGePoint3d(const ZEMRGePoint3d&)>& f) {
    for (Triangle& t : mesh.GetGePrint()) {
        for (ZEMRGePoint3d& v : t.vertex) {
            v = f(v);
        }
    }
    return mesh;
}

// Box (0,0,0)-(2,4,6), centre (1,2,3), turned 90 degrees about the vertical
// through its centre ((x, y) goes to (3 - y, 1 + x)), then stretched 2 times
// along the platform's X about its centre.
TEST(DBPrintTest, ScaleAfterATurnStretchesAlongThePlatformAndResetsSplitTurnFromStretch) {
    struct Case {
        const char* name;
        std::function<void(ZEMRDBPrint&)> reset;
        std::function<ZEMRGePoint3d(const ZEMRGePoint3d&)> expected;
    } const cases[] = {
        {"no reset", [](ZEMRDBPrint&) {},
         [](const ZEMRGePoint3d& p) { return ZEMRGePoint3d(5 - 2 * p.y, 1 + p.x, p.z); }},
        {"scale reset keeps the turn", [](ZEMRDBPrint& p) { p.ResettingModelScalse(); },
         [](const ZEMRGePoint3d& p) { return ZEMRGePoint3d(3 - p.y, 1 + p.x, p.z); }},
        // The model as loaded, stretched as it is: along its own Y.
        {"rotate reset keeps the stretch", [](ZEMRDBPrint& p) { p.ResettingModelRotate(); },
         [](const ZEMRGePoint3d& p) { return ZEMRGePoint3d(p.x, 2 * p.y - 2, p.z); }},
        {"both resets",
         [](ZEMRDBPrint& p) {
             p.ResettingModelRotate();
             p.ResettingModelScalse();
         },
         [](const ZEMRGePoint3d& p) { return p; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});
        ZEMRGePoint3d centre;
        print.GetCenterPoint(centre);
        print.RotateBy(90, ZEMRGeVector3d(0, 0, 1), centre);
        double turnedMin = 0.0;
        double turnedMax = 0.0;
        print.GetXScaleRange(turnedMin, turnedMax);
        print.Scale(2.0, ScaleX);
        double stretchedMin = 0.0;
        double stretchedMax = 0.0;
        print.GetXScaleRange(stretchedMin, stretchedMax);

        c.reset(print);

        // The range measures along the platform's X, which the stretch doubled.
        EXPECT_NEAR(stretchedMax, turnedMax / 2, 1e-9 * turnedMax);
        ZEMRGePrint expected = Mapped(testmesh::Box({0, 0, 0}, {2, 4, 6}), c.expected);
        EXPECT_LT(testmesh::MaxVertexDistance(print.GetPrint(), expected), 1e-12);
        ZEMRGePoint3d after;
        print.GetCenterPoint(after);
        ExpectPoint(after, centre, kNear);
    }
}

// A stretch by 0 flattens the model; the resets still split it from the turn.
TEST(DBPrintTest, FlatteningScaleAfterATurnStillResetsToTheTurnOrTheStretch) {
    struct Case {
        const char* name;
        std::function<void(ZEMRDBPrint&)> reset;
        std::function<ZEMRGePoint3d(const ZEMRGePoint3d&)> expected;
    } const cases[] = {
        {"scale reset gives the turned model", [](ZEMRDBPrint& p) { p.ResettingModelScalse(); },
         [](const ZEMRGePoint3d& p) { return ZEMRGePoint3d(3 - p.y, 1 + p.x, p.z); }},
        {"rotate reset gives the model flat along its own Y",
         [](ZEMRDBPrint& p) { p.ResettingModelRotate(); },
         [](const ZEMRGePoint3d& p) { return ZEMRGePoint3d(p.x, 2, p.z); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});
        ZEMRGePoint3d centre;
        print.GetCenterPoint(centre);
        print.RotateBy(90, ZEMRGeVector3d(0, 0, 1), centre);
        print.Scale(0.0, ScaleX);

        c.reset(print);

        ZEMRGePrint expected = Mapped(testmesh::Box({0, 0, 0}, {2, 4, 6}), c.expected);
        EXPECT_LT(testmesh::MaxVertexDistance(print.GetPrint(), expected), 1e-12);
    }
}

// A turn, a skew and a mirror through one matrix, then each reset alone: the
// stretch kept is symmetric with the same square (L L^T), the turn is
// orthogonal, and the stretch followed by the turn is the matrix again.
TEST(DBPrintTest, ResetsOfAGeneralTransformSplitItIntoStretchAndTurn) {
    using Matrix = std::array<std::array<double, 3>, 3>;
    const Matrix general{{{0.3, 1.7, -0.4}, {-2.1, 0.2, 0.9}, {0.5, -0.6, -1.3}}};
    const auto product = [](const Matrix& a, const Matrix& b) {
        Matrix m{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                for (int k = 0; k < 3; ++k) {
                    m[i][j] += a[i][k] * b[k][j];
                }
            }
        }
        return m;
    };
    const auto transposed = [](const Matrix& a) {
        Matrix m{};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                m[i][j] = a[j][i];
            }
        }
        return m;
    };
    const auto expectMatrix = [](const Matrix& actual, const Matrix& expected) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(actual[i][j], expected[i][j], 1e-9) << i << ", " << j;
            }
        }
    };
    // Vertices at the unit vectors and their opposites: the mesh centre is the
    // origin and the first facet's vertices become the matrix rows.
    const auto edited = [&general](void (ZEMRDBPrint::*reset)()) {
        std::vector<Triangle> facets(2);
        for (int i = 0; i < 3; ++i) {
            facets[0].vertex[i].Set(i == 0, i == 1, i == 2);
            facets[1].vertex[i].Set(-(i == 0), -(i == 1), -(i == 2));
        }
        ZEMRDBPrint print;
        print.SetPrint(std::move(facets));
        ZEMRGeMatrix3d matrix;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                matrix(i, j) = general[i][j];
            }
        }
        print.TransFromBy(matrix);
        (print.*reset)();
        Matrix rows{};
        for (int i = 0; i < 3; ++i) {
            const ZEMRGePoint3d& v = print.GetPrint().GetGePrint()[0].vertex[i];
            rows[i] = {v.x, v.y, v.z};
        }
        return rows;
    };
    const Matrix stretch = edited(&ZEMRDBPrint::ResettingModelRotate);
    const Matrix turn = edited(&ZEMRDBPrint::ResettingModelScalse);

    expectMatrix(stretch, transposed(stretch));
    // Positive definite: the leading minors are positive.
    EXPECT_GT(stretch[0][0], 0.0);
    EXPECT_GT(stretch[0][0] * stretch[1][1] - stretch[0][1] * stretch[1][0], 0.0);
    EXPECT_GT(stretch[0][0] * (stretch[1][1] * stretch[2][2] - stretch[1][2] * stretch[2][1]) -
                  stretch[0][1] * (stretch[1][0] * stretch[2][2] - stretch[1][2] * stretch[2][0]) +
                  stretch[0][2] * (stretch[1][0] * stretch[2][1] - stretch[1][1] * stretch[2][0]),
              0.0);
    expectMatrix(product(stretch, stretch), product(general, transposed(general)));
    expectMatrix(product(turn, transposed(turn)), Matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    expectMatrix(product(stretch, turn), general);
}

TEST(DBPrintTest, TransFromByTranslationIsAMoveThatResetUndoes) {
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});
    ZEMRGeMatrix3d shift;
    shift(3, 0) = 10;
    shift(3, 2) = -1;

    print.TransFromBy(shift);
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    print.GetMinMaxPoint(min, max);
    ExpectPoint(min, {10, 0, -1}, kNear);

    print.ResettingModelMove();
    print.GetMinMaxPoint(min, max);
    ExpectPoint(min, {0, 0, 0}, kNear);
}

TEST(DBPrintTest, SetPrintClearsEarlierEdits) {
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});
    print.Move(ZEMRGePoint3d(5, 5, 5));

    print.SetPrint(testmesh::Box({1, 1, 1}, {2, 2, 2}));
    print.ResettingModelMove();

    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    print.GetMinMaxPoint(min, max);
    ExpectPoint(min, {1, 1, 1}, kNear);
    ExpectPoint(max, {2, 2, 2}, kNear);
}

TEST(DBPrintTest, StoredDegreeAndScaleValuesChangeNothingElse) {
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});

    print.SetDegreesYAxis(45);
    print.SetScaleValueZAxis(250);
    print.SetScaleValue(50);

    EXPECT_EQ(print.GetDegreesXAxis(), 0);
    EXPECT_EQ(print.GetDegreesYAxis(), 45);
    EXPECT_EQ(print.GetScaleValueXAxis(), 100);
    EXPECT_EQ(print.GetScaleValueZAxis(), 250);
    EXPECT_EQ(print.GetScaleValue(), 50);
    ZEMRDBPrint untouched = MakePrint({0, 0, 0}, {2, 4, 6});
    EXPECT_EQ(testmesh::MaxVertexDistance(print.GetPrint(), untouched.GetPrint()), 0.0);
}

TEST(DBPrintTest, MoveRangesKeepTheModelOnThePlatform) {
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});
    double min = 0.0;
    double max = 0.0;

    print.GetXMoveRange(min, max);
    EXPECT_NEAR(min, -size.width / 2 + 1, kNear);
    EXPECT_NEAR(max, size.width / 2 - 1, kNear);
    print.GetYMoveRange(min, max);
    EXPECT_NEAR(min, -size.depth / 2 + 2, kNear);
    EXPECT_NEAR(max, size.depth / 2 - 2, kNear);
    print.GetZMoveRange(min, max);
    EXPECT_NEAR(min, 3, kNear);
    EXPECT_NEAR(max, size.height - 3, kNear);
}

TEST(DBPrintTest, MoveRangeOfAModelWiderThanThePlatformIsItsMiddle) {
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {size.width + 10, 1, 1});
    double min = 0.0;
    double max = 1.0;

    print.GetXMoveRange(min, max);

    EXPECT_NEAR(min, 0.0, kNear);
    EXPECT_NEAR(max, 0.0, kNear);
}

TEST(DBPrintTest, ScaleRangesReachToThePlatformSize) {
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 5});
    double min = 0.0;
    double max = 0.0;

    const double smallest = ZEMRDBPrint::kMinScaleFactor;
    print.GetXScaleRange(min, max);
    EXPECT_DOUBLE_EQ(min, smallest);
    EXPECT_NEAR(max, size.width / 2, kNear);
    print.GetYScaleRange(min, max);
    EXPECT_NEAR(max, size.depth / 4, kNear);
    print.GetZScaleRange(min, max);
    EXPECT_NEAR(max, size.height / 5, kNear);
    print.GetScaleRange(min, max);
    EXPECT_NEAR(max, std::min({size.width / 2, size.depth / 4, size.height / 5}), kNear);

    ZEMRDBPrint flat = MakePrint({0, 0, 0}, {2, 4, 0});
    flat.GetZScaleRange(min, max);
    EXPECT_EQ(max, std::numeric_limits<double>::infinity());
}

TEST(DBPrintTest, IsInPlatformFollowsBoundsAndPlatformSize) {
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();
    const double w = size.width / 2;
    const double d = size.depth / 2;
    struct Case {
        const char* name;
        ZEMRGePoint3d lo;
        ZEMRGePoint3d hi;
        int inside;
    } const cases[] = {
        {"whole platform", {-w, -d, 0}, {w, d, size.height}, 1},
        {"small", {-1, -1, 0}, {1, 1, 1}, 1},
        {"past x", {w - 1, 0, 0}, {w + 1, 1, 1}, 0},
        {"past -y", {0, -d - 1, 0}, {1, 0, 1}, 0},
        {"below plane", {0, 0, -1}, {1, 1, 1}, 0},
        {"too high", {0, 0, 0}, {1, 1, size.height + 1}, 0},
    };
    for (const Case& c : cases) {
        ZEMRDBPrint print = MakePrint(c.lo, c.hi);
        EXPECT_EQ(print.IsInPlatform(), c.inside) << c.name;
    }
}

TEST(DBPrintTest, OffPlatformNamesEveryWayWithItsNumbers) {
    using Way = ZEMROffPlatform::Way;
    const ZEMRPlatformSize size{100, 80, 50};
    struct Case {
        const char* name;
        ZEMRGePoint3d lo;
        ZEMRGePoint3d hi;
        std::vector<ZEMROffPlatform> ways;
    } const cases[] = {
        {"on it, edges within rounding", {-50 - 1e-7, -40, -1e-7}, {50, 40 + 1e-7, 50}, {}},
        {"beyond x", {45, 0, 0}, {55, 1, 1}, {{Way::BeyondX, 45, 55, 50}}},
        {"beyond y both sides", {0, -41, 0}, {1, 41, 1}, {{Way::BeyondY, -41, 41, 40}}},
        {"above the height", {0, 0, 10}, {1, 1, 60}, {{Way::AboveHeight, 10, 60, 50}}},
        {"below zero", {0, 0, -2}, {1, 1, 3}, {{Way::BelowZero, -2, 3, 0}}},
        {"every way at once",
         {-60, -50, -1},
         {60, 50, 70},
         {{Way::BeyondX, -60, 60, 50},
          {Way::BeyondY, -50, 50, 40},
          {Way::AboveHeight, -1, 70, 50},
          {Way::BelowZero, -1, 70, 0}}},
    };
    for (const Case& c : cases) {
        ZEMRDBPrint print = MakePrint(c.lo, c.hi);
        const std::vector<ZEMROffPlatform> ways = print.GetOffPlatform(size);
        ASSERT_EQ(ways.size(), c.ways.size()) << c.name;
        for (std::size_t i = 0; i < ways.size(); ++i) {
            EXPECT_EQ(ways[i].way, c.ways[i].way) << c.name;
            EXPECT_EQ(ways[i].low, c.ways[i].low) << c.name;
            EXPECT_EQ(ways[i].high, c.ways[i].high) << c.name;
            EXPECT_EQ(ways[i].limit, c.ways[i].limit) << c.name;
        }
    }
}

TEST(DBPrintTest, BoundsThatAreNoNumberAreOffOnlyAsNotFinite) {
    ZEMRDBPrint print;
    std::vector<Triangle> facets(1);
    facets[0].vertex[0].x = std::nan("");
    print.SetPrint(std::move(facets));

    const std::vector<ZEMROffPlatform> ways = print.GetOffPlatform({100, 100, 100});

    ASSERT_EQ(ways.size(), 1u);
    EXPECT_EQ(ways[0].way, ZEMROffPlatform::Way::NotFinite);
    EXPECT_EQ(print.IsInPlatform(), 0);
}

TEST(DBPrintTest, PlacementTakesTheLoadedMeshToTheCurrentOne) {
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});
    const std::vector<Triangle> loaded = print.GetPrint().GetGePrint();
    EXPECT_EQ(print.GetPlacement()(3, 0), 0.0);

    print.RotateBy(30, ZEMRGeVector3d(1, 0, 1), ZEMRGePoint3d(5, 0, 0));
    print.Scale(2.0, ScaleY);
    print.Move(ZEMRGePoint3d(-7, 3, 1));
    const ZEMRGeMatrix3d placement = print.GetPlacement();

    const std::vector<Triangle>& current = print.GetPrint().GetGePrint();
    ASSERT_EQ(current.size(), loaded.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            ZEMRGePoint3d p = loaded[i].vertex[k];
            p.TransformBy(placement);
            ExpectPoint(p, current[i].vertex[k], kNear);
        }
    }
}

TEST(DBPrintTest, TrackTranslationMovesInThePlatformPlaneOnly) {
    ZEMRDBPrint print = MakePrint({0, 0, 0}, {2, 4, 6});

    print.TrackTranslation(ZEMRGePoint3d(1, 1, 1), ZEMRGePoint3d(4, -1, 9), 0, 0);

    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    print.GetMinMaxPoint(min, max);
    ExpectPoint(min, {3, -2, 0}, kNear);
}

} // namespace
