#include "FlatPieces.h"
#include "TestMeshes.h"

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using flatpiece::Piece;
using flatpiece::Point;
using flatpiece::Polygon;

// True when p lies inside the outline (outer boundaries and holes alike: an odd number of
// its edges cross the line to the right of p).
bool InsideOutline(const std::vector<Polygon>& loops, const Point& p) {
    bool inside = false;
    for (const Polygon& loop : loops) {
        for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
            const Point& a = loop[i];
            const Point& b = loop[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) {
                inside = !inside;
            }
        }
    }
    return inside;
}

// Inside the outline or on its boundary.
bool Holds(const std::vector<Polygon>& loops, const Point& p) {
    for (const Polygon& loop : loops) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            if (flatpiece::SegmentDistance(p, loop[i], loop[(i + 1) % loop.size()]) <= 1e-9) {
                return true;
            }
        }
    }
    return InsideOutline(loops, p);
}

double OutlineArea(const std::vector<Polygon>& loops) {
    double area = 0.0;
    for (const Polygon& loop : loops) {
        area += flatpiece::Area(loop);
    }
    return area;
}

double Extent(const Piece& piece) {
    double lo = 1e300;
    double hi = -1e300;
    for (const Polygon& part : piece.parts) {
        for (const Point& p : part) {
            lo = std::min({lo, p.x, p.y});
            hi = std::max({hi, p.x, p.y});
        }
    }
    return hi - lo;
}

// A rectangle w x d with a notch of the width and depth cut into its front edge, centred.
Piece NotchedPlate(double w, double d, double notchWidth, double notchDepth) {
    const double a = (w - notchWidth) / 2;
    return flatpiece::FromPolygon({{0, 0},
                                   {a, 0},
                                   {a, notchDepth},
                                   {a + notchWidth, notchDepth},
                                   {a + notchWidth, 0},
                                   {w, 0},
                                   {w, d},
                                   {0, d}});
}

// A bar w x d with teeth of width t and length l along its back edge, t apart.
Piece Comb(double w, double d, double l, int teeth) {
    Piece comb = flatpiece::Rectangle(w, d);
    const double t = w / (2 * teeth - 1);
    for (int i = 0; i < teeth; ++i) {
        comb.parts.push_back(flatpiece::Rectangle(t, l, 2 * i * t, d).parts[0]);
    }
    return comb;
}

// A square plate with a square hole of the side given in its middle.
Piece Holed(double side, double hole) {
    return flatpiece::Frame(side, hole);
}

// How the outline is found: the hull (no notch deeper than the tolerance), exactly (from
// the upward faces' edges) or on a raster (where those overlap or meet edges midway).
enum class Found { Hull, Exactly, OnARaster };

struct OutlineCase {
    const char* name;
    Piece piece;
    Found found;
    int outers; // outer boundaries
    int holes;  // holes
};

class FootprintOutline : public testing::TestWithParam<OutlineCase> {};

TEST_P(FootprintOutline, HoldsTheProjectionAndFollowsItWithinTheTolerance) {
    const OutlineCase& c = GetParam();
    const ZEMRGeFootprint footprint(flatpiece::Prism(c.piece, 5.0));

    ASSERT_EQ(footprint.OutlineIsHull(), c.found == Found::Hull);
    int outers = 0;
    int holes = 0;
    for (const Polygon& loop : footprint.Outline()) {
        (flatpiece::Area(loop) > 0 ? outers : holes) += 1;
    }
    EXPECT_EQ(outers, c.outers);
    EXPECT_EQ(holes, c.holes);
    const double tolerance = footprint.OutlineTolerance();
    if (c.found == Found::Exactly) {
        EXPECT_EQ(tolerance, 0.0);
    } else {
        EXPECT_GT(tolerance, 0.0);
        EXPECT_LE(tolerance, 0.01 * Extent(c.piece) + 0.5);
    }
    // Every corner of the piece lies inside the outline; every corner of the outline within
    // the tolerance of the piece.
    for (const Polygon& part : c.piece.parts) {
        for (const Point& p : part) {
            EXPECT_TRUE(Holds(footprint.Outline(), p)) << p.x << ", " << p.y;
        }
    }
    for (const Polygon& loop : footprint.Outline()) {
        for (const Point& p : loop) {
            EXPECT_LE(flatpiece::Distance(c.piece.parts, p), tolerance) << p.x << ", " << p.y;
        }
    }
    // Holding the piece, it cannot be smaller.
    EXPECT_GE(OutlineArea(footprint.Outline()), flatpiece::UnionArea(c.piece) * (1 - 1e-12));
}

TEST_P(FootprintOutline, IsCutIntoConvexPiecesThatMakeItUpWithoutOverlap) {
    const OutlineCase& c = GetParam();
    const ZEMRGeFootprint footprint(flatpiece::Prism(c.piece, 5.0));
    const std::vector<Polygon>& pieces = footprint.ConvexPieces();

    ASSERT_FALSE(pieces.empty());
    if (c.found == Found::Hull) {
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].size(), footprint.Hull().size());
    }
    double area = 0.0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Polygon& piece = pieces[i];
        ASSERT_GE(piece.size(), 3u) << i;
        for (std::size_t k = 0; k < piece.size(); ++k) {
            EXPECT_GT(flatpiece::Cross(piece[k], piece[(k + 1) % piece.size()],
                                       piece[(k + 2) % piece.size()]),
                      0.0)
                << "piece " << i << " turns the wrong way at corner " << k;
        }
        area += flatpiece::Area(piece);
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_GE(flatpiece::ConvexGap(piece, pieces[j]), 0.0)
                << "pieces " << j << " and " << i << " overlap";
        }
    }
    EXPECT_NEAR(area, OutlineArea(footprint.Outline()), 1e-9 * area);
}

TEST_P(FootprintOutline, HasFewCoarsePiecesThatHoldItWithinTheirTolerance) {
    const OutlineCase& c = GetParam();
    const ZEMRGeFootprint footprint(flatpiece::Prism(c.piece, 5.0));
    const std::vector<Polygon>& coarse = footprint.CoarsePieces();

    ASSERT_FALSE(coarse.empty());
    EXPECT_LE(coarse.size(), ZEMRGeFootprint::kMostCoarsePieces);
    EXPECT_GE(footprint.CoarseTolerance(), footprint.OutlineTolerance());
    const auto inCoarse = [&coarse](const Point& p) {
        for (const Polygon& piece : coarse) {
            if (flatpiece::InsideConvex(piece, p, -1e-9)) {
                return true;
            }
        }
        return false;
    };
    for (const Polygon& part : c.piece.parts) {
        for (const Point& p : part) {
            EXPECT_TRUE(inCoarse(p)) << p.x << ", " << p.y;
        }
    }
    for (const Polygon& piece : coarse) {
        for (std::size_t k = 0; k < piece.size(); ++k) {
            EXPECT_GT(flatpiece::Cross(piece[k], piece[(k + 1) % piece.size()],
                                       piece[(k + 2) % piece.size()]),
                      0.0);
            EXPECT_LE(flatpiece::Distance(c.piece.parts, piece[k]), footprint.CoarseTolerance());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, FootprintOutline,
    testing::Values(OutlineCase{"Block", flatpiece::Rectangle(30, 20), Found::Hull, 1, 0},
                    OutlineCase{"Disc", flatpiece::Disc(36), Found::Hull, 1, 0},
                    OutlineCase{"ShallowNotch", NotchedPlate(100, 50, 10, 0.3), Found::Hull, 1, 0},
                    OutlineCase{"PinHole", Holed(60, 0.1), Found::Hull, 1, 0},
                    OutlineCase{"LBracket", flatpiece::L(40, 30, 10), Found::Exactly, 1, 0},
                    OutlineCase{"TPiece", flatpiece::T(40, 30, 8), Found::Exactly, 1, 0},
                    OutlineCase{"UChannel", flatpiece::U(50, 30, 10), Found::Exactly, 1, 0},
                    OutlineCase{"DeepNotch", NotchedPlate(100, 50, 10, 10), Found::Exactly, 1, 0},
                    OutlineCase{"Ring", flatpiece::Ring(30, 18), Found::Exactly, 1, 1},
                    OutlineCase{"WideRing", flatpiece::Ring(60, 40), Found::Exactly, 1, 1},
                    OutlineCase{"TwoBlocksApart",
                                flatpiece::Joined(flatpiece::Rectangle(20, 20),
                                                  flatpiece::Rectangle(20, 20, 30, 0)),
                                Found::Exactly, 2, 0},
                    OutlineCase{"PegInARing",
                                flatpiece::Joined(flatpiece::Ring(60, 40), flatpiece::Disc(20)),
                                Found::Exactly, 2, 1},
                    // Bars meeting midway along each other's edges.
                    OutlineCase{"Frame", flatpiece::Frame(120, 100), Found::OnARaster, 1, 1},
                    OutlineCase{"Comb", Comb(80, 10, 30, 15), Found::OnARaster, 1, 0},
                    // Two blocks whose upward faces overlap.
                    OutlineCase{"OverlappingBlocks",
                                flatpiece::Joined(flatpiece::Rectangle(40, 12),
                                                  flatpiece::Rectangle(12, 40, 0, 0)),
                                Found::OnARaster, 1, 0}),
    [](const testing::TestParamInfo<OutlineCase>& info) { return std::string(info.param.name); });

TEST(FootprintOutline, OfAMeshWithNoUsablePointIsTheHullAsItIs) {
    const ZEMRGeFootprint empty{ZEMRGePrint()};
    EXPECT_TRUE(empty.Outline().empty());
    EXPECT_TRUE(empty.ConvexPieces().empty());
    EXPECT_TRUE(empty.OutlineIsHull());
    EXPECT_EQ(empty.OutlineTolerance(), 0.0);

    // A U with one corner at infinity is not drawn: the outline is the hull of its finite
    // points.
    ZEMRGePrint open = flatpiece::Prism(flatpiece::U(50, 30, 10), 5.0);
    open.GetGePrint()[0].vertex[1].x = std::numeric_limits<double>::infinity();
    const ZEMRGeFootprint infinite(open);
    EXPECT_TRUE(infinite.OutlineIsHull());
    EXPECT_EQ(infinite.OutlineTolerance(), 0.0);
    ASSERT_EQ(infinite.Outline().size(), 1u);
    EXPECT_EQ(infinite.Outline()[0].size(), infinite.Hull().size());

    // A flat strip seen from above is a line: its hull is the outline.
    ZEMRGePrint flat;
    flat.SetGePrint({testmesh::Facet({0, 0, 0}, {10, 0, 0}, {10, 0, 5})});
    const ZEMRGeFootprint line(flat);
    EXPECT_TRUE(line.OutlineIsHull());
    ASSERT_EQ(line.Outline().size(), 1u);
    EXPECT_EQ(line.Outline()[0].size(), 2u);
}

TEST(FootprintOutline, IsCarriedThroughTurnsAndMovesAsTheMeshIs) {
    ZEMRGePrint mesh = flatpiece::Prism(flatpiece::Frame(80, 50), 5.0);
    ZEMRGeFootprint carried(mesh);
    const ZEMRGeFootprint before = carried;
    ZEMRGeMatrix3d turn;
    turn.Rotation(-37.0, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(3, 4, 0));
    ZEMRGeMatrix3d move;
    move.Move(ZEMRGePoint3d(-120.5, 66.25, 2));
    const ZEMRGeMatrix3d both = turn * move;

    ASSERT_TRUE(carried.TransformBy(both));

    EXPECT_FALSE(carried.OutlineIsHull());
    EXPECT_EQ(carried.OutlineTolerance(), before.OutlineTolerance());
    ASSERT_EQ(carried.Outline().size(), before.Outline().size());
    ASSERT_EQ(carried.ConvexPieces().size(), before.ConvexPieces().size());
    for (std::size_t l = 0; l < before.Outline().size(); ++l) {
        ASSERT_EQ(carried.Outline()[l].size(), before.Outline()[l].size());
        for (std::size_t i = 0; i < before.Outline()[l].size(); ++i) {
            ZEMRGePoint3d p(before.Outline()[l][i].x, before.Outline()[l][i].y, 0);
            p.TransformBy(both);
            EXPECT_NEAR(carried.Outline()[l][i].x, p.x, 1e-9);
            EXPECT_NEAR(carried.Outline()[l][i].y, p.y, 1e-9);
        }
    }
    // It still holds the mesh, turned and moved with it, as a fresh one does.
    mesh.TransformBy(both);
    const ZEMRGeFootprint found(mesh);
    for (const Triangle& t : mesh.GetGePrint()) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            EXPECT_TRUE(Holds(carried.Outline(), {v.x, v.y}));
        }
    }
    EXPECT_NEAR(OutlineArea(carried.Outline()), OutlineArea(found.Outline()),
                4 * 4 * 80 * before.OutlineTolerance());

    // A turn about another axis changes nothing.
    ZEMRGeMatrix3d tilt;
    tilt.Rotation(10.0, ZEMRGeVector3d(1, 0, 0), ZEMRGePoint3d());
    const ZEMRGeFootprint kept = carried;
    EXPECT_FALSE(carried.TransformBy(tilt));
    ASSERT_EQ(carried.Outline().size(), kept.Outline().size());
    EXPECT_EQ(carried.Outline()[0][0].x, kept.Outline()[0][0].x);
    EXPECT_EQ(carried.ConvexPieces()[0][0].y, kept.ConvexPieces()[0][0].y);
}

struct OverlapCase {
    const char* name;
    Piece a;
    Piece b;
    double slack; // how much more than the pieces the outlines may share
    bool overlaps;
};

class FootprintOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(FootprintOverlap, IsTheAreaTheOutlinesShare) {
    const OverlapCase& c = GetParam();
    const ZEMRGeFootprint a(flatpiece::Prism(c.a, 5.0));
    const ZEMRGeFootprint b(flatpiece::Prism(c.b, 8.0));

    const double exact = flatpiece::Overlap(c.a, c.b);

    const double shared = a.OverlapArea(b);

    EXPECT_GE(shared, exact * (1 - 1e-9));
    EXPECT_LE(shared, exact + c.slack);
    EXPECT_NEAR(b.OverlapArea(a), shared, 1e-9 * (1 + shared));
    EXPECT_EQ(a.Overlaps(b), c.overlaps);
    EXPECT_EQ(b.Overlaps(a), c.overlaps);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, FootprintOverlap,
    testing::Values(OverlapCase{"BlocksApart", flatpiece::Rectangle(20, 20),
                                flatpiece::Rectangle(20, 20, 25, 0), 0, false},
                    OverlapCase{"BlocksSideBySide", flatpiece::Rectangle(20, 20),
                                flatpiece::Rectangle(20, 20, 20, 0), 1e-9, false},
                    OverlapCase{"BlocksOverlapping", flatpiece::Rectangle(20, 20),
                                flatpiece::Rectangle(20, 20, 15, 10), 1e-9, true},
                    OverlapCase{"BlockInAFrameOpening", flatpiece::Frame(120, 100),
                                flatpiece::Rectangle(30, 30, 45, 45), 0, false},
                    OverlapCase{"BlockAcrossAFrameBar", flatpiece::Frame(120, 100),
                                flatpiece::Rectangle(30, 30, 45, -5), 60, true},
                    OverlapCase{"BlockInAnLNotch", flatpiece::L(60, 60, 15),
                                flatpiece::Rectangle(30, 30, 25, 25), 0, false},
                    OverlapCase{"DiscInARingHole", flatpiece::Ring(60, 40), flatpiece::Disc(30), 0,
                                false},
                    OverlapCase{"RingsHalfOver", flatpiece::Ring(60, 40),
                                flatpiece::Moved(flatpiece::Ring(60, 40), 30, 0), 200, true}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

} // namespace
