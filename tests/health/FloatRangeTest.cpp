// Corners beyond the range of an STL file's floats are compared as the file would store
// them, as infinities: never through a conversion the language leaves undefined.
#include <health/MeshHealth.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

Triangle Facet(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b, const ZEMRGePoint3d& c) {
    Triangle t;
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    return t;
}

TEST(FloatRange, CornersBeyondTheFloatRangeCountAsTheInfinityAFileWouldHold) {
    // 1e300 and 2e300 are both +infinity as floats: the two facets share the edge from the
    // origin to that corner, and leave four edges open.
    const std::vector<Triangle> facets = {
        Facet({0, 0, 0}, {1e300, 0, 0}, {0, 1, 0}),
        Facet({2e300, 0, 0}, {0, 0, 0}, {0, -1, 0}),
    };

    const health::MeshHealth health = health::CheckMeshHealth(facets);

    EXPECT_EQ(health.shells, 1u);
    EXPECT_EQ(health.openEdges, 4u);
    EXPECT_EQ(health.inconsistentEdges, 0u);
}

} // namespace
