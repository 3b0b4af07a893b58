#include "ModelFixture.h"

#include <cmath>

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

TEST_F(AutoLayoutTest, SeveralModelsAreMeasuredIntoOneRowEachAndNotMoved) {
    testentity::RecordingPrint* a = AddBox({0, 0, 0}, {10, 20, 5}, false);
    testentity::RecordingPrint* b = AddBox({30, 0, 0}, {36, 4, 5}, false);
    testentity::RecordingPrint* c = AddBox({-30, 0, 0}, {-25, 4, 1}, false);
    CPrintEntityAutoLayout layout;

    layout.AutoLayout();

    for (testentity::RecordingPrint* print : {a, b, c}) {
        EXPECT_TRUE(print->m_calls.empty());
    }
    const CPrintEntityAutoLayout::RowTable& rows = layout.GetRowTable();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& [width, row] : rows) {
        ASSERT_NE(row.pFirst, nullptr);
        EXPECT_EQ(row.pFirst->pNext, nullptr);
        EXPECT_EQ(row.dSumWidth, width);
        EXPECT_EQ(row.pFirst->dWidth, width);
        // Each footprint is the box's own rectangle, in some order of its sides.
        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        row.pFirst->pEntity->GetMinMaxPoint(min, max);
        const double sx = max.x - min.x;
        const double sy = max.y - min.y;
        EXPECT_NEAR(row.pFirst->dWidth * row.pFirst->dDepth, sx * sy, 1e-6);
        EXPECT_NEAR(row.pFirst->dWidth + row.pFirst->dDepth, sx + sy, 1e-6);
        EXPECT_EQ(layout.GetDepthSet().count(row.pFirst->dDepth), 1u);
    }
}

TEST_F(AutoLayoutTest, CopyOfTheEngineHasItsOwnRecords) {
    AddBox({0, 0, 0}, {10, 20, 5}, false);
    AddBox({30, 0, 0}, {36, 4, 5}, false);
    CPrintEntityAutoLayout layout;
    layout.AutoLayout();

    const CPrintEntityAutoLayout copy(layout);
    layout.AutoLayout();

    ASSERT_EQ(copy.GetRowTable().size(), 2u);
    for (const auto& [width, row] : copy.GetRowTable()) {
        for (const auto& [otherWidth, otherRow] : layout.GetRowTable()) {
            EXPECT_NE(row.pFirst, otherRow.pFirst);
        }
        EXPECT_EQ(row.pFirst->dWidth, width);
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
