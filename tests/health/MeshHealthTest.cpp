#include <health/MeshHealth.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

Triangle Facet(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b, const ZEMRGePoint3d& c) {
    Triangle t;
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    t.normal = ZEMRGeVector3d(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
    return t;
}

// A cube of the given side from the corner (x, y, z): 12 facets wound counter-clockwise seen
// from outside, normals along the winding.
std::vector<Triangle> Cube(double side = 10, double x = 0, double y = 0, double z = 0) {
    auto p = [&](int i, int j, int k) {
        return ZEMRGePoint3d(x + i * side, y + j * side, z + k * side);
    };
    return {
        Facet(p(0, 0, 0), p(0, 1, 0), p(1, 1, 0)),
        Facet(p(0, 0, 0), p(1, 1, 0), p(1, 0, 0)), // bottom
        Facet(p(0, 0, 1), p(1, 0, 1), p(1, 1, 1)),
        Facet(p(0, 0, 1), p(1, 1, 1), p(0, 1, 1)), // top
        Facet(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1)),
        Facet(p(0, 0, 0), p(1, 0, 1), p(0, 0, 1)), // front
        Facet(p(0, 1, 0), p(0, 1, 1), p(1, 1, 1)),
        Facet(p(0, 1, 0), p(1, 1, 1), p(1, 1, 0)), // back
        Facet(p(0, 0, 0), p(0, 0, 1), p(0, 1, 1)),
        Facet(p(0, 0, 0), p(0, 1, 1), p(0, 1, 0)), // left
        Facet(p(1, 0, 0), p(1, 1, 0), p(1, 1, 1)),
        Facet(p(1, 0, 0), p(1, 1, 1), p(1, 0, 1)), // right
    };
}

std::vector<Triangle> Join(std::vector<Triangle> a, const std::vector<Triangle>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Triangle> Flipped(std::vector<Triangle> facets, std::size_t which) {
    std::swap(facets[which].vertex[1], facets[which].vertex[2]); // stored normal kept
    return facets;
}

struct Expected {
    std::size_t shells;
    std::optional<double> volume; // unset where the mesh encloses nothing definite
    std::size_t open;
    std::size_t nonmanifold;
    std::size_t degenerate;
    std::size_t inconsistent;
    std::size_t normals;
    bool watertight;
    std::size_t insideOut; // closed shells facing the wrong way
};

struct HealthCase {
    const char* name;
    std::function<std::vector<Triangle>()> mesh;
    Expected expected;
};

// The bottom facet (0,0,0) (0,10,0) (10,10,0) split at (5,5,0), the middle of its long edge,
// with a zero-area facet along that edge so that the neighbour's edge is still matched.
std::vector<Triangle> CubeWithSliver() {
    std::vector<Triangle> facets = Cube();
    const ZEMRGePoint3d a(0, 0, 0), b(0, 10, 0), c(10, 10, 0), middle(5, 5, 0);
    facets[0] = Facet(a, b, middle);
    facets.push_back(Facet(middle, b, c));
    facets.push_back(Facet(a, middle, c)); // collinear: zero area
    facets.back().normal = ZEMRGeVector3d(0, 0, -1);
    return facets;
}

std::vector<Triangle> CubeWithRepeatedCorner() {
    std::vector<Triangle> facets = Cube();
    // (0,0,0) twice and (10,0,0): on the cube's bottom front edge.
    Triangle t = Facet(ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(10, 0, 0));
    t.normal = ZEMRGeVector3d(0, 0, -1);
    facets.push_back(t);
    return facets;
}

std::vector<Triangle> InsideOut() {
    std::vector<Triangle> facets = Cube();
    for (std::size_t i = 0; i < facets.size(); ++i) {
        facets = Flipped(facets, i);
    }
    return facets;
}

// The facets turned inside out, normals with them.
std::vector<Triangle> Reversed(std::vector<Triangle> facets) {
    for (Triangle& t : facets) {
        std::swap(t.vertex[1], t.vertex[2]);
        t.normal = ZEMRGeVector3d(-t.normal.x, -t.normal.y, -t.normal.z);
    }
    return facets;
}

std::vector<Triangle> ZeroNormals() {
    std::vector<Triangle> facets = Cube();
    for (Triangle& t : facets) {
        t.normal = ZEMRGeVector3d(0, 0, 0);
    }
    return facets;
}

std::vector<Triangle> NormalsAwayAndAcross() {
    std::vector<Triangle> facets = Cube();
    facets[0].normal = ZEMRGeVector3d(0, 0, 1);      // bottom facet, normal pointing in
    facets[2].normal = ZEMRGeVector3d(1, 0, 0);      // top facet, normal in its plane
    facets[4].normal = ZEMRGeVector3d(0.1, -1, 0.2); // front facet, tilted but outward
    return facets;
}

const HealthCase kCases[] = {
    {"IntactCube", [] { return Cube(); }, {1, 1000, 0, 0, 0, 0, 0, true, 0}},
    {"OneFacetRemoved",
     [] {
         std::vector<Triangle> f = Cube();
         f.erase(f.begin() + 3);
         return f;
     },
     {1, std::nullopt, 3, 0, 0, 0, 0, false, 0}},
    {"OneFacetFlipped",
     [] { return Flipped(Cube(), 5); },
     {1, std::nullopt, 0, 0, 0, 3, 1, false, 0}},
    {"DuplicatedFacet",
     [] {
         std::vector<Triangle> f = Cube();
         f.push_back(f[7]);
         return f;
     },
     {1, std::nullopt, 0, 3, 0, 0, 0, false, 0}},
    {"ZeroAreaSliver", CubeWithSliver, {1, 1000, 0, 0, 1, 0, 0, true, 0}},
    // The flat facet bounds no solid on the cube's edge, so it is a shell of its own.
    {"FacetWithTwoEqualVertices", CubeWithRepeatedCorner, {2, 1000, 1, 1, 1, 0, 0, false, 0}},
    {"InsideOut", InsideOut, {1, -1000, 0, 0, 0, 0, 12, true, 1}},
    {"ZeroNormals", ZeroNormals, {1, 1000, 0, 0, 0, 0, 12, true, 0}},
    {"NormalsAwayOrAcross", NormalsAwayAndAcross, {1, 1000, 0, 0, 0, 0, 2, true, 0}},
    {"TwoCubesApart",
     [] { return Join(Cube(), Cube(10, 20, 0, 0)); },
     {2, 2000, 0, 0, 0, 0, 0, true, 0}},
    {"TwoCubesTouchingAtACorner",
     [] { return Join(Cube(), Cube(10, 10, 10, 10)); },
     {2, 2000, 0, 0, 0, 0, 0, true, 0}},
    {"TwoCubesSharingAnEdge",
     [] { return Join(Cube(), Cube(10, 10, 10, 0)); },
     {2, 2000, 0, 1, 0, 0, 0, false, 0}},
    {"CubeInsideCube",
     [] { return Join(Cube(30, -10, -10, -10), InsideOut()); },
     {2, 27000 - 1000, 0, 0, 0, 0, 12, true, 0}},
    // A void must face into the hollow: one facing out is as wrong as an outer shell facing in.
    {"VoidFacingOutward",
     [] { return Join(Cube(30, -10, -10, -10), Cube()); },
     {2, 27000 + 1000, 0, 0, 0, 0, 0, true, 1}},
    {"InsideOutWithItsVoid",
     [] { return Join(Reversed(Cube(30, -10, -10, -10)), Cube()); },
     {2, -27000 + 1000, 0, 0, 0, 0, 0, true, 2}},
    {"TwoCubesApartBothReversed",
     [] { return Join(InsideOut(), Reversed(Cube(10, 20, 0, 0))); },
     {2, -2000, 0, 0, 0, 0, 12, true, 2}},
    // Solid, hollow, solid: each level faces the other way from the one around it.
    {"IslandInAVoid",
     [] { return Join(Join(Cube(50, -20, -20, -20), Reversed(Cube(30, -10, -10, -10))), Cube()); },
     {3, 125000 - 27000 + 1000, 0, 0, 0, 0, 0, true, 0}},
    // A sheet closed on itself (a facet, and its reverse split at a point a hair's breadth
    // beyond it) encloses next to nothing, and faces no way.
    {"CubeAndAClosedSheet",
     [] {
         const ZEMRGePoint3d a(30, 0, 0), b(40, 0, 0), c(30, 10, 0), m(33, 3, -1e-11);
         return Join(Cube(), {Facet(a, c, b), Facet(a, b, m), Facet(b, c, m), Facet(c, a, m)});
     },
     {2, 1000, 0, 0, 0, 0, 0, true, 0}},
    // Overlapping shells enclose each other not: both face out rightly.
    {"OverlappingCubes",
     [] { return Join(Cube(), Cube(10, 5, 5, 5)); },
     {2, 2000, 0, 0, 0, 0, 0, true, 0}},
};

void PrintTo(const HealthCase& c, std::ostream* out) {
    *out << c.name;
}

class MeshHealthCases : public testing::TestWithParam<HealthCase> {};

TEST_P(MeshHealthCases, ReportsWhatIsWrong) {
    const HealthCase& c = GetParam();
    const std::vector<Triangle> facets = c.mesh();
    const health::MeshHealth h = health::CheckMeshHealth(facets);
    EXPECT_EQ(h.shells, c.expected.shells);
    if (c.expected.volume) {
        EXPECT_NEAR(h.volume, *c.expected.volume, 1e-9);
    }
    EXPECT_EQ(h.openEdges, c.expected.open);
    EXPECT_EQ(h.nonmanifoldEdges, c.expected.nonmanifold);
    EXPECT_EQ(h.degenerateFacets, c.expected.degenerate);
    EXPECT_EQ(h.inconsistentEdges, c.expected.inconsistent);
    EXPECT_EQ(h.normalsDisagreeing, c.expected.normals);
    EXPECT_EQ(h.IsWatertight(), c.expected.watertight);
    EXPECT_EQ(h.insideOutShells, c.expected.insideOut);
    EXPECT_TRUE(h.error.empty());
}

INSTANTIATE_TEST_SUITE_P(BrokenAndSoundMeshes, MeshHealthCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HealthCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MeshHealth, AreaIsTheSumOfTheFacets) {
    EXPECT_NEAR(health::CheckMeshHealth(Cube()).area, 600, 1e-9);
    EXPECT_NEAR(health::CheckMeshHealth(CubeWithSliver()).area, 600, 1e-9);
    EXPECT_NEAR(health::CheckMeshHealth(Join(Cube(), Cube(2, 20, 0, 0))).area, 624, 1e-9);
}

TEST(MeshHealth, EmptyMeshHasNothingToReport) {
    const health::MeshHealth h = health::CheckMeshHealth({});
    EXPECT_EQ(h.shells, 0u);
    EXPECT_EQ(h.volume, 0);
    EXPECT_EQ(h.area, 0);
    EXPECT_TRUE(h.IsWatertight());
}

// With exact matching, corners are compared as the floats a file holds: a coordinate is the same
// when it rounds to the same float, and different when the floats differ by one step.
struct WeldCase {
    const char* name;
    double coordinate; // replaces 0 as the x of one corner of one facet
    bool watertight;
};

void PrintTo(const WeldCase& c, std::ostream* out) {
    *out << c.name;
}

class VertexWeldCases : public testing::TestWithParam<WeldCase> {};

TEST_P(VertexWeldCases, CornersAreEqualAsStoredFloats) {
    std::vector<Triangle> facets = Cube(10, -10, 0, 0); // x from -10 to 0
    ASSERT_EQ(facets[10].vertex[0].x, 0);               // right side, at x = 0
    facets[10].vertex[0].x = GetParam().coordinate;
    const health::MeshHealth h = health::CheckMeshHealth(facets, health::HealthOptions{0.0});
    EXPECT_EQ(h.IsWatertight(), GetParam().watertight);
    // A corner of its own leaves its facet's two edges there and the neighbours' ones open.
    EXPECT_EQ(h.openEdges, GetParam().watertight ? 0u : 4u);
}

const WeldCase kWeldCases[] = {
    {"NegativeZero", -0.0, true},
    {"RoundsToZeroAsFloat", 1e-50, true},
    {"SmallestFloat", static_cast<double>(std::nextafter(0.0f, 1.0f)), false},
};

INSTANTIATE_TEST_SUITE_P(StoredCoordinates, VertexWeldCases, testing::ValuesIn(kWeldCases),
                         [](const testing::TestParamInfo<WeldCase>& info) {
                             return std::string(info.param.name);
                         });

// A torus of ring radius 20 and tube radius 5, ring x tube quads of two facets each.
std::vector<Triangle> Torus(int ring, int tube) {
    auto p = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % ring) / ring,
                     v = 2 * std::numbers::pi * (j % tube) / tube;
        const double r = 20 + 5 * std::cos(v);
        return ZEMRGePoint3d(r * std::cos(u), r * std::sin(u), 5 * std::sin(v));
    };
    std::vector<Triangle> facets;
    for (int i = 0; i < ring; ++i) {
        for (int j = 0; j < tube; ++j) {
            facets.push_back(Facet(p(i, j), p(i + 1, j), p(i + 1, j + 1)));
            facets.push_back(Facet(p(i, j), p(i + 1, j + 1), p(i, j + 1)));
        }
    }
    return facets;
}

TEST(MeshHealth, FacetOrderAndFirstCornerChangeNothing) {
    // Two cubes that share an edge: which facets join there must not follow the file's order.
    const std::vector<Triangle> inOrder =
        Join(Torus(60, 30), Join(Cube(10, 40, 40, 0), Cube(10, 50, 50, 0)));
    std::vector<Triangle> shuffled = inOrder;
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (std::size_t i = 0; i < shuffled.size(); ++i) {
        Triangle& t = shuffled[i];
        std::rotate(t.vertex, t.vertex + i % 3, t.vertex + 3); // same winding, other first corner
    }
    const health::MeshHealth a = health::CheckMeshHealth(inOrder);
    const health::MeshHealth b = health::CheckMeshHealth(shuffled);
    EXPECT_EQ(a.nonmanifoldEdges, 1u);
    EXPECT_EQ(a.openEdges + a.inconsistentEdges, 0u);
    EXPECT_EQ(a.shells, 3u);
    // The polyhedral torus is a little smaller than the smooth one, 2 pi^2 R r^2.
    EXPECT_NEAR(a.volume, 2 * std::numbers::pi * std::numbers::pi * 20 * 25 + 2000,
                0.01 * a.volume);
    EXPECT_EQ(b.shells, a.shells);
    EXPECT_NEAR(b.volume, a.volume, 1e-9 * a.volume);
    EXPECT_NEAR(b.area, a.area, 1e-9 * a.area);
    EXPECT_EQ(b.openEdges, a.openEdges);
    EXPECT_EQ(b.nonmanifoldEdges, a.nonmanifoldEdges);
    EXPECT_EQ(b.inconsistentEdges, a.inconsistentEdges);
    EXPECT_EQ(b.normalsDisagreeing, a.normalsDisagreeing);
}

TEST(MeshHealth, LooseFacetsAreShellsOfTheirOwn) {
    // Far more vertices than a closed mesh of as many facets has.
    std::vector<Triangle> soup;
    for (int i = 0; i < 2000; ++i) {
        const double x = 3.0 * i;
        soup.push_back(
            Facet(ZEMRGePoint3d(x, 0, 0), ZEMRGePoint3d(x + 1, 0, 0), ZEMRGePoint3d(x, 1, 0)));
    }
    const health::MeshHealth h = health::CheckMeshHealth(soup);
    EXPECT_EQ(h.shells, 2000u);
    EXPECT_EQ(h.openEdges, 6000u);
    EXPECT_EQ(h.degenerateFacets, 0u);
    EXPECT_NEAR(h.area, 1000, 1e-9);
}

TEST(MeshHealth, InsideOutIsDescribedForAWarning) {
    health::MeshHealth h;
    h.closedShells = 1;
    EXPECT_EQ(health::DescribeInsideOut(h), "");
    h.insideOutShells = 1;
    h.reversedFacets = 12;
    EXPECT_EQ(health::DescribeInsideOut(h), "12 facets reversed");
    h.closedShells = 3;
    h.insideOutShells = 3;
    h.reversedFacets = 36;
    EXPECT_EQ(health::DescribeInsideOut(h), "3 shells, 36 facets reversed");
    h.insideOutShells = 1;
    h.reversedFacets = 1;
    EXPECT_EQ(health::DescribeInsideOut(h), "1 of 3 shells, 1 facet reversed");
    // The check itself says the same of a cube turned inside out.
    EXPECT_EQ(health::DescribeInsideOut(health::CheckMeshHealth(InsideOut())),
              "12 facets reversed");
}

TEST(MeshHealth, LeaksAreDescribedForAWarning) {
    health::MeshHealth h;
    EXPECT_EQ(health::DescribeLeaks(h), "");
    h.openEdges = 3;
    EXPECT_EQ(health::DescribeLeaks(h), "3 open edges");
    h.nonmanifoldEdges = 1;
    h.inconsistentEdges = 2;
    h.degenerateFacets = 5; // not a leak
    EXPECT_EQ(health::DescribeLeaks(h), "3 open edges, 1 non-manifold edge, 2 inconsistent edges");
}

// A sphere of radius 10 from rings of latitude, closed by its poles. The seam's last meridian
// is at 2 pi, where the sine is about -2.4e-16 rather than 0: as a file stores it, a different
// float from the first meridian's.
std::vector<Triangle> Sphere(int rings) {
    const int meridians = 2 * rings;
    auto p = [&](int i, int j) {
        if (j == 0 || j == rings) {
            return ZEMRGePoint3d(0, 0, j == 0 ? 10 : -10);
        }
        const double theta = std::numbers::pi * j / rings;
        const double phi = 2 * std::numbers::pi * i / meridians;
        return ZEMRGePoint3d(10 * std::sin(theta) * std::cos(phi),
                             10 * std::sin(theta) * std::sin(phi), 10 * std::cos(theta));
    };
    std::vector<Triangle> facets;
    for (int i = 0; i < meridians; ++i) {
        for (int j = 0; j < rings; ++j) {
            if (j > 0) {
                facets.push_back(Facet(p(i, j), p(i, j + 1), p(i + 1, j)));
            }
            if (j + 1 < rings) {
                facets.push_back(Facet(p(i, j + 1), p(i + 1, j + 1), p(i + 1, j)));
            }
        }
    }
    return facets;
}

// A cube whose corner (0,0,0) is stored at a different place in each facet that has it: the
// k-th of them moved by k steps along x.
std::vector<Triangle> CubeWithSpreadCorner(double step) {
    std::vector<Triangle> facets = Cube();
    int k = 0;
    for (Triangle& t : facets) {
        for (ZEMRGePoint3d& p : t.vertex) {
            if (p.x == 0 && p.y == 0 && p.z == 0) {
                p.x = step * k++;
            }
        }
    }
    return facets;
}

// The default weld distance of the 10 mm cube: a millionth of its diagonal.
const double kCubeWeld = 1e-6 * std::sqrt(300.0);

struct NearCornersCase {
    const char* name;
    std::function<std::vector<Triangle>()> mesh;
    std::optional<double> weld; // unset: the default
    bool watertight;
    bool welded; // some vertices joined by the distance
    std::size_t shells;
};

void PrintTo(const NearCornersCase& c, std::ostream* out) {
    *out << c.name;
}

class NearCornersCases : public testing::TestWithParam<NearCornersCase> {};

TEST_P(NearCornersCases, JoinWithinTheWeldDistance) {
    const NearCornersCase& c = GetParam();
    const health::MeshHealth h = health::CheckMeshHealth(c.mesh(), health::HealthOptions{c.weld});
    EXPECT_EQ(h.IsWatertight(), c.watertight) << health::DescribeLeaks(h);
    EXPECT_EQ(h.weldedVertices > 0, c.welded);
    EXPECT_EQ(h.shells, c.shells);
    EXPECT_EQ(h.degenerateFacets, 0u);
}

const NearCornersCase kNearCornersCases[] = {
    {"SphereSeamAtRoundingOfZero", [] { return Sphere(20); }, std::nullopt, true, true, 1},
    {"SphereSeamMatchedExactly", [] { return Sphere(20); }, 0.0, false, false, 1},
    // Five steps of 0.6 weld distances: the chain's ends are three apart, and still one vertex.
    {"ChainOfNearCorners", [] { return CubeWithSpreadCorner(0.6 * kCubeWeld); }, std::nullopt, true,
     true, 1},
    {"CornersFartherApartThanTheWeld", [] { return CubeWithSpreadCorner(3 * kCubeWeld); },
     std::nullopt, false, false, 1},
    {"CornersWithinAGivenWeld", [] { return CubeWithSpreadCorner(0.001); }, 0.002, true, true, 1},
    // A distance wider than the cube would join all its corners: no facet may lose its area.
    {"WeldWiderThanTheFacets", [] { return Cube(); }, 15.0, true, false, 1},
    {"CubesFartherApartThanTheWeld",
     [] { return Join(Cube(), Cube(10, 10 + 3 * kCubeWeld, 0, 0)); }, std::nullopt, true, false, 2},
};

INSTANTIATE_TEST_SUITE_P(WeldDistance, NearCornersCases, testing::ValuesIn(kNearCornersCases),
                         [](const testing::TestParamInfo<NearCornersCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MeshHealth, WeldDistanceIsAMillionthOfTheDiagonalUnlessGiven) {
    const std::vector<Triangle> cube = Cube(10, 100, 200, 300);
    EXPECT_DOUBLE_EQ(health::WeldDistance(cube, {}), kCubeWeld);
    EXPECT_DOUBLE_EQ(health::CheckMeshHealth(cube).weldDistance, kCubeWeld);
    EXPECT_EQ(health::WeldDistance(cube, health::HealthOptions{0.25}), 0.25);
    EXPECT_EQ(health::WeldDistance(cube, health::HealthOptions{0.0}), 0);
    EXPECT_EQ(health::WeldDistance(cube, health::HealthOptions{-1.0}), 0);
    EXPECT_EQ(health::WeldDistance(cube, health::HealthOptions{std::nan("")}), 0);
    EXPECT_EQ(health::WeldDistance({}, {}), 0);
}

TEST(MeshHealth, WeldedReportFollowsNotTheOrderOfTheFacets) {
    // Every corner a little off its vertex, some pairs nearer than the weld, some only through
    // a third corner: the joined vertices must not depend on which corner comes first.
    std::vector<Triangle> inOrder = Join(Sphere(24), Cube(10, 30, 0, 0));
    const double weld = health::WeldDistance(inOrder, {});
    std::mt19937 random(3);
    std::uniform_real_distribution<double> offset(-0.35 * weld, 0.35 * weld);
    for (Triangle& t : inOrder) {
        for (ZEMRGePoint3d& p : t.vertex) {
            p = ZEMRGePoint3d(p.x + offset(random), p.y + offset(random), p.z + offset(random));
        }
    }
    std::vector<Triangle> shuffled = inOrder;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    for (std::size_t i = 0; i < shuffled.size(); ++i) {
        std::rotate(shuffled[i].vertex, shuffled[i].vertex + i % 3, shuffled[i].vertex + 3);
    }
    const health::HealthOptions options{weld};
    const health::MeshHealth a = health::CheckMeshHealth(inOrder, options);
    const health::MeshHealth b = health::CheckMeshHealth(shuffled, options);
    EXPECT_GT(a.weldedVertices, 0u);
    EXPECT_EQ(b.weldedVertices, a.weldedVertices);
    EXPECT_EQ(b.openEdges, a.openEdges);
    EXPECT_EQ(b.nonmanifoldEdges, a.nonmanifoldEdges);
    EXPECT_EQ(b.inconsistentEdges, a.inconsistentEdges);
    EXPECT_EQ(b.shells, a.shells);
}

TEST(MeshHealth, CornersStoredAlikeStayOneVertexBesideAFacetTooThinToWeld) {
    // A sliver on the cube's edge up from the origin, two of its corners far nearer than the
    // weld: those two stay apart, and every corner of the cube stored at the origin stays one
    // vertex.
    std::vector<Triangle> facets = Cube();
    facets.push_back(
        Facet(ZEMRGePoint3d(0, 0, 0), ZEMRGePoint3d(1e-10, 0, 0), ZEMRGePoint3d(0, 0, 10)));
    const health::MeshHealth h = health::CheckMeshHealth(facets);
    EXPECT_EQ(h.openEdges, 2u) << health::DescribeLeaks(h);
    EXPECT_EQ(h.nonmanifoldEdges, 1u);
    EXPECT_EQ(h.weldedVertices, 0u);
    EXPECT_EQ(h.degenerateFacets, 0u);
}

} // namespace
