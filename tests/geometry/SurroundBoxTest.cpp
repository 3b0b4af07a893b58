#include "ReferenceSurroundBox.h"
#include "TestMeshes.h"

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using testmesh::Facet;

struct MeshCase {
    std::string name;
    std::function<std::vector<Triangle>()> make;
};

std::ostream& operator<<(std::ostream& out, const MeshCase& c) {
    return out << c.name;
}

// Largest finite coordinate magnitude of the box, the scale the comparison is relative to.
double Magnitude(const BoxPoint& box) {
    double m = 0.0;
    for (const ZEMRGePoint3d& p : box.corner) {
        for (const double c : {p.x, p.y, p.z}) {
            if (std::isfinite(c)) {
                m = std::max(m, std::fabs(c));
            }
        }
    }
    return m;
}

// Vertices spread along one straight line in the footprint, at random z.
std::vector<Triangle> CollinearFacets() {
    std::vector<Triangle> facets;
    for (int i = 0; i < 200; ++i) {
        const double t = (i * 37 % 200) * 0.5;
        facets.push_back(Facet(ZEMRGePoint3d(3 + t, 1 + 2 * t, i % 7),
                               ZEMRGePoint3d(3 + t * 0.5, 1 + t, -i % 5),
                               ZEMRGePoint3d(3 + t * 0.25, 1 + t * 0.5, 2.5)));
    }
    return facets;
}

// Every facet repeated several times, and facets whose vertices coincide.
std::vector<Triangle> DuplicateFacets() {
    std::vector<Triangle> base = testmesh::RandomFacets(40, 7, 10.0);
    std::vector<Triangle> facets;
    for (int copy = 0; copy < 4; ++copy) {
        facets.insert(facets.end(), base.begin(), base.end());
    }
    const ZEMRGePoint3d p(12.0, -3.0, 4.0);
    facets.push_back(Facet(p, p, p));
    return facets;
}

// Random footprint, every vertex at z = 2.
std::vector<Triangle> FlatFacets() {
    std::vector<Triangle> facets = testmesh::RandomFacets(300, 11, 30.0);
    for (Triangle& t : facets) {
        for (ZEMRGePoint3d& v : t.vertex) {
            v.z = 2.0;
        }
    }
    return facets;
}

// A random mesh with a NaN vertex and one at infinite height among its facets.
std::vector<Triangle> NonFiniteFacets() {
    std::vector<Triangle> facets = testmesh::RandomFacets(200, 13);
    facets[50].vertex[1].x = std::nan("");
    facets[120].vertex[2].z = HUGE_VAL;
    return facets;
}

// Many facets, enough for a first hull from the sampled ones, and one infinite x among them.
std::vector<Triangle> InfiniteFootprintFacets() {
    std::vector<Triangle> facets = testmesh::RandomFacets(3000, 15);
    facets[700].vertex[2].x = -HUGE_VAL;
    return facets;
}

// Finite coordinates far beyond those whose squares stay finite.
std::vector<Triangle> HugeFiniteFacets() {
    std::vector<Triangle> facets = testmesh::RandomFacets(3000, 16, 1e200);
    facets[1001].vertex[0].Set(1e300, -3e299, 0.0);
    return facets;
}

// Small random facets and, away from the sampled ones, one facet far off.
std::vector<Triangle> FarOutlierFacets() {
    std::vector<Triangle> facets = testmesh::RandomFacets(5000, 14, 1.0);
    facets[1001].vertex[0].Set(1e5, 3e4, 0.0);
    return facets;
}

// Coordinates so close to the largest double that turning the outer points overflows them,
// while points further in stay finite.
std::vector<Triangle> NearOverflowFacets() {
    const double size = 1.7e308;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<Triangle> facets{
        Facet(ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(1e307, 0, 0), ZEMRGePoint3d(0, 1e307, 0))};
    for (int i = 0; i < 300; ++i) {
        const double x0 = unit(random) * size, y0 = unit(random) * size;
        const double x1 = unit(random) * size, y1 = unit(random) * size;
        const double x2 = unit(random) * size, y2 = unit(random) * size;
        facets.push_back(
            Facet(ZEMRGePoint3d(x0, y0, 0), ZEMRGePoint3d(x1, y1, 1), ZEMRGePoint3d(x2, y2, 2)));
    }
    return facets;
}

// A regular polygon footprint: turns by multiples of its symmetry give equal areas.
std::vector<Triangle> PolygonPrismFacets(int sides, double radius) {
    std::vector<Triangle> facets;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < sides; ++i) {
        const double a = 2.0 * pi * i / sides;
        const double b = 2.0 * pi * (i + 1) / sides;
        const ZEMRGePoint3d p(radius * std::cos(a), radius * std::sin(a), 0.0);
        const ZEMRGePoint3d q(radius * std::cos(b), radius * std::sin(b), 0.0);
        facets.push_back(Facet(ZEMRGePoint3d(), p, q));
        facets.push_back(Facet(p, q, ZEMRGePoint3d(q.x, q.y, 3.0)));
    }
    return facets;
}

class SurroundBoxMatchesReference : public ::testing::TestWithParam<MeshCase> {};

TEST_P(SurroundBoxMatchesReference, SameEightCornersAsTurningTheWholeMesh) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(GetParam().make());
    BoxPoint fast;
    mesh.ProjectionSurroundBox(fast);
    const BoxPoint reference = ReferenceSurroundBox(mesh.GetGePrint());
    const double tolerance = 1e-9 * Magnitude(reference);
    // A NaN or infinite reference coordinate must come out the same; a finite one near.
    const auto expectSame = [tolerance](double actual, double expected, int corner) {
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(actual)) << "corner " << corner << ": " << actual;
        } else if (std::isinf(expected)) {
            EXPECT_EQ(actual, expected) << "corner " << corner;
        } else {
            EXPECT_NEAR(actual, expected, tolerance) << "corner " << corner;
        }
    };
    for (int i = 0; i < 8; ++i) {
        expectSame(fast.corner[i].x, reference.corner[i].x, i);
        expectSame(fast.corner[i].y, reference.corner[i].y, i);
        expectSame(fast.corner[i].z, reference.corner[i].z, i);
    }

    // The form that hands out the turn gives the same box, and the turn is the direction of
    // its first edge.
    BoxPoint withAngle;
    double angle = -1.0;
    mesh.ProjectionSurroundBox(withAngle, angle);
    for (int i = 0; i < 8; ++i) {
        expectSame(withAngle.corner[i].x, fast.corner[i].x, i);
        expectSame(withAngle.corner[i].y, fast.corner[i].y, i);
        expectSame(withAngle.corner[i].z, fast.corner[i].z, i);
    }
    EXPECT_GE(angle, 0.0);
    EXPECT_LE(angle, 355.0);
    EXPECT_EQ(std::fmod(angle, 5.0), 0.0);
    const double ux = fast.corner[1].x - fast.corner[0].x;
    const double uy = fast.corner[1].y - fast.corner[0].y;
    const double length = std::hypot(ux, uy);
    if (std::isfinite(length) && length > 0.0) {
        const double radians = -angle * 3.14159265358979323846 / 180.0;
        EXPECT_NEAR(ux / length, std::cos(radians), 1e-9);
        EXPECT_NEAR(uy / length, std::sin(radians), 1e-9);
    }
}

// The turn found for a rectangle already turned by some angle: a 5-degree step nearest to
// laying it axis-aligned. A rectangle turned a further 90 degrees covers the same area, so
// rounding picks among the four; the step is compared modulo 90.
TEST(SurroundBox, HandsOutTheTurnThatAlignsTheFootprint) {
    struct Case {
        double turnedBy;
        double expected;
    } const cases[] = {{0.0, 0.0}, {30.0, 60.0}, {17.0, 75.0}, {-40.0, 40.0}, {95.0, 85.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turnedBy);
        ZEMRGePrint mesh;
        mesh.SetGePrint(testmesh::BoxFacets(10, 20, 5, 2, c.turnedBy));
        BoxPoint box;
        double angle = -1.0;
        mesh.ProjectionSurroundBox(box, angle);
        EXPECT_EQ(std::fmod(angle, 90.0), c.expected) << angle;
    }
    ZEMRGePrint empty;
    BoxPoint box;
    double angle = -1.0;
    empty.ProjectionSurroundBox(box, angle);
    EXPECT_EQ(angle, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, SurroundBoxMatchesReference,
    ::testing::Values(
        MeshCase{"Empty", [] { return std::vector<Triangle>(); }},
        MeshCase{"OneFacet",
                 [] {
                     return std::vector<Triangle>{Facet(
                         ZEMRGePoint3d(1, 2, 3), ZEMRGePoint3d(7, 3, 3), ZEMRGePoint3d(2, 9, 5))};
                 }},
        MeshCase{"Random1", [] { return testmesh::RandomFacets(2000, 1); }},
        MeshCase{"Random2", [] { return testmesh::RandomFacets(5000, 2, 1e-3); }},
        MeshCase{"Random3",
                 [] { return testmesh::RandomFacets(3000, 3, 40.0, ZEMRGePoint3d(1e4, -2e4, 7)); }},
        MeshCase{"RandomFewFacets", [] { return testmesh::RandomFacets(5, 4); }},
        MeshCase{"Collinear", CollinearFacets}, MeshCase{"Duplicates", DuplicateFacets},
        MeshCase{"Flat", FlatFacets}, MeshCase{"NonFinite", NonFiniteFacets},
        MeshCase{"FarOutlier", FarOutlierFacets}, MeshCase{"NearOverflow", NearOverflowFacets},
        MeshCase{"InfiniteFootprint", InfiniteFootprintFacets},
        MeshCase{"HugeFinite", HugeFiniteFacets},
        MeshCase{"SquareFootprintTies", [] { return testmesh::BoxFacets(10, 10, 4, 1); }},
        MeshCase{"SquareFootprintSubdivided", [] { return testmesh::BoxFacets(10, 10, 4, 12); }},
        MeshCase{"SquareTurned45", [] { return testmesh::BoxFacets(10, 10, 4, 5, 45.0); }},
        MeshCase{"RectangleTurned30", [] { return testmesh::BoxFacets(10, 20, 5, 3, 30.0); }},
        MeshCase{"RectangleTurned17", [] { return testmesh::BoxFacets(10, 20, 5, 8, 17.0); }},
        MeshCase{"OctagonPrism", [] { return PolygonPrismFacets(8, 6.0); }},
        MeshCase{"TwelveSidedPrism", [] { return PolygonPrismFacets(12, 6.0); }},
        MeshCase{
            "Ellipsoid",
            [] { return testmesh::EllipsoidFacets(40, 90, 30, 12, 8, ZEMRGePoint3d(5, 5, 8)); }},
        MeshCase{"Sphere", [] { return testmesh::EllipsoidFacets(36, 72, 20, 20, 20); }}),
    [](const ::testing::TestParamInfo<MeshCase>& info) { return info.param.name; });

TEST(SurroundBox, EmptyMeshGivesEightCornersAtOrigin) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(testmesh::RandomFacets(3, 5));
    mesh.GetGePrint().clear(); // the cached bounds stay those of the three facets
    BoxPoint box;
    mesh.ProjectionSurroundBox(box);
    for (const ZEMRGePoint3d& p : box.corner) {
        EXPECT_EQ(p.x, 0.0);
        EXPECT_EQ(p.y, 0.0);
        EXPECT_EQ(p.z, 0.0);
    }
}

TEST(SurroundBox, TurnedRectangleIsTracedAtLowestZWithTopFiveAbove) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(testmesh::BoxFacets(10, 20, 5, 2, 30.0));
    ZEMRGeVector3d up(0, 0, 1);
    mesh.Move(up, 1.5);
    BoxPoint box;
    mesh.ProjectionSurroundBox(box);

    const double side1 = box.corner[0].DistanceTo(box.corner[1]);
    const double side2 = box.corner[0].DistanceTo(box.corner[3]);
    EXPECT_NEAR(std::min(side1, side2), 10.0, 1e-9);
    EXPECT_NEAR(std::max(side1, side2), 20.0, 1e-9);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(box.corner[i].z, 1.5, 1e-12);
        EXPECT_NEAR(box.corner[i + 4].x, box.corner[i].x, 1e-12);
        EXPECT_NEAR(box.corner[i + 4].y, box.corner[i].y, 1e-12);
        EXPECT_NEAR(box.corner[i + 4].z, 6.5, 1e-12);
    }
    // The bottom face is the turned rectangle itself: each of its corners is a mesh corner.
    for (int i = 0; i < 4; ++i) {
        bool found = false;
        for (const Triangle& t : mesh.GetGePrint()) {
            for (const ZEMRGePoint3d& v : t.vertex) {
                found = found || v.DistanceTo(box.corner[i]) < 1e-9;
            }
        }
        EXPECT_TRUE(found) << "corner " << i;
    }
}

TEST(SurroundBox, AxisAlignedSquareKeepsItsOwnBox) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(testmesh::BoxFacets(4, 4, 2, 3));
    BoxPoint box;
    mesh.ProjectionSurroundBox(box);
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    mesh.GetMinMaxPoint(lower, upper);
    // Whatever turn wins (only rounding separates 0, 90, 180 and 270 degrees), the corners lie
    // on the mesh's own bounds.
    for (const ZEMRGePoint3d& p : box.corner) {
        EXPECT_NEAR(std::min(std::fabs(p.x - lower.x), std::fabs(p.x - upper.x)), 0.0, 1e-9);
        EXPECT_NEAR(std::min(std::fabs(p.y - lower.y), std::fabs(p.y - upper.y)), 0.0, 1e-9);
    }
}

TEST(SurroundBox, UsesTheFacetsNotStaleCachedBounds) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(testmesh::RandomFacets(50, 9));
    for (Triangle& t : mesh.GetGePrint()) {
        for (ZEMRGePoint3d& v : t.vertex) {
            v.x *= 3.0;
        }
    }
    BoxPoint fast;
    mesh.ProjectionSurroundBox(fast);
    const BoxPoint reference = ReferenceSurroundBox(mesh.GetGePrint());
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(fast.corner[i].x, reference.corner[i].x, 1e-9 * Magnitude(reference));
        EXPECT_NEAR(fast.corner[i].y, reference.corner[i].y, 1e-9 * Magnitude(reference));
    }
}

} // namespace
