// Where the labels of a drawing go: at their anchors, or the nearest free place, never on top
// of each other or of what was reserved, and always inside the drawing.
#include <cli/LabelPlacer.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using zemrcli::LabelBox;
using zemrcli::LabelPlacer;

constexpr double kWidth = 4.0;
constexpr double kHeight = 2.0;
constexpr double kGap = 0.5;
const LabelBox kArea{-50.0, -40.0, 50.0, 40.0};

// The box a label of kWidth x kHeight takes at the centre, gap included.
LabelBox BoxAt(ZEMRGePoint2d centre) {
    return {centre.x - kWidth / 2 - kGap, centre.y - kHeight / 2 - kGap,
            centre.x + kWidth / 2 + kGap, centre.y + kHeight / 2 + kGap};
}

struct OverlapCase {
    const char* name;
    LabelBox other;
    bool overlaps;
};

class LabelBoxOverlap : public testing::TestWithParam<OverlapCase> {};

TEST_P(LabelBoxOverlap, SharesAreaOnlyWhenTheBoxesCross) {
    const LabelBox box{0.0, 0.0, 10.0, 5.0};
    EXPECT_EQ(box.Overlaps(GetParam().other), GetParam().overlaps);
    EXPECT_EQ(GetParam().other.Overlaps(box), GetParam().overlaps) << "either way round";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelBoxOverlap,
    testing::Values(OverlapCase{"Same", {0.0, 0.0, 10.0, 5.0}, true},
                    OverlapCase{"Inside", {2.0, 1.0, 3.0, 2.0}, true},
                    OverlapCase{"AcrossOneCorner", {9.0, 4.0, 12.0, 7.0}, true},
                    OverlapCase{"TouchingTheRightEdge", {10.0, 0.0, 12.0, 5.0}, false},
                    OverlapCase{"TouchingTheBackEdge", {0.0, 5.0, 10.0, 6.0}, false},
                    OverlapCase{"TouchingACorner", {10.0, 5.0, 11.0, 6.0}, false},
                    OverlapCase{"BesideIt", {-3.0, 0.0, -1.0, 5.0}, false},
                    OverlapCase{"AboveItOnly", {2.0, 6.0, 3.0, 7.0}, false}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST(LabelPlacer, FreeAnchorIsWhereTheLabelGoes) {
    LabelPlacer placer(kArea, kGap);
    const std::optional<ZEMRGePoint2d> at = placer.Place({10.0, 5.0}, kWidth, kHeight);
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(at->x, 10.0);
    EXPECT_DOUBLE_EQ(at->y, 5.0);
}

// Thirty labels at one anchor: no two boxes meet. The rings are three quarters of a label's
// height apart, so the first free place of the second label is on the second ring.
TEST(LabelPlacer, LabelsOfOneAnchorSpreadOutWithoutOverlapping) {
    LabelPlacer placer(kArea, kGap);
    std::vector<ZEMRGePoint2d> centres;
    for (int i = 0; i < 30; ++i) {
        const std::optional<ZEMRGePoint2d> at = placer.Place({0.0, 0.0}, kWidth, kHeight);
        ASSERT_TRUE(at) << "label " << i;
        centres.push_back(*at);
    }
    EXPECT_NEAR(std::hypot(centres[1].x, centres[1].y), 2 * 0.75 * kHeight, 1e-9);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        EXPECT_GE(centres[i].x - kWidth / 2, kArea.x0);
        EXPECT_LE(centres[i].x + kWidth / 2, kArea.x1);
        EXPECT_GE(centres[i].y - kHeight / 2, kArea.y0);
        EXPECT_LE(centres[i].y + kHeight / 2, kArea.y1);
        for (std::size_t j = i + 1; j < centres.size(); ++j) {
            EXPECT_FALSE(BoxAt(centres[i]).Overlaps(BoxAt(centres[j])))
                << "labels " << i << " and " << j;
        }
    }
}

TEST(LabelPlacer, ReservedBoxIsKeptClearOf) {
    LabelPlacer placer(kArea, kGap);
    const LabelBox reserved{-3.0, -3.0, 3.0, 3.0};
    placer.Reserve(reserved);
    const std::optional<ZEMRGePoint2d> at = placer.Place({0.0, 0.0}, kWidth, kHeight);
    ASSERT_TRUE(at);
    EXPECT_FALSE(BoxAt(*at).Overlaps(reserved));
}

TEST(LabelPlacer, AvoidedBoxIsKeptClearOfButNotReserved) {
    LabelPlacer placer(kArea, kGap);
    const LabelBox avoid{-20.0, -20.0, 20.0, 20.0};
    const std::optional<ZEMRGePoint2d> away = placer.Place({0.0, 0.0}, kWidth, kHeight, &avoid);
    ASSERT_TRUE(away);
    EXPECT_FALSE(BoxAt(*away).Overlaps(avoid));
    // The next label, told nothing of it, may stand there.
    const std::optional<ZEMRGePoint2d> at = placer.Place({0.0, 0.0}, kWidth, kHeight);
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(at->x, 0.0);
    EXPECT_DOUBLE_EQ(at->y, 0.0);
}

struct EdgeCase {
    const char* name;
    ZEMRGePoint2d anchor;
    ZEMRGePoint2d expected;
};

class LabelPlacerEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(LabelPlacerEdge, LabelAtTheEdgeIsPulledInside) {
    LabelPlacer placer(kArea, kGap);
    const std::optional<ZEMRGePoint2d> at = placer.Place(GetParam().anchor, kWidth, kHeight);
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(at->x, GetParam().expected.x);
    EXPECT_DOUBLE_EQ(at->y, GetParam().expected.y);
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelPlacerEdge,
                         testing::Values(EdgeCase{"Right", {49.0, 0.0}, {48.0, 0.0}},
                                         EdgeCase{"Left", {-60.0, 3.0}, {-48.0, 3.0}},
                                         EdgeCase{"Back", {0.0, 40.0}, {0.0, 39.0}},
                                         EdgeCase{"FrontLeftCorner", {-1e9, -1e9}, {-48.0, -39.0}}),
                         [](const testing::TestParamInfo<EdgeCase>& info) {
                             return std::string(info.param.name);
                         });

// A drawing of 10 x 10 holds four boxes of 5 x 5, and then no more, however small.
TEST(LabelPlacer, FullDrawingGivesNoPlace) {
    LabelPlacer placer({0.0, 0.0, 10.0, 10.0}, 0.0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(placer.Place({0.0, 0.0}, 5.0, 5.0)) << "label " << i;
    }
    EXPECT_FALSE(placer.Place({5.0, 5.0}, 5.0, 5.0));
    EXPECT_FALSE(placer.Place({5.0, 5.0}, 1.0, 1.0));
}

TEST(LabelPlacer, FailedSearchReservesNothing) {
    LabelPlacer placer({0.0, 0.0, 10.0, 10.0}, 0.0);
    const LabelBox everywhere{-1.0, -1.0, 11.0, 11.0};
    EXPECT_FALSE(placer.Place({5.0, 5.0}, 5.0, 5.0, &everywhere));
    const std::optional<ZEMRGePoint2d> at = placer.Place({5.0, 5.0}, 5.0, 5.0);
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(at->x, 5.0);
    EXPECT_DOUBLE_EQ(at->y, 5.0);
}

} // namespace
