/*
 * Tests of the facet mesh: how it stores its triangles, when it refreshes its cached bounds, and
 * how transformations, copies, moves and merges affect both. SetGePrint stores the facets and
 * recomputes the bounds, whereas edits made through GetGePrint reach the facets directly and leave
 * the bounds stale until a later recomputation. Most tests build a mesh with MeshOf, act on it,
 * and then compare GetMinMaxPoint with fixed numbers or with bounds computed separately from the
 * facets. An empty mesh is a case of its own, since it keeps whatever bounds it had before.
 */
#include "ExpectNear.h"
#include "TestMeshes.h"

#include <geometry/ZEMRGeometry.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using testmesh::Facet;

void ExpectBounds(ZEMRGePrint& mesh, const ZEMRGePoint3d& lower, const ZEMRGePoint3d& upper,
                  double tolerance = 0.0) {
    // Both points start at a value that the fixed expectations never use, so a GetMinMaxPoint that
    // failed to write its outputs would be noticed.
    ZEMRGePoint3d l(99, 99, 99);
    ZEMRGePoint3d u(99, 99, 99);
    mesh.GetMinMaxPoint(l, u);
    ExpectNear(l, lower, tolerance);
    ExpectNear(u, upper, tolerance);
}

// The bounds of the facets, worked out here independently of the mesh.
void TrueBounds(const std::vector<Triangle>& facets, ZEMRGePoint3d& lower, ZEMRGePoint3d& upper) {
    // Starting from a real vertex rather than from zero keeps the origin out of the bounds when no
    // vertex reaches it. The list must not be empty, because front() needs an element.
    lower = upper = facets.front().vertex[0];
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            lower.Set(std::min(lower.x, v.x), std::min(lower.y, v.y), std::min(lower.z, v.z));
            upper.Set(std::max(upper.x, v.x), std::max(upper.y, v.y), std::max(upper.z, v.z));
        }
    }
}

// Compares without tolerance, since minimum and maximum only select existing coordinates. It holds
// only for a mesh that has facets and whose bounds were refreshed after the last direct edit.
void ExpectTrueBounds(ZEMRGePrint& mesh) {
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    TrueBounds(mesh.GetGePrint(), lower, upper);
    ExpectBounds(mesh, lower, upper);
}

// Goes through SetGePrint so that the mesh returned has bounds matching its facets.
ZEMRGePrint MeshOf(std::vector<Triangle> facets) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(facets);
    return mesh;
}

// (0,0,0)-(5,5,5) bounds from two facets.
std::vector<Triangle> TwoFacets() {
    // The normals are deliberately not perpendicular to their facets: the first facet lies in the
    // plane z = 0 but has normal (1, 0, 0). Tests can thus tell a normal that was carried along
    // from one recomputed from the vertices.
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
    // Each vertex supplies part of the result: the first gives the lowest y and highest x, the
    // second the lowest x and z and the highest y, the third the highest z. Skipping one of them
    // would change the bounds.
    ExpectBounds(mesh, {-2, -1, 0}, {3, 4, 7});
}

TEST(Print, BoundsAreThoseOfAllVertices) {
    ZEMRGePrint mesh = MeshOf(testmesh::RandomFacets(500, 21));
    ExpectTrueBounds(mesh);
}

TEST(Print, SetGePrintWithNoFacetsKeepsTheBounds) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    // With no vertex to measure, the facets are dropped but the old bounds stay, so bounds alone
    // do not tell whether a mesh has facets.
    mesh.SetGePrint(std::vector<Triangle>());
    EXPECT_TRUE(mesh.GetGePrint().empty());
    ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
}

TEST(Print, MovedInSequenceIsTakenWithItsBounds) {
    std::vector<Triangle> facets = testmesh::RandomFacets(100, 22);
    // Copied before the move, because the contents of facets cannot be relied on afterwards.
    const std::vector<Triangle> expected = facets;
    ZEMRGePrint mesh;
    mesh.SetGePrint(std::move(facets));
    ASSERT_EQ(mesh.GetGePrint().size(), expected.size());
    EXPECT_EQ(mesh.GetGePrint()[57].vertex[1].y, expected[57].vertex[1].y);
    ExpectTrueBounds(mesh);
}

TEST(Print, EditsThroughGetGePrintWaitForTheNextRecomputation) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    // Writes straight into the mesh's storage, so the cached bounds do not see the -10 yet.
    mesh.GetGePrint()[0].vertex[0].Set(-10, 0, 0);
    ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
    // Given its own sequence, the mesh keeps the facets and refreshes the bounds.
    mesh.SetGePrint(mesh.GetGePrint());
    EXPECT_EQ(mesh.GetGePrint().size(), 2u);
    ExpectBounds(mesh, {-10, 0, 0}, {5, 5, 5});
    mesh.GetGePrint()[1].vertex[1].Set(20, 5, 5);
    // Moving a vector onto itself may leave it in an unspecified state, so SetGePrint has to cope
    // with receiving its own storage. The size check below catches lost facets.
    mesh.SetGePrint(std::move(mesh.GetGePrint()));
    EXPECT_EQ(mesh.GetGePrint().size(), 2u);
    ExpectBounds(mesh, {-10, 0, 0}, {20, 5, 5});
}

TEST(Print, ReadOnlyMeshGivesItsOwnFacetSequence) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    const ZEMRGePrint& view = mesh;
    static_assert(std::is_same_v<decltype(view.GetGePrint()), const std::vector<Triangle>&>);

    // Taken before the edit, so the new z of 9 is visible here only if both forms of GetGePrint
    // refer to the same vector.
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
    // The original changes after both copies were made; facets shared with a copy would show up as
    // z = 3 instead of 0.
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
    // The address of the first facet identifies the allocation. Finding it again after each move
    // proves that the buffer was handed over, as a copy would have its own.
    const Triangle* storage = source.GetGePrint().data();
    ZEMRGePrint constructed(std::move(source));
    EXPECT_EQ(constructed.GetGePrint().data(), storage);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is under test.
    EXPECT_TRUE(source.GetGePrint().empty());
    ExpectBounds(constructed, {0, 0, 0}, {5, 5, 5});

    // The target starts with one facet and an upper bound of (5, 5, 0), so the assignment has to
    // replace existing facets as well as bounds.
    ZEMRGePrint assigned = MeshOf({TwoFacets().front()});
    assigned = std::move(constructed);
    EXPECT_EQ(assigned.GetGePrint().data(), storage);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is under test.
    EXPECT_TRUE(constructed.GetGePrint().empty());
    ExpectBounds(assigned, {0, 0, 0}, {5, 5, 5});
}

// Each transformation of TwoFacets, (0,0,0)-(5,5,5): facet 0 is (0,0,0), (5,0,0), (0,5,0)
// with normal (1,0,0), facet 1 is (1,1,5), (5,5,5), (2,3,4) with normal (0,0,1).
TEST(Print, TransformationsMoveVerticesNormalsAndBounds) {
    // One vertex and one normal from each facet are checked, along with the bounds after the
    // operation. Scaling by 2 about (2.5, 2.5, 2.5) takes (5, 0, 0) to (7.5, -2.5, -2.5), since
    // each offset from the centre doubles.
    struct Case {
        const char* name;
        std::function<void(ZEMRGePrint&)> apply;
        ZEMRGePoint3d vertex01; // facet 0, vertex 1
        ZEMRGePoint3d vertex12; // facet 1, vertex 2
        ZEMRGeVector3d normal0;
        ZEMRGeVector3d normal1;
        ZEMRGePoint3d lower;
        ZEMRGePoint3d upper;
        double tolerance;
    } const cases[] = {
        {"move keeps the normals",
         [](ZEMRGePrint& m) {
             // The length of 5 must not matter: the mesh rises by 2, not by 10, so a vertex at z =
             // 4 ends at 6.
             ZEMRGeVector3d direction(0, 0, 5);
             m.Move(direction, 2);
         },
         {5, 0, 2},
         {2, 3, 6},
         {1, 0, 0},
         {0, 0, 1},
         {0, 0, 2},
         {5, 5, 7},
         0},
        {"move along no direction",
         [](ZEMRGePrint& m) {
             ZEMRGeVector3d none(0, 0, 0);
             m.Move(none, 4);
         },
         {5, 0, 0},
         {2, 3, 4},
         {1, 0, 0},
         {0, 0, 1},
         {0, 0, 0},
         {5, 5, 5},
         0},
        {"rotate turns the normals",
         [](ZEMRGePrint& m) { m.RotateBy(90, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(0, 0, 0)); },
         {0, 5, 0},
         {-3, 2, 4},
         {0, 1, 0},
         {0, 0, 1},
         {-5, 0, 0},
         {0, 5, 5},
         1e-14},
        // Centre (2.5, 2.5, 2.5).
        {"scale is uniform about the bounds' centre",
         [](ZEMRGePrint& m) { m.Scale(2); },
         {7.5, -2.5, -2.5},
         {1.5, 3.5, 5.5},
         {1, 0, 0},
         {0, 0, 1},
         {-2.5, -2.5, -2.5},
         {7.5, 7.5, 7.5},
         1e-15},
        {"transform does not renormalise",
         [](ZEMRGePrint& m) {
             ZEMRGeMatrix3d stretch;
             // Stretching z by 2 turns the normal (0, 0, 1) into (0, 0, 2). Code that needs unit
             // normals after such a transform has to normalise them itself.
             stretch.ScalingOnAxis(2, ScaleZ, ZEMRGePoint3d(0, 0, 0));
             m.TransformBy(stretch);
         },
         {5, 0, 0},
         {2, 3, 8},
         {1, 0, 0},
         {0, 0, 2},
         {0, 0, 0},
         {5, 5, 10},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh mesh for each case keeps one transformation from feeding into the next.
        ZEMRGePrint mesh = MeshOf(TwoFacets());

        c.apply(mesh);

        ExpectNear(mesh.GetGePrint()[0].vertex[1], c.vertex01, c.tolerance);
        ExpectNear(mesh.GetGePrint()[1].vertex[2], c.vertex12, c.tolerance);
        ExpectNear(mesh.GetGePrint()[0].normal, c.normal0, c.tolerance);
        ExpectNear(mesh.GetGePrint()[1].normal, c.normal1, c.tolerance);
        ExpectBounds(mesh, c.lower, c.upper, c.tolerance);
    }
}

// On many facets each transformation equals transforming every vertex as a point and every
// normal as a direction, bit for bit, and the bounds follow.
TEST(Print, TransformationsMatchTransformingEachPointAndNormal) {
    // Combines a turn about a tilted axis, a stretch along z and a shift, so that points and
    // normals must come out differently and the normals need not keep their length.
    ZEMRGeMatrix3d general;
    general.Rotation(33, ZEMRGeVector3d(1, 2, 3), ZEMRGePoint3d(4, -5, 6));
    ZEMRGeMatrix3d stretch;
    stretch.ScalingOnAxis(2, ScaleZ, ZEMRGePoint3d(0, 0, 0));
    general *= stretch;
    general.Move(ZEMRGePoint3d(7, 8, 9));
    // Built from the same angle, axis and centre as the RotateBy case below; the three must stay
    // in step or the exact comparison fails.
    ZEMRGeMatrix3d turn;
    turn.Rotation(-71, ZEMRGeVector3d(0, 1, 1), ZEMRGePoint3d(2, 0, -3));
    ZEMRGeVector3d direction(1, -2, 0.5);
    struct Case {
        const char* name;
        std::function<void(ZEMRGePrint&)> apply;
        // These take their argument by value because Move and TransformBy modify the object they
        // are called on, while the source facets must stay unchanged for the next case.
        std::function<ZEMRGePoint3d(ZEMRGePoint3d)> point;
        std::function<ZEMRGeVector3d(ZEMRGeVector3d)> normal;
    } const cases[] = {
        {"move", [&](ZEMRGePrint& m) { m.Move(direction, 3.25); },
         [&](ZEMRGePoint3d p) { return p.Move(direction, 3.25); },
         [](ZEMRGeVector3d n) { return n; }},
        {"rotate",
         [&](ZEMRGePrint& m) { m.RotateBy(-71, ZEMRGeVector3d(0, 1, 1), ZEMRGePoint3d(2, 0, -3)); },
         [&](ZEMRGePoint3d p) { return p.TransformBy(turn); },
         [&](ZEMRGeVector3d n) { return n.TransformBy(turn); }},
        {"transform", [&](ZEMRGePrint& m) { m.TransformBy(general); },
         [&](ZEMRGePoint3d p) { return p.TransformBy(general); },
         [&](ZEMRGeVector3d n) { return n.TransformBy(general); }},
    };
    const std::vector<Triangle> facets = testmesh::RandomFacets(300, 23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZEMRGePrint mesh = MeshOf(facets);

        c.apply(mesh);

        for (std::size_t i = 0; i < facets.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                // A tolerance of 0 means that a faster bulk routine has to perform the same
                // floating-point operations as the single-point one; even a reordered sum could
                // fail here.
                ExpectNear(mesh.GetGePrint()[i].vertex[k], c.point(facets[i].vertex[k]), 0);
            }
            ExpectNear(mesh.GetGePrint()[i].normal, c.normal(facets[i].normal), 0);
        }
        ExpectTrueBounds(mesh);
    }
}

TEST(Print, ScaleIsAboutTheCentreOfTheVerticesAsTheyAreNow) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    for (Triangle& t : mesh.GetGePrint()) {
        for (ZEMRGePoint3d& v : t.vertex) {
            // The vertices now span x 10 to 15 while the cached bounds still say 0 to 5. Scaling
            // about the stale centre 2.5 would give 6.25 to 8.75.
            v.x += 10; // cached bounds now stale
        }
    }
    mesh.Scale(0.5);
    // Vertices span x 10..15 around 12.5, so the halved mesh spans 11.25..13.75.
    ExpectBounds(mesh, {11.25, 1.25, 1.25}, {13.75, 3.75, 3.75});
}

// A mesh without facets keeps the bounds it had through every transformation.
TEST(Print, EmptyMeshKeepsItsBoundsThroughEveryTransformation) {
    const std::function<void(ZEMRGePrint&)> transformations[] = {
        [](ZEMRGePrint& m) {
            ZEMRGeVector3d direction(1, 0, 0);
            m.Move(direction, 4);
        },
        [](ZEMRGePrint& m) { m.RotateBy(30, ZEMRGeVector3d(0, 0, 1), ZEMRGePoint3d(1, 1, 1)); },
        [](ZEMRGePrint& m) {
            ZEMRGeMatrix3d shift;
            shift.Move(ZEMRGePoint3d(9, 9, 9));
            m.TransformBy(shift);
        },
        [](ZEMRGePrint& m) { m.Scale(3); },
    };
    for (std::size_t i = 0; i < std::size(transformations); ++i) {
        SCOPED_TRACE(i);
        ZEMRGePrint mesh = MeshOf(TwoFacets());
        // Clearing the vector directly empties the mesh without touching the cached bounds, which
        // stay (0, 0, 0) to (5, 5, 5). Transforming those bounds along with the mesh would be
        // wrong: the move by 4, for example, would shift x to 4 to 9.
        mesh.GetGePrint().clear();

        transformations[i](mesh);

        EXPECT_TRUE(mesh.GetGePrint().empty());
        ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
    }
}

TEST(Print, MergeAppendsTheOtherMeshAndReturnsZero) {
    ZEMRGePrint a = MeshOf(TwoFacets());
    std::vector<Triangle> three = testmesh::RandomFacets(3, 25, 20.0);
    ZEMRGePrint b = MeshOf(three);
    EXPECT_EQ(a.Merge(&b), 0);
    ASSERT_EQ(a.GetGePrint().size(), 5u);
    EXPECT_EQ(a.GetGePrint()[0].vertex[1].x, 5); // its own facets first
    // Index 4 is the other mesh's third facet, after the two that were already there, so order is
    // kept on both sides.
    EXPECT_EQ(a.GetGePrint()[4].vertex[2].y, three[2].vertex[2].y);
    ExpectTrueBounds(a);
    // The merged mesh is only read and keeps its facets.
    EXPECT_EQ(b.GetGePrint().size(), 3u);
}

TEST(Print, MergeWithItselfChangesNothing) {
    ZEMRGePrint mesh = MeshOf(TwoFacets());
    // This edit reveals whether bounds are recomputed: if merging with itself refreshed them, the
    // lowest x would become -1 instead of staying 0. The unchanged size shows that the facets are
    // not doubled either.
    mesh.GetGePrint()[0].vertex[0].Set(-1, 0, 0); // bounds not refreshed yet
    EXPECT_EQ(mesh.Merge(&mesh), 0);
    EXPECT_EQ(mesh.GetGePrint().size(), 2u);
    ExpectBounds(mesh, {0, 0, 0}, {5, 5, 5});
}

} // namespace
