#include "ArrangementSets.h"
#include "ModelFixture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using AutoLayoutTest = ModelFixture;

void ExpectBounds(ZEMRDBEntity* entity, const ZEMRGePoint3d& lo, const ZEMRGePoint3d& hi) {
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    entity->GetMinMaxPoint(min, max);
    EXPECT_NEAR(min.x, lo.x, 1e-9);
    EXPECT_NEAR(min.y, lo.y, 1e-9);
    EXPECT_NEAR(min.z, lo.z, 1e-9);
    EXPECT_NEAR(max.x, hi.x, 1e-9);
    EXPECT_NEAR(max.y, hi.y, 1e-9);
    EXPECT_NEAR(max.z, hi.z, 1e-9);
}

TEST_F(AutoLayoutTest, SingleModelIsCentredStandingOnThePlatform) {
    const struct {
        ZEMRGePoint3d lo, hi;
        ZEMRGePoint3d offset;
    } cases[] = {
        {{10, 20, 5}, {30, 60, 25}, {-20, -40, -5}},
        {{-1, -2, 0}, {1, 2, 3}, {0, 0, 0}},
        {{-7, 3, -4}, {-5, 9, -1}, {6, -6, 4}},
    };
    for (const auto& c : cases) {
        db->RemoveAll();
        testentity::RecordingPrint* print = AddBox(c.lo, c.hi, false);
        CPrintEntityAutoLayout layout;

        layout.AutoLayout();

        ASSERT_EQ(print->m_calls.size(), 1u);
        EXPECT_EQ(print->m_calls[0].name, "MoveFromTo");
        EXPECT_NEAR(print->m_calls[0].point.x, c.offset.x, 1e-12);
        EXPECT_NEAR(print->m_calls[0].point.y, c.offset.y, 1e-12);
        EXPECT_NEAR(print->m_calls[0].point.z, c.offset.z, 1e-12);
        ExpectBounds(print, c.lo + c.offset, c.hi + c.offset);
    }
}

struct Bounds {
    ZEMRGePoint3d min, max;
};

Bounds BoundsOf(ZEMRDBEntity* entity) {
    Bounds b;
    entity->GetMinMaxPoint(b.min, b.max);
    return b;
}

// The outline of a print entity as it stands now.
std::vector<ZEMRGePoint2d> Outline(ZEMRDBPrint* print) {
    return ZEMRCAD::FootprintHull(print->GetPrint().GetGePrint());
}

class ArrangeTest : public ModelFixture {
protected:
    testentity::RecordingPrint* Add(double width, double depth, double height, double degrees,
                                    const ZEMRGePoint3d& at) {
        testentity::RecordingPrint* print =
            AddBox(at, {at.x + width, at.y + depth, at.z + height}, false);
        print->RotateBy(degrees, ZEMRGeVector3d(0, 0, 1), at);
        print->m_calls.clear();
        return print;
    }
    testentity::RecordingPrint* AddMesh(const ZEMRGePrint& mesh) {
        auto print = std::make_unique<testentity::RecordingPrint>();
        print->SetPrint(mesh);
        testentity::RecordingPrint* raw = print.get();
        db->AddEntity(std::move(print));
        return raw;
    }
    std::vector<testentity::RecordingPrint*> AddAll(const std::vector<ZEMRGePrint>& meshes) {
        std::vector<testentity::RecordingPrint*> prints;
        for (const ZEMRGePrint& mesh : meshes) {
            prints.push_back(AddMesh(mesh));
        }
        return prints;
    }

    // Every model on Z = 0, no two outlines closer than the spacing; returns the XY box of
    // the models on the platform.
    Bounds ExpectApartOnTheFloor(const std::vector<testentity::RecordingPrint*>& prints) {
        std::vector<std::vector<ZEMRGePoint2d>> outlines;
        Bounds all{{1e300, 1e300, 0}, {-1e300, -1e300, 0}};
        for (std::size_t i = 0; i < prints.size(); ++i) {
            const Bounds b = BoundsOf(prints[i]);
            EXPECT_NEAR(b.min.z, 0.0, 1e-9) << "model " << i;
            outlines.push_back(Outline(prints[i]));
            for (std::size_t j = 0; j < i; ++j) {
                EXPECT_GE(arrangement::Gap(outlines[i], outlines[j]), spacing - 1e-6)
                    << "models " << j << " and " << i;
            }
            if (prints[i]->IsInPlatform() == 1) {
                all.min.x = std::min(all.min.x, b.min.x);
                all.min.y = std::min(all.min.y, b.min.y);
                all.max.x = std::max(all.max.x, b.max.x);
                all.max.y = std::max(all.max.y, b.max.y);
            }
        }
        return all;
    }

    const ZEMRPlatformSize platform = ZEMDBEntityDatabase::GetPlatformSize();
    const double widthLimit = platform.width - 2 * CPrintEntityAutoLayout::kPlatformMargin;
    const double depthLimit = platform.depth - 2 * CPrintEntityAutoLayout::kPlatformMargin;
    const double spacing = CPrintEntityAutoLayout::kModelSpacing;
};

TEST_F(ArrangeTest, SeveralModelsStandApartOnThePlatformCentredAsAWhole) {
    // Overlapping models, one turned, one raised.
    std::vector<testentity::RecordingPrint*> prints = {Add(30, 10, 5, 30, {0, 0, 0}),
                                                       Add(12, 12, 8, 0, {2, 2, 7}),
                                                       Add(20, 6, 3, -50, {-4, 1, 0})};
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    const Bounds all = ExpectApartOnTheFloor(prints);
    for (std::size_t i = 0; i < prints.size(); ++i) {
        EXPECT_EQ(prints[i]->IsInPlatform(), 1) << "model " << i;
    }
    EXPECT_NEAR((all.min.x + all.max.x) / 2, 0.0, 1e-6);
    EXPECT_NEAR((all.min.y + all.max.y) / 2, 0.0, 1e-6);
}

TEST_F(ArrangeTest, TurnedModelsEndAxisAligned) {
    const struct {
        double width, depth, degrees;
    } cases[] = {{40, 10, 30}, {10, 40, 0}, {25, 8, -65}, {16, 9, 90}, {30, 12, 45}};
    for (const auto& c : cases) {
        db->RemoveAll();
        testentity::RecordingPrint* turned = Add(c.width, c.depth, 4, c.degrees, {5, 5, 0});
        Add(4, 4, 4, 0, {-20, -20, 0});
        CPrintEntityAutoLayout layout;

        layout.AutoLayout();

        const Bounds b = BoundsOf(turned);
        const double w = b.max.x - b.min.x, d = b.max.y - b.min.y;
        EXPECT_NEAR(std::max(w, d), std::max(c.width, c.depth), 1e-6) << c.degrees;
        EXPECT_NEAR(std::min(w, d), std::min(c.width, c.depth), 1e-6) << c.degrees;
    }
}

TEST_F(ArrangeTest, PacksMixedSetsTighterThanRowsWithTheSpacingBetweenOutlines) {
    for (const arrangement::Set& set : arrangement::MixedSets()) {
        db->RemoveAll();
        double own = 0.0;
        for (const ZEMRGePrint& mesh : set.models) {
            own += arrangement::BoxArea(mesh);
        }
        const arrangement::RowPile rows =
            arrangement::ArrangeInRows(set.models, widthLimit, depthLimit, spacing);
        ASSERT_EQ(rows.placed, set.models.size()) << set.name << ": the rows hold them all";
        const std::vector<testentity::RecordingPrint*> prints = AddAll(set.models);
        CPrintEntityAutoLayout layout;

        layout.AutoLayout();

        const Bounds all = ExpectApartOnTheFloor(prints);
        for (std::size_t i = 0; i < prints.size(); ++i) {
            EXPECT_EQ(prints[i]->IsInPlatform(), 1) << set.name << ", model " << i;
        }
        const double packed = own / ((all.max.x - all.min.x) * (all.max.y - all.min.y));
        const double rowRatio = own / (rows.width * rows.depth);
        EXPECT_GE(packed, (set.mixed ? 1.1 : 1.0) * rowRatio)
            << set.name << ": rows pack " << rowRatio;
        EXPECT_NEAR((all.min.x + all.max.x) / 2, 0.0, 1e-6) << set.name;
        EXPECT_NEAR((all.min.y + all.max.y) / 2, 0.0, 1e-6) << set.name;
    }
}

TEST_F(ArrangeTest, EightCubesPackAsASquareLessOne) {
    std::vector<ZEMRGePrint> cubes;
    for (int i = 0; i < 8; ++i) {
        cubes.push_back(arrangement::Block(25, 25, 25, -50.0 + i * 3, i * 7.0));
    }
    const std::vector<testentity::RecordingPrint*> prints = AddAll(cubes);
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    const Bounds all = ExpectApartOnTheFloor(prints);
    const double ratio = 8 * 25.0 * 25.0 / ((all.max.x - all.min.x) * (all.max.y - all.min.y));
    EXPECT_GE(ratio, 0.661);
    EXPECT_NEAR(all.max.x - all.min.x, 3 * 25 + 2 * spacing, 1e-6);
    EXPECT_NEAR(all.max.y - all.min.y, 3 * 25 + 2 * spacing, 1e-6);
}

TEST_F(ArrangeTest, SameInputGivesTheSamePlacesEveryTime) {
    const std::vector<arrangement::Set> sets = arrangement::MixedSets();
    std::vector<std::vector<double>> runs;
    for (int run = 0; run < 2; ++run) {
        db->RemoveAll();
        const std::vector<testentity::RecordingPrint*> prints = AddAll(sets[3].models);
        CPrintEntityAutoLayout layout;
        layout.AutoLayout();
        runs.push_back(Places(prints));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ArrangeTest, KnownFootprintsGiveTheSamePlacesAsMeasuredOnes) {
    const std::vector<arrangement::Set> sets = arrangement::MixedSets();
    std::vector<std::vector<double>> runs;
    for (const bool known : {false, true}) {
        db->RemoveAll();
        const std::vector<testentity::RecordingPrint*> prints = AddAll(sets[3].models);
        std::map<int, ZEMRGeFootprint> footprints;
        for (testentity::RecordingPrint* print : prints) {
            footprints.emplace(print->GetEventId(), ZEMRGeFootprint(print->GetPrint()));
        }
        CPrintEntityAutoLayout layout;
        known ? layout.AutoLayout(footprints) : layout.AutoLayout();
        runs.push_back(Places(prints));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(ArrangeTest, KnownFootprintsAreTakenAsGivenAndTheOthersMeasured) {
    // Two small blocks; the first is said to stand on a 60 mm square, the second is measured.
    testentity::RecordingPrint* said = Add(10, 10, 5, 0, {0, 0, 0});
    testentity::RecordingPrint* measured = Add(10, 10, 5, 0, {0, 0, 0});
    ZEMRGePrint large;
    large = arrangement::Block(60, 60, 5);
    ZEMRGeFootprint wide(large);
    ZEMRGeMatrix3d toSaid;
    ZEMRGePoint3d centre;
    said->GetCenterPointBoundingBox(centre);
    ZEMRGePoint3d largeMin, largeMax;
    large.GetMinMaxPoint(largeMin, largeMax);
    toSaid.Move(ZEMRGePoint3d(centre.x - (largeMin.x + largeMax.x) / 2,
                              centre.y - (largeMin.y + largeMax.y) / 2, 0));
    ASSERT_TRUE(wide.TransformBy(toSaid));
    CPrintEntityAutoLayout layout;

    layout.AutoLayout({{said->GetEventId(), wide}});

    // The two stand apart by the spacing from the outline said, not from the block's own.
    const Bounds a = BoundsOf(said);
    const Bounds b = BoundsOf(measured);
    const double gapX = std::max(b.min.x - a.max.x, a.min.x - b.max.x);
    const double gapY = std::max(b.min.y - a.max.y, a.min.y - b.max.y);
    EXPECT_NEAR(std::max(gapX, gapY), 25 + spacing, 1e-6);
    // The row table holds the sizes said too.
    std::vector<double> widths;
    for (const auto& [width, row] : layout.GetRowTable()) {
        widths.push_back(width);
    }
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_NEAR(widths[0], 10, 1e-9);
    EXPECT_NEAR(widths[1], 60, 1e-9);
}

TEST_F(ArrangeTest, ModelsThatDoNotFitStandBesideThePlatform) {
    // Bars three quarters of the limit long: four lie one behind the other, a fifth fits
    // only turned, beside three of them; the sixth does not fit.
    const double depth = depthLimit / 4.5;
    std::vector<testentity::RecordingPrint*> prints;
    for (int i = 0; i < 6; ++i) {
        prints.push_back(Add(widthLimit * 0.75, depth, 3, 0, {0, 0, 0}));
    }
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    ExpectApartOnTheFloor(prints);
    int inPlatform = 0;
    for (testentity::RecordingPrint* print : prints) {
        inPlatform += print->IsInPlatform();
        if (print->IsInPlatform() == 0) {
            // Beside the platform to the right, not far from it.
            const Bounds b = BoundsOf(print);
            EXPECT_GT(b.min.x, platform.width / 2);
            EXPECT_LT(b.max.x, platform.width);
            EXPECT_GE(b.min.y, -platform.depth / 2 - 1e-9);
            EXPECT_LE(b.max.y, platform.depth / 2 + 1e-9);
        }
    }
    EXPECT_EQ(inPlatform, 5);
}

TEST_F(ArrangeTest, LargestModelsArePlacedFirst) {
    // The large square and the small one do not fit together; the bars fit beside either.
    testentity::RecordingPrint* large = Add(widthLimit * 0.74, widthLimit * 0.74, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* barA = Add(widthLimit * 0.47, widthLimit * 0.05, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* barB = Add(widthLimit * 0.45, widthLimit * 0.05, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* small = Add(widthLimit * 0.26, widthLimit * 0.26, 3, 0, {0, 0, 0});
    ASSERT_GT(widthLimit * (0.26 + 0.74) + spacing, depthLimit);
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    ExpectApartOnTheFloor({large, barA, barB, small});
    EXPECT_EQ(large->IsInPlatform(), 1);
    EXPECT_EQ(barA->IsInPlatform(), 1);
    EXPECT_EQ(barB->IsInPlatform(), 1);
    EXPECT_EQ(small->IsInPlatform(), 0);
}

TEST_F(ArrangeTest, ModelWiderThanTheLimitIsLeftOffWhileTheOthersArePlaced) {
    testentity::RecordingPrint* wide = Add(widthLimit * 1.2, 10, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* a = Add(20, 10, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* b = Add(30, 15, 3, 0, {0, 0, 0});
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    ExpectApartOnTheFloor({wide, a, b});
    EXPECT_EQ(wide->IsInPlatform(), 0);
    EXPECT_EQ(a->IsInPlatform(), 1);
    EXPECT_EQ(b->IsInPlatform(), 1);
}

TEST_F(AutoLayoutTest, CopyOfTheEngineHasItsOwnRecords) {
    AddBox({0, 0, 0}, {10, 20, 5}, false);
    AddBox({30, 0, 0}, {36, 4, 5}, false);
    CPrintEntityAutoLayout layout;
    layout.AutoLayout();

    const CPrintEntityAutoLayout copy(layout);
    layout.AutoLayout();

    ASSERT_FALSE(copy.GetRowTable().empty());
    for (const auto& [width, row] : copy.GetRowTable()) {
        for (const auto& [otherWidth, otherRow] : layout.GetRowTable()) {
            EXPECT_NE(row.pFirst, otherRow.pFirst);
        }
        EXPECT_EQ(row.dSumWidth, width);
    }
}

TEST_F(AutoLayoutTest, NoModelMovesNothingAndLeavesNoRows) {
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    EXPECT_TRUE(layout.GetRowTable().empty());
}

TEST_F(AutoLayoutTest, HostCommandCentresTheLowestSelectedIdOnly) {
    testentity::RecordingPrint* other = AddBox({40, 40, 2}, {42, 42, 4}, false);
    testentity::RecordingPrint* first = AddBox({10, 20, 5}, {30, 60, 25});
    testentity::RecordingPrint* second = AddBox({-10, 5, 1}, {-8, 9, 3});

    edit->AutoLayout();

    ExpectBounds(first, {-10, -20, 0}, {10, 20, 20});
    EXPECT_TRUE(second->m_calls.empty());
    EXPECT_TRUE(other->m_calls.empty());
}

} // namespace
