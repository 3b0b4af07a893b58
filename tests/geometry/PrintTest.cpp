#include "ExpectNear.h"
#include "TestMeshes.h"

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace {

using testmesh::Facet;

void ExpectBounds(ZEMRGePrint& mesh, const ZEMRGePoint3d& lower, const ZEMRGePoint3d& upper,
                  double tolerance = 0.0) {
    ZEMRGePoint3d l(99, 99, 99);
    ZEMRGePoint3d u(99, 99, 99);
    mesh.GetMinMaxPoint(l, u);
    ExpectNear(l, lower, tolerance);
    ExpectNear(u, upper, tolerance);
}

// The bounds of the facets, worked out here independently of the mesh.
void TrueBounds(const std::vector<Triangle>& facets, ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) {
    lower = upper = facets.front().vertex[0];
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            lower.Set(std::min(lower.x, v.x), std::min(lower.y, v.y), std::min(lower.z, v.z));
            upper.Set(std::max(upper.x, v.x), std::max(upper.y, v.y), std::max(upper.z, v.z));
        }
    }
}

void ExpectTrueBounds(ZEMRGePrint& mesh) {
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    TrueBounds(mesh.GetGePrint(), lower, upper);
    ExpectBounds(mesh, lower, upper);
}

ZEMRGePrint MeshOf(std::vector<Triangle> facets) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(facets);
    return mesh;
}

// (0,0,0)-(5,5,5) bounds from two facets.
std::vector<Triangle> TwoFacets() {
    return {Facet(ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(5, 0, 0), ZEMRGePoint3d(0, 5, 0),
                  ZEMRGeVector3d(1, 0, 0)),
            Facet(ZEMRGePoint3d(1, 1, 5), ZEMRGePoint3d(5, 5, 5), ZEMRGePoint3d(2, 3, 4),
                  ZEMRGeVector3d(0, 0, 1))};
}

TEST(Print, DefaultMeshHasNoFacetsAndBoundsAtOrigin) {
    ZEMRGePrint mesh;
    EXPECT_TRUE(mesh.GetGePrint().empty());
    ExpectBounds(mesh, {0, 0, 0}, {0, 0, 0});
}

TEST(Print, SetGePrintCountsEveryVertexOfTheFirstFacet) {
    ZEMRGePrint mesh =
        MeshOf({Facet(ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(1, 0, 0), ZEMRGePoint3d(0, 1, 0))});
    ExpectBounds(mesh, {0, 0, 0}, {1, 1, 0});
    // The first vertex is not the lowest on every axis.
    mesh.SetGePrint(
        {Facet(ZEMRGePoint3d(3, -1, 2), ZEMRGePoint3d(-2, 4, 0), ZEMRGePoint3d(1, 0, 7))});
    ExpectBounds(mesh, {-2, -1, 0}, {3, 4, 7});
}

TEST(Print, BoundsAreThoseOfAllVertices) {
    ZEMRGePrint mesh = MeshOf(testmesh::RandomFacets(500, 21));
    ExpectTrueBounds(mesh);
}

TEST(Print, SetGePrintWithNoFacetsKeepsTheBounds) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    mesh.SetGePrint(std::vector<Triangle>());
    EXPECT_TRUE(mesh.GetGePrint().empty());
    ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
}

TEST(Print, MovedInSequenceIsTakenWithItsBounds) {
    std::vector<Triangle> facets = testmesh::RandomFacets(100, 22);
    const std::vector<Triangle> expected = facets;
    ZEMRGePrint mesh;
    mesh.SetGePrint(std::move(facets));
    ASSERT_EQ(mesh.GetGePrint().size(), expected.size());
    EXPECT_EQ(mesh.GetGePrint()[57].vertex[1].y, expected[57].vertex[1].y);
    ExpectTrueBounds(mesh);
}

TEST(Print, EditsThroughGetGePrintWaitForTheNextRecomputation) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    mesh.GetGePrint()[0].vertex[0].Set(-10, 0, 0);
    ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
    // Given its own sequence, the mesh keeps the facets and refreshes the bounds.
    mesh.SetGePrint(mesh.GetGePrint());
    EXPECT_EQ(mesh.GetGePrint().size(), 2u);
    ExpectBounds(mesh, {-10, 0, 0}, {5, 5, 5});
    mesh.GetGePrint()[1].vertex[1].Set(20, 5, 5);
    mesh.SetGePrint(std::move(mesh.GetGePrint()));
    EXPECT_EQ(mesh.GetGePrint().size(), 2u);
    ExpectBounds(mesh, {-10, 0, 0}, {20, 5, 5});
}

TEST(Print, ReadOnlyMeshGivesItsOwnFacetSequence) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    const ZEMRGePrint& view = mesh;
    static_assert(std::is_same_v<decltype(view.GetGePrint()), const std::vector<Triangle>&>);

    const std::vector<Triangle>& facets = view.GetGePrint();
    mesh.GetGePrint()[1].vertex[2].Set(7, 8, 9);

    EXPECT_EQ(&facets, &mesh.GetGePrint());
    ASSERT_EQ(facets.size(), 2u);
    EXPECT_EQ(facets[1].vertex[2].z, 9);
}

TEST(Print, CopiesAreIndependent) {
    ZEMRGePrint original = MeshOf(TwoFacets());
    ZEMRGePrint copy(original);
    ZEMRGePrint assigned;
    assigned = original;
    ZEMRGeVector3d up(0, 0, 1);
    original.Move(up, 3);
    for (ZEMRGePrint* mesh : {&copy, &assigned}) {
        ASSERT_EQ(mesh->GetGePrint().size(), 2u);
        EXPECT_EQ(mesh->GetGePrint()[0].vertex[0].z, 0);
        ExpectBounds(*mesh, {0, 0, 0}, {5, 5, 5});
    }
}

// A moved mesh hands over its facets without copying them and keeps nothing.
TEST(Print, MovedMeshTakesTheFacetsAndBounds) {
    ZEMRGePrint source = MeshOf(TwoFacets());
    const Triangle* storage = source.GetGePrint().data();
    ZEMRGePrint constructed(std::move(source));
    EXPECT_EQ(constructed.GetGePrint().data(), storage);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is under test.
    EXPECT_TRUE(source.GetGePrint().empty());
    ExpectBounds(constructed, {0, 0, 0}, {5, 5, 5});

    ZEMRGePrint assigned = MeshOf({TwoFacets().front()});
    assigned = std::move(constructed);
    EXPECT_EQ(assigned.GetGePrint().data(), storage);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is under test.
    EXPECT_TRUE(constructed.GetGePrint().empty());
    ExpectBounds(assigned, {0, 0, 0}, {5, 5, 5});
}

TEST(Print, MoveShiftsVerticesAndBoundsButNotNormals) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    ZEMRGeVector3d direction(0, 0, 5);
    mesh.Move(direction, 2);
    EXPECT_EQ(mesh.GetGePrint()[0].vertex[1].z, 2);
    EXPECT_EQ(mesh.GetGePrint()[1].vertex[2].z, 6);
    ExpectNear(mesh.GetGePrint()[0].normal, {1, 0, 0}, 0);
    ExpectBounds(mesh, {0, 0, 2}, {5, 5, 7});
    ZEMRGeVector3d none(0, 0, 0);
    mesh.Move(none, 4);
    ExpectBounds(mesh, {0, 0, 2}, {5, 5, 7});
}

TEST(Print, MoveMatchesMovingEachPoint) {
    const std::vector<Triangle> facets = testmesh::RandomFacets(300, 23);
    ZEMRGePrint mesh = MeshOf(facets);
    ZEMRGeVector3d direction(1, -2, 0.5);
    mesh.Move(direction, 3.25);
    for (std::size_t i = 0; i < facets.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            ZEMRGePoint3d p = facets[i].vertex[k];
            p.Move(direction, 3.25);
            ExpectNear(mesh.GetGePrint()[i].vertex[k], p, 0);
        }
    }
    ExpectTrueBounds(mesh);
}

TEST(Print, RotateByTurnsVerticesAndNormals) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    mesh.RotateBy(90, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(0, 0, 0));
    ExpectNear(mesh.GetGePrint()[0].normal, {0, 1, 0}, 1e-14);
    ExpectNear(mesh.GetGePrint()[0].vertex[1], {0, 5, 0}, 1e-14);
    ExpectBounds(mesh, {-5, 0, 0}, {0, 5, 5}, 1e-14);
}

TEST(Print, TransformByMatchesEachPointAndNormalAndDoesNotRenormalise) {
    const std::vector<Triangle> facets = testmesh::RandomFacets(300, 24);
    ZEMRGeMatrix3d m;
    m.Rotation(33, ZEMRGeVector3d(1, 2, 3), ZEMRGePoint3d(4, -5, 6));
    ZEMRGeMatrix3d stretch;
    stretch.ScalingOnAxis(2, ScaleZ, ZEMRGePoint3d(0, 0, 0));
    m *= stretch;
    m.Move(ZEMRGePoint3d(7, 8, 9));
    ZEMRGePrint mesh = MeshOf(facets);
    mesh.TransformBy(m);
    for (std::size_t i = 0; i < facets.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            ZEMRGePoint3d p = facets[i].vertex[k];
            ExpectNear(mesh.GetGePrint()[i].vertex[k], p.TransformBy(m), 0);
        }
        ZEMRGeVector3d n = facets[i].normal;
        ExpectNear(mesh.GetGePrint()[i].normal, n.TransformBy(m), 0);
    }
    ExpectTrueBounds(mesh);

    ZEMRGePrint up = MeshOf({Facet(ZEMRGePoint3d(0, 0, 1), ZEMRGePoint3d(1, 0, 1),
                                   ZEMRGePoint3d(0, 1, 1), ZEMRGeVector3d(0, 0, 1))});
    up.TransformBy(stretch);
    ExpectNear(up.GetGePrint()[0].normal, {0, 0, 2}, 0);
    ExpectBounds(up, {0, 0, 2}, {1, 1, 2});
}

TEST(Print, ScaleIsUniformAboutTheBoundsCentreAndKeepsNormals) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    mesh.Scale(2);
    // Centre (2.5, 2.5, 2.5): (0, 0, 0) goes to (-2.5, -2.5, -2.5), (5, 5, 5) to (7.5, ...).
    ExpectNear(mesh.GetGePrint()[0].vertex[0], {-2.5, -2.5, -2.5}, 1e-15);
    ExpectNear(mesh.GetGePrint()[1].vertex[2], {1.5, 3.5, 5.5}, 1e-15);
    ExpectNear(mesh.GetGePrint()[0].normal, {1, 0, 0}, 0);
    ExpectNear(mesh.GetGePrint()[1].normal, {0, 0, 1}, 0);
    ExpectBounds(mesh, {-2.5, -2.5, -2.5}, {7.5, 7.5, 7.5});
}

TEST(Print, ScaleIsAboutTheCentreOfTheVerticesAsTheyAreNow) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    for (Triangle& t : mesh.GetGePrint()) {
        for (ZEMRGePoint3d& v : t.vertex) {
            v.x += 10; // cached bounds now stale
        }
    }
    mesh.Scale(0.5);
    // Vertices span x 10..15 around 12.5, so the halved mesh spans 11.25..13.75.
    ExpectBounds(mesh, {11.25, 1.25, 1.25}, {13.75, 3.75, 3.75});
}

TEST(Print, ScaleOfEmptyMeshKeepsItsBounds) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    mesh.GetGePrint().clear();
    mesh.Scale(3);
    ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
}

TEST(Print, EmptyMeshKeepsBoundsThroughEveryTransformation) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    mesh.GetGePrint().clear();
    ZEMRGeVector3d direction(1, 0, 0);
    mesh.Move(direction, 4);
    mesh.RotateBy(30, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(1, 1, 1));
    ZEMRGeMatrix3d m;
    m.Move(ZEMRGePoint3d(9, 9, 9));
    mesh.TransformBy(m);
    ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
}

TEST(Print, MergeAppendsTheOtherMeshAndReturnsZero) {
    ZEMRGePrint a = MeshOf(TwoFacets());
    std::vector<Triangle> three = testmesh::RandomFacets(3, 25, 20.0);
    ZEMRGePrint b = MeshOf(three);
    EXPECT_EQ(a.Merge(&b), 0);
    ASSERT_EQ(a.GetGePrint().size(), 5u);
    EXPECT_EQ(a.GetGePrint()[0].vertex[1].x, 5); // its own facets first
    EXPECT_EQ(a.GetGePrint()[4].vertex[2].y, three[2].vertex[2].y);
    ExpectTrueBounds(a);
    EXPECT_EQ(b.GetGePrint().size(), 3u);
}

TEST(Print, MergeWithItselfChangesNothing) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    mesh.GetGePrint()[0].vertex[0].Set(-1, 0, 0); // bounds not refreshed yet
    EXPECT_EQ(mesh.Merge(&mesh), 0);
    EXPECT_EQ(mesh.GetGePrint().size(), 2u);
    ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
}

} // namespace
