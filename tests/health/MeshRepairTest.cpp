#include "RepairCases.h"

#include <health/MeshRepair.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using repaircases::Cube;
using repaircases::DefectCase;
using repaircases::Reversed;

const std::vector<DefectCase>& Cases() {
    static const std::vector<DefectCase> cases = repaircases::DefectCases(ZEMR_EXAMPLES_DIR);
    return cases;
}

class RepairCases : public testing::TestWithParam<std::size_t> {};

// Every defect of every clean model: watertight, oriented, outward, without degenerate facets
// and of the clean volume again.
TEST_P(RepairCases, BrokenModelComesBackWhole) {
    const DefectCase& c = Cases()[GetParam()];
    std::vector<Triangle> facets = c.broken;
    const health::RepairReport report = health::RepairMesh(facets);
    std::string why;
    EXPECT_TRUE(repaircases::IsRepaired(facets, c.cleanVolume, why))
        << why << "; did: " << health::SummarizeRepair(report);
    EXPECT_TRUE(report.Complete()) << health::DescribeUnrepaired(report);
    EXPECT_EQ(health::DescribeUnrepaired(report), "");
    EXPECT_EQ(report.facetsAfter, facets.size());
    EXPECT_NEAR(report.volumeAfter, c.cleanVolume, 0.02 * c.cleanVolume);
}

INSTANTIATE_TEST_SUITE_P(FromCleanModels, RepairCases,
                         testing::Range(std::size_t{0}, Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return Cases()[info.param].name;
                         });

TEST(RepairCases, CoverEveryDefectOfEveryModel) {
    // The table must not shrink unnoticed: 5 models, 11 defects, patches only where they fit.
    EXPECT_EQ(Cases().size(), 48u);
}

Triangle Facet(const ZEMRGePoint3d& a, const ZEMRGePoint3d& b, const ZEMRGePoint3d& c) {
    Triangle t;
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    t.normal = ZEMRGeVector3d(0, 0, 1);
    return t;
}

std::vector<Triangle> UnitCube() {
    return Cube(ZEMRGePoint3d(5, 5, 5), 5);
}

std::vector<Triangle> Join(std::vector<Triangle> a, const std::vector<Triangle>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What one repair must report, figure by figure; unset figures are not looked at.
struct Figures {
    std::size_t welded = 0;
    std::size_t degenerate = 0;
    std::size_t duplicate = 0;
    std::size_t reversed = 0;
    std::size_t holes = 0;
    std::size_t added = 0;
    std::size_t split = 0;
    std::size_t shells = 1;
    double volume = 1000;
};

struct ReportCase {
    const char* name;
    std::function<std::vector<Triangle>()> mesh;
    Figures expected;
    const char* summary;
};

void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.name;
}

// The bottom facet (0,0,0) (0,10,0) (10,10,0) of the cube split at the middle of its long edge,
// the gap along that edge closed by a facet without area: a T-junction.
std::vector<Triangle> CubeWithSliver() {
    std::vector<Triangle> facets = UnitCube();
    const ZEMRGePoint3d a = facets[0].vertex[0], b = facets[0].vertex[1], c = facets[0].vertex[2];
    const ZEMRGePoint3d middle((a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2);
    facets[0] = Facet(a, b, middle);
    facets.push_back(Facet(middle, b, c));
    facets.push_back(Facet(a, middle, c));
    return facets;
}

const ReportCase kReportCases[] = {
    {"OneFacetRemoved",
     [] {
         std::vector<Triangle> f = UnitCube();
         f.erase(f.begin() + 4);
         return f;
     },
     {.holes = 1, .added = 1},
     "filled 1 hole with 1 facet"},
    {"InsideOut",
     [] {
         std::vector<Triangle> f = UnitCube();
         std::transform(f.begin(), f.end(), f.begin(), Reversed);
         return f;
     },
     {.reversed = 12},
     "reversed 12 facets, fixed 12 normals"},
    {"OneFacetFlipped",
     [] {
         std::vector<Triangle> f = UnitCube();
         f[7] = Reversed(f[7]);
         return f;
     },
     {.reversed = 1},
     "reversed 1 facet, fixed 1 normal"},
    {"DuplicateAndTwoDegenerateFacets",
     [] {
         std::vector<Triangle> f = UnitCube();
         f.push_back(f[3]);
         f.push_back(Facet(f[0].vertex[0], f[0].vertex[0], f[0].vertex[1]));
         const ZEMRGePoint3d &a = f[5].vertex[0], &b = f[5].vertex[1];
         f.push_back(Facet(a, ZEMRGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2), b));
         return f;
     },
     {.degenerate = 2, .duplicate = 1},
     "removed 3 facets (2 degenerate, 1 duplicate)"},
    // Each of the 36 corners a little off its vertex, up to three weld distances: 28 join the
    // 8 vertices.
    {"CornersMovedApart",
     [] {
         std::vector<Triangle> f = UnitCube();
         for (std::size_t i = 0; i < f.size(); ++i) {
             for (std::size_t k = 0; k < 3; ++k) {
                 f[i].vertex[k].x += 1.5e-6 * static_cast<double>(1 + 3 * i + k);
             }
         }
         return f;
     },
     {.welded = 28},
     "welded 28 vertices"},
    {"VoidFacingOut",
     [] { return Join(UnitCube(), Cube(ZEMRGePoint3d(5, 5, 5), 2)); },
     {.reversed = 12, .shells = 2, .volume = 1000 - 64},
     "reversed 12 facets, fixed 12 normals"},
    {"VoidFacingIn",
     [] {
         std::vector<Triangle> hollow = Cube(ZEMRGePoint3d(5, 5, 5), 2);
         std::transform(hollow.begin(), hollow.end(), hollow.begin(), Reversed);
         return Join(UnitCube(), hollow);
     },
     {.shells = 2, .volume = 1000 - 64},
     "nothing to repair"},
    {"ZeroAreaFacetAlongAnEdge",
     CubeWithSliver,
     {.degenerate = 1, .holes = 1, .added = 1, .split = 1},
     "removed 1 facet (1 degenerate), filled 1 hole with 1 facet, fixed 2 normals"},
};

class RepairReports : public testing::TestWithParam<ReportCase> {};

TEST_P(RepairReports, SayWhatWasDone) {
    const ReportCase& c = GetParam();
    std::vector<Triangle> facets = c.mesh();
    const std::size_t before = facets.size();
    const health::RepairReport r = health::RepairMesh(facets);
    EXPECT_TRUE(r.Complete()) << health::DescribeUnrepaired(r);
    EXPECT_EQ(r.verticesWelded, c.expected.welded);
    EXPECT_EQ(r.degenerateFacetsRemoved, c.expected.degenerate);
    EXPECT_EQ(r.duplicateFacetsRemoved, c.expected.duplicate);
    EXPECT_EQ(r.facetsReversed, c.expected.reversed);
    EXPECT_EQ(r.holesFilled, c.expected.holes);
    EXPECT_EQ(r.facetsAdded, c.expected.added);
    EXPECT_EQ(r.facetsSplit, c.expected.split);
    EXPECT_EQ(r.shellsAfter, c.expected.shells);
    EXPECT_EQ(r.facetsBefore, before);
    EXPECT_EQ(r.facetsAfter,
              before - c.expected.degenerate - c.expected.duplicate + c.expected.added);
    EXPECT_NEAR(r.volumeAfter, c.expected.volume, 1e-3);
    EXPECT_EQ(health::SummarizeRepair(r), c.summary);
    EXPECT_EQ(r.Changed(), std::string(c.summary) != "nothing to repair");
}

INSTANTIATE_TEST_SUITE_P(SmallFixtures, RepairReports, testing::ValuesIn(kReportCases),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(RepairMesh, SoundModelKeepsEveryFacetAsItWas) {
    const std::vector<Triangle> sound = Join(UnitCube(), Cube(ZEMRGePoint3d(30, 5, 5), 5));
    std::vector<Triangle> facets = sound;
    const health::RepairReport r = health::RepairMesh(facets);
    EXPECT_FALSE(r.Changed());
    EXPECT_TRUE(r.Complete());
    EXPECT_EQ(health::SummarizeRepair(r), "nothing to repair");
    ASSERT_EQ(facets.size(), sound.size());
    EXPECT_EQ(std::memcmp(facets.data(), sound.data(), sound.size() * sizeof(Triangle)), 0);
}

TEST(RepairMesh, NormalsFollowTheWinding) {
    std::vector<Triangle> facets = UnitCube();
    facets[2].normal = ZEMRGeVector3d(0, 0, 0);
    facets[5].normal = ZEMRGeVector3d(0, 0, 1); // a side facet's normal pointing up
    const health::RepairReport r = health::RepairMesh(facets);
    EXPECT_EQ(r.normalsFixed, 2u);
    EXPECT_EQ(r.after.normalsDisagreeing, 0u);
    EXPECT_EQ(health::SummarizeRepair(r), "fixed 2 normals");
    const ZEMRGeVector3d& n = facets[5].normal;
    EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1, 1e-12);
}

TEST(RepairMesh, NestedShellsAlternateWhateverWayTheyFaced) {
    // A solid, a void in it and an island in the void, each facing the wrong way.
    std::vector<Triangle> outer = Cube(ZEMRGePoint3d(0, 0, 0), 10);
    std::transform(outer.begin(), outer.end(), outer.begin(), Reversed);
    const std::vector<Triangle> hollow = Cube(ZEMRGePoint3d(0, 0, 0), 6);
    std::vector<Triangle> island = Cube(ZEMRGePoint3d(0, 0, 0), 2);
    std::transform(island.begin(), island.end(), island.begin(), Reversed);
    std::vector<Triangle> facets = Join(Join(outer, hollow), island);
    const health::RepairReport r = health::RepairMesh(facets);
    EXPECT_EQ(r.facetsReversed, 36u);
    EXPECT_NEAR(r.volumeAfter, 8000 - 1728 + 64, 1e-6);
    EXPECT_EQ(r.after.insideOutShells, 0u);
    EXPECT_TRUE(r.Complete());
}

TEST(RepairMesh, SmallLooseShellsGoOnlyWhenAsked) {
    // A cube and a loose facet far away.
    const std::vector<Triangle> model =
        Join(UnitCube(),
             {Facet(ZEMRGePoint3d(50, 0, 0), ZEMRGePoint3d(51, 0, 0), ZEMRGePoint3d(50, 1, 0))});
    std::vector<Triangle> kept = model;
    const health::RepairReport byDefault = health::RepairMesh(kept);
    EXPECT_EQ(byDefault.smallShellsRemoved, 0u);
    EXPECT_EQ(byDefault.shellsAfter, 2u);
    // Closed on itself, the facet is a sheet without volume: said, not called mended.
    EXPECT_EQ(byDefault.flatShells, 1u);
    EXPECT_FALSE(byDefault.Complete());
    EXPECT_EQ(health::DescribeUnrepaired(byDefault), "1 shell without volume");

    std::vector<Triangle> cleaned = model;
    health::RepairOptions options;
    options.smallShellFacets = 2;
    const health::RepairReport asked = health::RepairMesh(cleaned, options);
    EXPECT_EQ(asked.smallShellsRemoved, 1u);
    EXPECT_EQ(asked.smallShellFacetsRemoved, 1u);
    EXPECT_EQ(asked.shellsAfter, 1u);
    EXPECT_EQ(cleaned.size(), 12u);
    EXPECT_EQ(health::SummarizeRepair(asked), "removed 1 facet (1 in 1 small shell)");
    EXPECT_TRUE(asked.Complete());

    // The largest shell stays, however small.
    std::vector<Triangle> alone = UnitCube();
    options.smallShellFacets = 100;
    EXPECT_EQ(health::RepairMesh(alone, options).smallShellsRemoved, 0u);
    EXPECT_EQ(alone.size(), 12u);
}

TEST(RepairMesh, LoopThatCannotBeClosedIsReported) {
    // A fin on one of the cube's edges: three facets on that edge, the fin pairing with neither
    // face, and its other two edges open.
    std::vector<Triangle> facets = UnitCube();
    const ZEMRGePoint3d a(0, 0, 0), b(10, 0, 0);
    facets.push_back(Facet(b, a, ZEMRGePoint3d(5, -8, -8)));
    const health::RepairReport r = health::RepairMesh(facets);
    EXPECT_FALSE(r.Complete());
    EXPECT_GT(r.holesLeftOpen, 0u);
    EXPECT_GT(r.unpairedFacetEdges, 0u);
    const std::string left = health::DescribeUnrepaired(r);
    EXPECT_NE(left.find("left open"), std::string::npos) << left;
    EXPECT_NE(left.find("non-manifold"), std::string::npos) << left;
}

TEST(RepairMesh, ExactMatchingWeldsNothing) {
    std::vector<Triangle> facets = UnitCube();
    facets[0].vertex[0].x += 1e-5;
    health::RepairOptions exact;
    exact.weldDistance = 0.0;
    std::vector<Triangle> copy = facets;
    const health::RepairReport r = health::RepairMesh(copy, exact);
    EXPECT_EQ(r.verticesWelded, 0u);
    EXPECT_EQ(r.widestWeld, 0);
    const health::RepairReport welded = health::RepairMesh(facets);
    EXPECT_EQ(welded.verticesWelded, 1u);
    EXPECT_EQ(welded.widestWeld, 0); // within the weld distance: no widening
    EXPECT_TRUE(welded.Complete());
}

TEST(RepairMesh, WidenedWeldJoinsCornersMovedFartherThanTheWeld) {
    // A corner moved by ten weld distances: the widening reaches it, step by step.
    std::vector<Triangle> facets = UnitCube();
    const double weld = health::WeldDistance(facets, {});
    facets[0].vertex[0].x += 10 * weld;
    const health::RepairReport r = health::RepairMesh(facets);
    EXPECT_EQ(r.verticesWelded, 1u);
    EXPECT_GE(r.widestWeld, 10 * weld);
    EXPECT_LT(r.widestWeld, 10 * weld * 4 + weld);
    EXPECT_EQ(r.holesFilled, 0u);
    EXPECT_TRUE(r.Complete());
}

// A sphere of radius 10 without its cap beyond x = 6 (a tenth of its volume).
std::vector<Triangle> SphereWithoutCap() {
    constexpr int kRings = 40;
    auto p = [](int i, int j) {
        if (j == 0 || j == kRings) {
            return ZEMRGePoint3d(0, 0, j == 0 ? 10 : -10);
        }
        const double theta = std::numbers::pi * j / kRings;
        const double phi = 2 * std::numbers::pi * (i % (2 * kRings)) / (2 * kRings);
        return ZEMRGePoint3d(10 * std::sin(theta) * std::cos(phi),
                             10 * std::sin(theta) * std::sin(phi), 10 * std::cos(theta));
    };
    std::vector<Triangle> facets;
    for (int i = 0; i < 2 * kRings; ++i) {
        for (int j = 0; j < kRings; ++j) {
            if (j > 0) {
                facets.push_back(Facet(p(i, j), p(i, j + 1), p(i + 1, j)));
            }
            if (j + 1 < kRings) {
                facets.push_back(Facet(p(i, j + 1), p(i + 1, j + 1), p(i + 1, j)));
            }
        }
    }
    std::erase_if(facets, [](const Triangle& t) {
        return t.vertex[0].x + t.vertex[1].x + t.vertex[2].x > 18;
    });
    return facets;
}

TEST(RepairMesh, LargeHoleIsFilledAlongTheSurfaceNotFlat) {
    std::vector<Triangle> facets = SphereWithoutCap();
    const health::RepairReport r = health::RepairMesh(facets);
    ASSERT_TRUE(r.Complete()) << health::DescribeUnrepaired(r);
    EXPECT_EQ(r.holesFilled, 1u);
    // New vertices inside the hole: far more facets than a fan of the loop's edges.
    const std::size_t loopEdges = 2 * 40;
    EXPECT_GT(r.facetsAdded, 4 * loopEdges);
    // The polyhedral sphere's volume; a flat lid would miss the cap, about 9 % of it.
    const double sphere = 4188.79 * 0.9974;
    EXPECT_NEAR(r.volumeAfter, sphere, 0.04 * sphere);
    // Every new vertex bulges out of the plane of the hole, towards the sphere.
    double highest = 0;
    for (std::size_t f = r.facetsBefore; f < facets.size(); ++f) {
        for (const ZEMRGePoint3d& v : facets[f].vertex) {
            highest = std::max(highest, v.x);
        }
    }
    EXPECT_GT(highest, 8.5);
    EXPECT_LT(highest, 10.2);
}

struct DamageCase {
    const char* model; // a clean model of the repair's cases
    unsigned seed;
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.model << c.seed;
}

class RandomDamage : public testing::TestWithParam<DamageCase> {};

// A tenth of the facets removed at random and a tenth of the rest flipped: holes meet at
// vertices and run along each other, and on the cylinder's caps, fans about one vertex, a hole
// meets a vertex whose other edges lie in other fans. Every hole closes without an edge of more
// than two facets; facets left alone by the holes around them are small shells, removed when
// asked.
TEST_P(RandomDamage, EveryHoleClosesWithoutNonManifoldEdges) {
    const std::vector<repaircases::CleanModel> models = repaircases::CleanModels(ZEMR_EXAMPLES_DIR);
    const auto model = std::find_if(models.begin(), models.end(),
                                    [](const auto& m) { return m.name == GetParam().model; });
    ASSERT_NE(model, models.end());
    std::mt19937 random(GetParam().seed);
    std::uniform_real_distribution<double> chance(0, 1);
    std::vector<Triangle> facets;
    for (const Triangle& t : model->facets) {
        if (chance(random) < 0.1) {
            continue;
        }
        facets.push_back(chance(random) < 0.1 ? Reversed(t) : t);
    }
    health::RepairOptions options;
    options.smallShellFacets = 4;
    const health::RepairReport r = health::RepairMesh(facets, options);
    EXPECT_TRUE(r.Complete()) << health::DescribeUnrepaired(r);
    EXPECT_EQ(r.after.nonmanifoldEdges, 0u);
    EXPECT_EQ(r.holesLeftOpen, 0u);
    EXPECT_GT(r.holesFilled, 5u);
    EXPECT_NEAR(r.volumeAfter, health::CheckMeshHealth(model->facets).volume, 0.03 * r.volumeAfter);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomDamage,
                         testing::Values(DamageCase{"Torus", 1}, DamageCase{"Torus", 2},
                                         DamageCase{"Cylinder", 1}, DamageCase{"Cylinder", 2},
                                         DamageCase{"Cylinder", 3}, DamageCase{"Cylinder", 4},
                                         DamageCase{"Cylinder", 5}, DamageCase{"Cylinder", 6}),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.model) + std::to_string(info.param.seed);
                         });

TEST(RepairMesh, EmptyMeshHasNothingToRepair) {
    std::vector<Triangle> facets;
    const health::RepairReport r = health::RepairMesh(facets);
    EXPECT_FALSE(r.Changed());
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(r.facetsAfter, 0u);
}

TEST(RepairMesh, FiguresNameEveryStep) {
    health::RepairReport r;
    r.verticesWelded = 3;
    r.holesFilled = 2;
    r.volumeAfter = 12.5;
    const std::vector<health::RepairFigure> figures = health::RepairFigures(r);
    const auto find = [&](const char* key) -> const health::RepairFigure* {
        for (const health::RepairFigure& f : figures) {
            if (std::string(f.key) == key) {
                return &f;
            }
        }
        return nullptr;
    };
    for (const char* key :
         {"vertices_welded", "degenerate_facets_removed", "duplicate_facets_removed",
          "facets_reversed", "holes_filled", "facets_added", "holes_left_open", "shells_before",
          "shells_after", "volume_before", "volume_after", "normals_fixed"}) {
        EXPECT_NE(find(key), nullptr) << key;
    }
    EXPECT_EQ(find("vertices_welded")->value, 3);
    EXPECT_TRUE(find("vertices_welded")->count);
    EXPECT_EQ(std::string(find("holes_filled")->label), "holes filled");
    EXPECT_EQ(find("volume_after")->value, 12.5);
    EXPECT_FALSE(find("volume_after")->count);
}

} // namespace
