#include "MeshAssembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using formats::Affine;
using formats::IndexedMesh;

// One triangle in the plane z = 0, wound counter-clockwise seen from above.
IndexedMesh OneTriangle(float x = 1, float y = 2) {
    IndexedMesh mesh;
    mesh.vertices = {0, 0, 0, x, 0, 0, 0, y, 0};
    mesh.triangles = {0, 1, 2};
    return mesh;
}

Affine Rows(std::initializer_list<double> values) {
    Affine a;
    int i = 0;
    for (const double v : values) {
        a.m[i / 3][i % 3] = v;
        ++i;
    }
    return a;
}

TEST(Affine, ThenAppliesThisFirstAndTheNextAfter) {
    const Affine scale = Affine::Scaling(2);
    const Affine move = Affine::Translation(1, 0, 0);
    // Scaling then moving takes x = 1 to 3; moving then scaling takes it to 4.
    std::vector<Triangle> out;
    std::size_t bad = 0;
    IndexedMesh point = OneTriangle();
    ASSERT_TRUE(formats::AppendTransformed(point, scale.Then(move), 1e6, out, bad));
    EXPECT_EQ(out[0].vertex[1].x, 3.0);
    out.clear();
    ASSERT_TRUE(formats::AppendTransformed(point, move.Then(scale), 1e6, out, bad));
    EXPECT_EQ(out[0].vertex[1].x, 4.0);
}

TEST(Affine, MovingThereAndBackByHalfAWidthGivesTheIdentityExactly) {
    const double half = 235.3 / 2;
    const Affine round = Affine::Translation(half, 0.1, 0)
                             .Then(Affine::Scaling(1))
                             .Then(Affine::Translation(-half, -0.1, 0));
    EXPECT_TRUE(round.IsIdentity());
}

TEST(Affine, DeterminantOfTheLinearPart) {
    EXPECT_DOUBLE_EQ(Affine::Scaling(2).Determinant(), 8.0);
    EXPECT_DOUBLE_EQ(Rows({-1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 5, 5}).Determinant(), -1.0);
    EXPECT_EQ(Rows({1, 2, 3, 2, 4, 6, 0, 0, 1, 0, 0, 0}).Determinant(), 0.0);
    EXPECT_FALSE(Rows({1, 0, 0, 0, std::nan(""), 0, 0, 0, 1, 0, 0, 0}).IsFinite());
}

TEST(AppendTransformed, TheIdentityCopiesEveryCoordinateBitForBit) {
    IndexedMesh mesh = OneTriangle(0.1F, 1e-7F);
    mesh.vertices[2] = -0.0F;
    std::vector<Triangle> out;
    std::size_t bad = 0;
    ASSERT_TRUE(formats::AppendTransformed(mesh, Affine(), 1e6, out, bad));
    EXPECT_EQ(out[0].vertex[1].x, static_cast<double>(0.1F));
    EXPECT_EQ(out[0].vertex[2].y, static_cast<double>(1e-7F));
    EXPECT_TRUE(std::signbit(out[0].vertex[0].z));
}

TEST(AppendTransformed, NormalsFollowTheWindingAndAMirrorKeepsThemOutward) {
    std::vector<Triangle> out;
    std::size_t bad = 0;
    ASSERT_TRUE(formats::AppendTransformed(OneTriangle(), Affine(), 1e6, out, bad));
    EXPECT_DOUBLE_EQ(out[0].normal.z, 1.0);
    // Mirrored in z, the top of a solid becomes its bottom and faces down: the winding is
    // turned back (the second and third corners change places).
    const Affine mirror = Rows({1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0});
    ASSERT_TRUE(formats::AppendTransformed(OneTriangle(), mirror, 1e6, out, bad));
    EXPECT_DOUBLE_EQ(out[1].normal.z, -1.0);
    EXPECT_EQ(out[1].vertex[1].y, 2.0);
    // Mirrored in x, a facet facing up still faces up: without the turn it would face down.
    const Affine flipX = Rows({-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    ASSERT_TRUE(formats::AppendTransformed(OneTriangle(), flipX, 1e6, out, bad));
    EXPECT_DOUBLE_EQ(out[2].normal.z, 1.0);
}

TEST(AppendTransformed, AFacetOfNoAreaHasAZeroNormal) {
    IndexedMesh mesh = OneTriangle();
    mesh.triangles = {0, 1, 1};
    std::vector<Triangle> out;
    std::size_t bad = 0;
    ASSERT_TRUE(formats::AppendTransformed(mesh, Affine(), 1e6, out, bad));
    EXPECT_EQ(out[0].normal.x, 0.0);
    EXPECT_EQ(out[0].normal.y, 0.0);
    EXPECT_EQ(out[0].normal.z, 0.0);
}

TEST(AppendTransformed, RefusesAVertexBeyondTheLimitOrNotFinite) {
    std::vector<Triangle> out;
    std::size_t bad = 0;
    EXPECT_FALSE(formats::AppendTransformed(OneTriangle(), Affine::Scaling(1e6), 1e6, out, bad));
    EXPECT_EQ(bad, 2U); // (0, 2e6, 0) is the first beyond; (1e6, 0, 0) is at the limit
    IndexedMesh mesh = OneTriangle();
    mesh.vertices[4] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(formats::AppendTransformed(mesh, Affine(), 1e6, out, bad));
    EXPECT_EQ(bad, 1U);
}

TEST(AppendTransformed, PassesOverAVertexNoTriangleUses) {
    IndexedMesh mesh = OneTriangle();
    mesh.vertices.insert(mesh.vertices.end(), {std::numeric_limits<float>::quiet_NaN(), 0, 0});
    std::vector<Triangle> out;
    std::size_t bad = 0;
    ASSERT_TRUE(formats::AppendTransformed(mesh, Affine(), 1e6, out, bad));
    ASSERT_EQ(out.size(), 1U);
    EXPECT_EQ(out[0].vertex[2].y, 2.0);
}

} // namespace
