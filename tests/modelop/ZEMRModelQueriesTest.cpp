/*
 * Checks the questions and settings that apply to exactly one selected model. Getters return 1 and
 * fill their output when one print is selected; otherwise they return 0 and leave the output as it
 * was, which the tests show by filling it beforehand. Setters change stored values on the entity
 * without turning or scaling its mesh. Selected entities that are not prints are left out of the
 * count. The need-move query differs in that it also answers with nothing selected.
 */
#include "ModelFixture.h"

#include <cmath>
#include <limits>

namespace {

using ModelQueriesTest = ModelFixture;

TEST_F(ModelQueriesTest, GettersOfTheOneSelectedModelAnswerFromItsEntity) {
    testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 4, 6});
    // Each value is different, so a getter that read the wrong axis, or the overall scale in place
    // of an axis scale, would return a number that does not match.
    print->SetDegreesXAxis(10);
    print->SetDegreesYAxis(20);
    print->SetDegreesZAxis(30);
    print->SetScaleValueXAxis(110);
    print->SetScaleValueYAxis(120);
    print->SetScaleValueZAxis(130);
    print->SetScaleValue(140);
    const struct {
        AxisDirection axis;
        int degrees;
        int scale;
    } cases[] = {{AxisX, 10, 110}, {AxisY, 20, 120}, {AxisZ, 30, 130}};

    for (const auto& c : cases) {
        int degrees = -1;
        int scale = -1;
        EXPECT_EQ(edit->GetSelectedModelAxisDegrees(c.axis, degrees), 1);
        EXPECT_EQ(edit->GetSelectedModelAxisScale(c.axis, scale), 1);
        EXPECT_EQ(degrees, c.degrees);
        EXPECT_EQ(scale, c.scale);
    }
    int overall = -1;
    // The overload without an axis reads the overall scale, which is stored apart from the three
    // axis values.
    EXPECT_EQ(edit->GetSelectedModelAxisScale(overall), 1);
    EXPECT_EQ(overall, 140);
    ZEMRGePoint3d centre;
    EXPECT_EQ(edit->GetSelectedModelCenterPoint(centre), 1);
    EXPECT_NEAR(centre.x, 1.0, 1e-12);
    EXPECT_NEAR(centre.y, 2.0, 1e-12);
    EXPECT_NEAR(centre.z, 3.0, 1e-12);
}

TEST_F(ModelQueriesTest, RangesAreCopiedFromTheEntityInAxisOrder) {
    testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 4, 5});
    MoveRange move;
    ScaleRange scale;

    // The ranges are fetched before the table below is built, because the table copies their
    // numbers when it is initialised.
    ASSERT_EQ(edit->GetSelectedModelMoveRange(move), 1);
    ASSERT_EQ(edit->GetSelectedModelAxisScaleRange(scale), 1);

    double min = 0.0;
    double max = 0.0;
    const struct {
        // A pointer to member lets one loop call all seven range queries, each paired with the
        // fields it should have filled. The values are compared exactly, as they are copied and
        // not recalculated.
        void (ZEMRDBPrint::*query)(double&, double&);
        double gotMin;
        double gotMax;
    } cases[] = {
        {&ZEMRDBPrint::GetXMoveRange, move.xMin, move.xMax},
        {&ZEMRDBPrint::GetYMoveRange, move.yMin, move.yMax},
        {&ZEMRDBPrint::GetZMoveRange, move.zMin, move.zMax},
        {&ZEMRDBPrint::GetXScaleRange, scale.xMin, scale.xMax},
        {&ZEMRDBPrint::GetYScaleRange, scale.yMin, scale.yMax},
        {&ZEMRDBPrint::GetZScaleRange, scale.zMin, scale.zMax},
        {&ZEMRDBPrint::GetScaleRange, scale.allMin, scale.allMax},
    };
    int index = 0;
    for (const auto& c : cases) {
        (print->*c.query)(min, max);
        EXPECT_EQ(c.gotMin, min) << index;
        EXPECT_EQ(c.gotMax, max) << index;
        ++index;
    }
    // The X and Y extents differ, so a swapped pair would show.
    EXPECT_NE(move.xMax, move.yMax);
}

TEST_F(ModelQueriesTest, GetterWithAnAxisOtherThanXYZReturnsZeroAndKeepsTheOutput) {
    AddBox({0, 0, 0}, {2, 4, 6});
    // The value 3 stands for all axes, which a setter accepts, but a getter cannot answer with one
    // number for three axes and so treats it like -1 or 8.
    for (int axis : {3, -1, 8}) {
        int degrees = 77;
        int scale = 88;
        EXPECT_EQ(edit->GetSelectedModelAxisDegrees(static_cast<AxisDirection>(axis), degrees), 0);
        EXPECT_EQ(edit->GetSelectedModelAxisScale(static_cast<AxisDirection>(axis), scale), 0);
        EXPECT_EQ(degrees, 77);
        EXPECT_EQ(scale, 88);
    }
}

TEST_F(ModelQueriesTest, SettersChangeTheirAxisAloneOrAllThreeForAxisAll) {
    struct Case {
        int axis;
        // The values expected on each axis after setting 5; they serve for degrees and scale
        // alike. For example, axis 1 gives (0, 5, 0), axis 3 gives (5, 5, 5), and 4 or -1 changes
        // nothing.
        int x, y, z;
    } const cases[] = {
        {0, 5, 0, 0}, {1, 0, 5, 0}, {2, 0, 0, 5}, {3, 5, 5, 5}, {4, 0, 0, 0}, {-1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        db->RemoveAll();
        testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 4, 6});
        // Scale values start at 100 while degrees start at 0, so they are zeroed here to let both
        // share one set of expected numbers.
        print->SetScaleValueXAxis(0);
        print->SetScaleValueYAxis(0);
        print->SetScaleValueZAxis(0);

        edit->SetSelectedModelAxisDegrees(static_cast<AxisDirection>(c.axis), 5);
        edit->SetSelectedModelAxisScale(static_cast<AxisDirection>(c.axis), 5);

        EXPECT_EQ(print->GetDegreesXAxis(), c.x);
        EXPECT_EQ(print->GetDegreesYAxis(), c.y);
        EXPECT_EQ(print->GetDegreesZAxis(), c.z);
        EXPECT_EQ(print->GetScaleValueXAxis(), c.x);
        EXPECT_EQ(print->GetScaleValueYAxis(), c.y);
        EXPECT_EQ(print->GetScaleValueZAxis(), c.z);
        // Setting the values must not touch the geometry: no rotate or scale call reaches the
        // entity.
        EXPECT_TRUE(print->m_calls.empty());
    }
}

TEST_F(ModelQueriesTest, WithTwoModelsSelectedGettersFailAndSettersDoNothing) {
    testentity::RecordingPrint* a = AddBox({0, 0, 0}, {2, 4, 6});
    testentity::RecordingPrint* b = AddBox({0, 0, 0}, {2, 4, 6});
    MoveRange move;
    // The number 42 marks the outputs, so a getter that wrote something before it noticed the
    // second model would be caught.
    move.xMin = 42;
    ScaleRange scale;
    scale.allMax = 42;
    ZEMRGePoint3d centre(42, 42, 42);
    int value = 42;

    EXPECT_EQ(edit->GetSelectedModelMoveRange(move), 0);
    EXPECT_EQ(edit->GetSelectedModelAxisScaleRange(scale), 0);
    EXPECT_EQ(edit->GetSelectedModelCenterPoint(centre), 0);
    EXPECT_EQ(edit->GetSelectedModelAxisDegrees(AxisX, value), 0);
    EXPECT_EQ(edit->GetSelectedModelAxisScale(AxisX, value), 0);
    EXPECT_EQ(edit->GetSelectedModelAxisScale(value), 0);
    edit->SetSelectedModelAxisDegrees(AxisAll, 9);
    edit->SetSelectedModelAxisScale(AxisAll, 9);
    edit->SetSelectedModelAxisScale(9);

    EXPECT_EQ(move.xMin, 42);
    EXPECT_EQ(scale.allMax, 42);
    EXPECT_EQ(centre.x, 42);
    EXPECT_EQ(value, 42);
    for (ZEMRDBPrint* print : {static_cast<ZEMRDBPrint*>(a), static_cast<ZEMRDBPrint*>(b)}) {
        // A new print has 0 degrees and a scale of 100, so these values show that none of the
        // setters reached either model.
        EXPECT_EQ(print->GetDegreesXAxis(), 0);
        EXPECT_EQ(print->GetScaleValueZAxis(), 100);
        EXPECT_EQ(print->GetScaleValue(), 100);
    }
}

// Two entities are selected but only one is a print, so the single-model rule still holds and the
// getter answers from that print.
TEST_F(ModelQueriesTest, SelectedEntityThatIsNoPrintDoesNotCountAsASecondModel) {
    AddMarker();
    testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 4, 6});
    print->SetDegreesZAxis(15);
    int degrees = 0;

    EXPECT_EQ(edit->GetSelectedModelAxisDegrees(AxisZ, degrees), 1);
    EXPECT_EQ(degrees, 15);
}

TEST_F(ModelQueriesTest, SelectedEntityThatIsNoPrintAloneGivesNoModel) {
    testentity::RecordingMarker* marker = AddMarker();
    ZEMRGePoint3d centre(5, 5, 5);

    EXPECT_EQ(edit->GetSelectedModelCenterPoint(centre), 0);
    EXPECT_EQ(centre.x, 5);
    // The marker is passed over by its type alone, without being asked for its centre or bounds.
    EXPECT_TRUE(marker->m_calls.empty());
}

// With no selection the value is compared with 0: a difference of 0.0000005 either way counts as
// equal and 1.0 does not. An axis outside X, Y and Z answers 1 even for the value 0, and so does
// NaN, which is never equal to anything.
TEST_F(ModelQueriesTest, NeedMoveWithNothingSelectedComparesAgainstTheOrigin) {
    const struct {
        double value;
        int axis;
        int expected;
    } cases[] = {
        {0.0000005, 0, 0},
        {1.0, 0, 1},
        {-0.0000005, 2, 0},
        {0.0, 3, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edit->IsSelecttedModelNeedMove(c.value, static_cast<AxisDirection>(c.axis)),
                  c.expected)
            << c.value << " axis " << c.axis;
    }
}

TEST_F(ModelQueriesTest, NeedMoveComparesWithTheSelectedModelsCentre) {
    // The centre is (1, 2, 3). On Y the value 2.0 matches and 2.01 does not; on Z a difference of
    // 5e-7 is within the tolerance. On X the value 0.0 needs a move because the centre is at 1, so
    // the origin is no longer the reference.
    AddBox({0, 0, 0}, {2, 4, 6});

    EXPECT_EQ(edit->IsSelecttedModelNeedMove(2.0, AxisY), 0);
    EXPECT_EQ(edit->IsSelecttedModelNeedMove(2.01, AxisY), 1);
    EXPECT_EQ(edit->IsSelecttedModelNeedMove(3.0 + 5e-7, AxisZ), 0);
    EXPECT_EQ(edit->IsSelecttedModelNeedMove(0.0, AxisX), 1);
}

} // namespace
