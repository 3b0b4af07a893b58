#include <HoleFilling.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A flat hole in the plane z = 0: a loop of points on a circle of radius 10 (a wavy one when
// wave is set), wound counter-clockwise seen from above, so the new facets must face up; the
// mesh around lies flat beyond each edge, with one ring of neighbours at twice the radius.
health::HoleLoop FlatLoop(std::size_t n, double wave = 0) {
    health::HoleLoop loop;
    loop.neighbourStart.push_back(0);
    for (std::size_t k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        const double r = 10 * (1 + wave * std::cos(5 * a));
        loop.points.emplace_back(r * std::cos(a), r * std::sin(a), 0);
        loop.vertices.push_back(static_cast<std::uint32_t>(k));
        const double b =
            2 * std::numbers::pi * (static_cast<double>(k) + 0.5) / static_cast<double>(n);
        loop.beyond.emplace_back(2 * r * std::cos(b), 2 * r * std::sin(b), 0);
        loop.neighbours.push_back({static_cast<std::uint32_t>(n + k),
                                   ZEMRGePoint3d(2 * r * std::cos(a), 2 * r * std::sin(a), 0), 1});
        loop.neighbourStart.push_back(loop.neighbours.size());
    }
    return loop;
}

const ZEMRGePoint3d& PointOf(const health::HoleLoop& loop, const health::HoleFill& fill,
                             std::uint32_t i) {
    return i < loop.points.size() ? loop.points[i] : fill.added[i - loop.points.size()];
}

// Twice the signed area of the facet seen from above.
double UpwardArea(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b, const ZEMRGePoint3d& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double PolygonArea(const std::vector<ZEMRGePoint3d>& points) {
    double twice = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const ZEMRGePoint3d& a = points[k];
        const ZEMRGePoint3d& b = points[(k + 1) % points.size()];
        twice += a.x * b.y - a.y * b.x;
    }
    return twice / 2;
}

struct FlatCase {
    const char* name;
    std::size_t edges;
    double wave;
};

void PrintTo(const FlatCase& c, std::ostream* out) {
    *out << c.name;
}

class FlatHoles : public testing::TestWithParam<FlatCase> {};

// Whatever the loop's size, and on either side of the size triangulated whole, the fill covers
// the polygon exactly once: every facet faces up, their areas add up to the polygon's, every
// loop edge is used once in the loop's direction and every inner edge once each way.
TEST_P(FlatHoles, FillCoversThePolygonOnceFacingTheRightWay) {
    const health::HoleLoop loop = FlatLoop(GetParam().edges, GetParam().wave);
    const health::HoleFill fill = health::FillHole(loop);
    ASSERT_TRUE(fill.closed);
    double area = 0;
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (const auto& f : fill.facets) {
        const double up = UpwardArea(PointOf(loop, fill, f[0]), PointOf(loop, fill, f[1]),
                                     PointOf(loop, fill, f[2]));
        EXPECT_GT(up, 0);
        area += up / 2;
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(edges.emplace(f[i], f[(i + 1) % 3]).second) << "edge used twice";
        }
    }
    EXPECT_NEAR(area, PolygonArea(loop.points), 1e-9 * area);
    const auto n = static_cast<std::uint32_t>(loop.points.size());
    for (const auto& [a, b] : edges) {
        const bool loopEdge = a < n && b < n && (a + 1) % n == b;
        EXPECT_NE(loopEdge, edges.contains({b, a})) << a << "-" << b;
    }
    for (const ZEMRGePoint3d& p : fill.added) {
        EXPECT_NEAR(p.z, 0, 1e-9); // a flat surface around stays flat
    }
    // A disc: facets = loop edges - 2 + 2 new vertices.
    EXPECT_EQ(fill.facets.size(), loop.points.size() - 2 + 2 * fill.added.size());
}

const FlatCase kFlatCases[] = {
    {"Triangle", 3, 0},
    {"Square", 4, 0},
    {"FiftyEdges", 50, 0},
    {"WavyFiftyEdges", 50, 0.3},
    {"AsLongAsTriangulatedWhole", health::kCubicLoopEdges, 0},
    {"OneLonger", health::kCubicLoopEdges + 1, 0},
    {"ThousandEdges", 1000, 0},
    {"WavyThousandEdges", 1000, 0.3},
};

INSTANTIATE_TEST_SUITE_P(Sizes, FlatHoles, testing::ValuesIn(kFlatCases),
                         [](const testing::TestParamInfo<FlatCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FillHole, LargeHoleGetsVerticesAsDenseAsTheMeshAround) {
    // The mesh around a 40-edge hole of radius 10 has edges of about 1.6 (the loop's) and 10:
    // the fill's new edges are neither the loop's chords across nor much finer than the loop.
    const health::HoleFill fill = health::FillHole(FlatLoop(40));
    ASSERT_TRUE(fill.closed);
    EXPECT_GT(fill.added.size(), 10u);
    EXPECT_LT(fill.added.size(), 400u);
}

TEST(FillHole, EdgesTheMeshHasAlreadyAreNotMadeAgain) {
    // A square whose diagonal 0-2 is an edge of the mesh: only the other diagonal may close it.
    health::HoleLoop loop = FlatLoop(4);
    loop.neighbours.insert(loop.neighbours.begin() + 1, {2, loop.points[2], 1});
    for (std::size_t k = 1; k < loop.neighbourStart.size(); ++k) {
        ++loop.neighbourStart[k];
    }
    const health::HoleFill fill = health::FillHole(loop);
    ASSERT_TRUE(fill.closed);
    for (const auto& f : fill.facets) {
        const bool has0 = std::find(f.begin(), f.end(), 0u) != f.end();
        const bool has2 = std::find(f.begin(), f.end(), 2u) != f.end();
        EXPECT_FALSE(has0 && has2);
    }
}

TEST(FillHole, LoopWhoseEveryDiagonalExistsIsClosedAboutANewPoint) {
    // Both diagonals of the square are edges of the mesh (a vertex met by the mesh around it in
    // several fans): a fan about a new point in the middle makes neither again.
    health::HoleLoop loop = FlatLoop(4);
    loop.joined = {{0, 2}, {1, 3}};
    const health::HoleFill fill = health::FillHole(loop);
    ASSERT_TRUE(fill.closed);
    EXPECT_GE(fill.added.size(), 1u);
    for (const auto& f : fill.facets) {
        const auto has = [&](std::uint32_t v) {
            return std::find(f.begin(), f.end(), v) != f.end();
        };
        EXPECT_FALSE(has(0) && has(2));
        EXPECT_FALSE(has(1) && has(3));
        EXPECT_GT(UpwardArea(PointOf(loop, fill, f[0]), PointOf(loop, fill, f[1]),
                             PointOf(loop, fill, f[2])),
                  0);
    }
}

TEST(FillHole, LoopWithoutAreaCannotBeClosed) {
    health::HoleLoop loop = FlatLoop(3);
    loop.points[1] = ZEMRGePoint3d((loop.points[0].x + loop.points[2].x) / 2,
                                   (loop.points[0].y + loop.points[2].y) / 2, 0);
    EXPECT_FALSE(health::FillHole(loop).closed);
}

TEST(FillHole, LoopThroughOneVertexTwiceIsNotClosedAcrossIt) {
    // Two of the loop's points are the same vertex: no facet may join it to itself.
    health::HoleLoop loop = FlatLoop(6);
    loop.vertices[3] = loop.vertices[0];
    const health::HoleFill fill = health::FillHole(loop);
    for (const auto& f : fill.facets) {
        std::set<std::uint32_t> vertices;
        for (const std::uint32_t i : f) {
            vertices.insert(i < 6 ? loop.vertices[i] : 100 + i);
        }
        EXPECT_EQ(vertices.size(), 3u);
    }
}

TEST(FillHole, HalfCotangentIsBoundedForFlatAndObtuseCorners) {
    const ZEMRGePoint3d o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), back(-1, 0.001, 0);
    EXPECT_NEAR(health::HalfCotangent(o, x, y), 0, 0.03); // a right angle: cotangent 0, kept above
    EXPECT_GT(health::HalfCotangent(o, x, y), 0);
    EXPECT_NEAR(health::HalfCotangent(o, x, ZEMRGePoint3d(1, 1, 0)), 0.5, 1e-12); // 45 degrees
    EXPECT_GT(health::HalfCotangent(o, x, back), 0);                              // nearly flat
    EXPECT_LE(health::HalfCotangent(o, x, ZEMRGePoint3d(1, 1e-9, 0)), 10.0);      // nearly shut
}

} // namespace
