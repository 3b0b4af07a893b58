#include "ModelFixture.h"

#include <algorithm>
#include <cmath>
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

// True when the two footprints share more than a sliver of area.
bool Overlap(const Bounds& a, const Bounds& b) {
    const double x = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
    const double y = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
    return x > 1e-6 && y > 1e-6;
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

    Bounds all = BoundsOf(prints[0]);
    for (std::size_t i = 0; i < prints.size(); ++i) {
        const Bounds b = BoundsOf(prints[i]);
        EXPECT_NEAR(b.min.z, 0.0, 1e-9) << "model " << i;
        EXPECT_EQ(prints[i]->IsInPlatform(), 1) << "model " << i;
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            EXPECT_FALSE(Overlap(b, BoundsOf(prints[j]))) << i << " and " << j;
        }
        all.min.x = std::min(all.min.x, b.min.x);
        all.min.y = std::min(all.min.y, b.min.y);
        all.max.x = std::max(all.max.x, b.max.x);
        all.max.y = std::max(all.max.y, b.max.y);
    }
    EXPECT_NEAR((all.min.x + all.max.x) / 2, 0.0, 1e-6);
    EXPECT_NEAR((all.min.y + all.max.y) / 2, 0.0, 1e-6);
}

TEST_F(ArrangeTest, TurnedModelsAreTurnedAxisAlignedWithTheLongerSideAlongX) {
    const struct {
        double width, depth, degrees;
    } cases[] = {{40, 10, 30}, {10, 40, 0}, {25, 8, -65}, {16, 9, 90}};
    for (const auto& c : cases) {
        db->RemoveAll();
        testentity::RecordingPrint* turned = Add(c.width, c.depth, 4, c.degrees, {5, 5, 0});
        Add(4, 4, 4, 0, {-20, -20, 0});
        CPrintEntityAutoLayout layout;

        layout.AutoLayout();

        const Bounds b = BoundsOf(turned);
        EXPECT_NEAR(b.max.x - b.min.x, std::max(c.width, c.depth), 1e-6) << c.degrees;
        EXPECT_NEAR(b.max.y - b.min.y, std::min(c.width, c.depth), 1e-6) << c.degrees;
    }
}

TEST_F(ArrangeTest, RowsTakeModelsWhileTheirWidthStaysBelowTheLimit) {
    // Widest first: the first two share a row, the third opens the next.
    const double first = widthLimit * 0.5, second = widthLimit * 0.4, third = widthLimit * 0.3;
    testentity::RecordingPrint* a = Add(second, 10, 2, 0, {0, 0, 0});
    testentity::RecordingPrint* b = Add(first, 10, 2, 0, {0, 0, 0});
    testentity::RecordingPrint* c = Add(third, 10, 2, 0, {0, 0, 0});
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    ASSERT_EQ(layout.GetRowTable().size(), 2u);
    const Bounds ba = BoundsOf(a), bb = BoundsOf(b), bc = BoundsOf(c);
    EXPECT_NEAR(ba.min.y, bb.min.y, 1e-9);
    EXPECT_NEAR(ba.min.x - bb.max.x, spacing, 1e-9);
    EXPECT_NEAR(std::abs(bc.min.y - ba.min.y), 10 + spacing, 1e-9);
    std::vector<double> sums;
    for (const auto& [width, row] : layout.GetRowTable()) {
        sums.push_back(row.dSumWidth);
    }
    std::sort(sums.begin(), sums.end());
    EXPECT_NEAR(sums[0], third, 1e-9);
    EXPECT_NEAR(sums[1], first + spacing + second, 1e-9);
}

TEST_F(ArrangeTest, ModelsThatDoNotFitAreLeftOffThePlatformWithoutOverlap) {
    // Each model fills a row of its own; four rows fit in the depth, six do not.
    const double depth = depthLimit / 4.5;
    ASSERT_GT(depthLimit - (4 * depth + 3 * spacing), 0.0);
    std::vector<testentity::RecordingPrint*> prints;
    prints.reserve(6);
    for (int i = 0; i < 6; ++i) {
        prints.push_back(Add(widthLimit * 0.75, depth, 3, 0, {0, 0, 0}));
    }
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    int inPlatform = 0;
    for (std::size_t i = 0; i < prints.size(); ++i) {
        inPlatform += prints[i]->IsInPlatform();
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            EXPECT_FALSE(Overlap(BoundsOf(prints[i]), BoundsOf(prints[j]))) << i << " and " << j;
        }
    }
    EXPECT_EQ(inPlatform, 4);
}

TEST_F(ArrangeTest, ShallowRowAfterOneThatDoesNotFitIsStillPlaced) {
    // Rows by width: the small square's, the large square's, the two flat bars'.
    // The large square no longer fits behind the small one; the bars still do.
    testentity::RecordingPrint* large = Add(widthLimit * 0.74, widthLimit * 0.74, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* barA = Add(widthLimit * 0.47, widthLimit * 0.05, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* barB = Add(widthLimit * 0.45, widthLimit * 0.05, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* small = Add(widthLimit * 0.26, widthLimit * 0.26, 3, 0, {0, 0, 0});
    ASSERT_GT(widthLimit * (0.26 + 0.74) + spacing, depthLimit);
    ASSERT_LT(widthLimit * (0.26 + 0.05) + spacing, depthLimit);
    const std::vector<testentity::RecordingPrint*> prints = {large, barA, barB, small};
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    EXPECT_EQ(small->IsInPlatform(), 1);
    EXPECT_EQ(barA->IsInPlatform(), 1);
    EXPECT_EQ(barB->IsInPlatform(), 1);
    EXPECT_EQ(large->IsInPlatform(), 0);
    Bounds placed = BoundsOf(small);
    for (std::size_t i = 0; i < prints.size(); ++i) {
        const Bounds b = BoundsOf(prints[i]);
        EXPECT_NEAR(b.min.z, 0.0, 1e-9) << "model " << i;
        for (std::size_t j = i + 1; j < prints.size(); ++j) {
            EXPECT_FALSE(Overlap(b, BoundsOf(prints[j]))) << i << " and " << j;
        }
        if (prints[i] != large) {
            placed.min.y = std::min(placed.min.y, b.min.y);
            placed.max.y = std::max(placed.max.y, b.max.y);
        }
    }
    EXPECT_NEAR((placed.min.y + placed.max.y) / 2, 0.0, 1e-6);
}

TEST_F(ArrangeTest, ModelWiderThanTheLimitIsLeftOffWhileTheOthersArePlaced) {
    testentity::RecordingPrint* wide = Add(widthLimit * 1.2, 10, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* a = Add(20, 10, 3, 0, {0, 0, 0});
    testentity::RecordingPrint* b = Add(30, 15, 3, 0, {0, 0, 0});
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    EXPECT_EQ(wide->IsInPlatform(), 0);
    EXPECT_EQ(a->IsInPlatform(), 1);
    EXPECT_EQ(b->IsInPlatform(), 1);
    EXPECT_FALSE(Overlap(BoundsOf(wide), BoundsOf(a)));
    EXPECT_FALSE(Overlap(BoundsOf(wide), BoundsOf(b)));
    EXPECT_FALSE(Overlap(BoundsOf(a), BoundsOf(b)));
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
