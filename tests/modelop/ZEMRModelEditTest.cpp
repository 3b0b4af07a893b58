/*
 * Runs the edit, reset and platform commands on boxes of known size and compares the logged calls
 * and the resulting bounds with values worked out by hand. A box's log starts empty, because
 * filling and naming a print is not recorded, so one command should leave exactly one call per
 * selected model. Tests that loop over cases empty the database first; otherwise boxes of earlier
 * cases would still be selected and take part in the command.
 */
#include "ModelFixture.h"

#include <string>

namespace {

using ModelEditTest = ModelFixture;

TEST_F(ModelEditTest, TranslatePutsTheBoxCentreAtTheValueOnTheAxis) {
    // The box centre starts at (1, 2, 3), so the value 7 must replace one coordinate and leave the
    // other two. Along X this is an offset of 6, not of 7: the value is a target position and not
    // a distance.
    struct Case {
        AxisDirection axis;
        ZEMRGePoint3d centre;
    } const cases[] = {
        {AxisX, {7, 2, 3}},
        {AxisY, {1, 7, 3}},
        {AxisZ, {1, 2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.axis));
        db->RemoveAll();
        testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 4, 6});

        edit->ModelEdit(EditTranslate, 7.0, c.axis);

        ASSERT_EQ(print->m_calls.size(), 1u);
        EXPECT_EQ(print->m_calls[0].name, "Move");
        const ZEMRGePoint3d centre = BoxCentre(print);
        EXPECT_NEAR(centre.x, c.centre.x, 1e-9);
        EXPECT_NEAR(centre.y, c.centre.y, 1e-9);
        EXPECT_NEAR(centre.z, c.centre.z, 1e-9);
    }
}

// The first box is centred at x = 0, only 0.04 from the target, and is left alone. The second is
// centred at x = 11 and has to travel -10.96, which shows that a model already in place does not
// end the loop.
TEST_F(ModelEditTest, TranslateLeavesAModelInPlaceAndGoesOnWithTheNext) {
    testentity::RecordingPrint* inPlace = AddBox({-1, -1, 0}, {1, 1, 2});
    testentity::RecordingPrint* far = AddBox({10, -1, 0}, {12, 1, 2});

    edit->ModelEdit(EditTranslate, 0.04, AxisX);

    EXPECT_TRUE(inPlace->m_calls.empty());
    ASSERT_EQ(far->m_calls.size(), 1u);
    EXPECT_NEAR(BoxCentre(far).x, 0.04, 1e-9);
}

// The box centre is at x = 0, so the offset equals the value. The limit itself already counts as a
// move; only a shorter distance is skipped.
TEST_F(ModelEditTest, TranslateByExactlyTheStillDistanceMoves) {
    testentity::RecordingPrint* print = AddBox({-1, -1, 0}, {1, 1, 2});

    edit->ModelEdit(EditTranslate, ZEMRCAD::kStillMoveDistance, AxisX);

    ASSERT_EQ(print->m_calls.size(), 1u);
    EXPECT_DOUBLE_EQ(print->m_calls[0].point.x, ZEMRCAD::kStillMoveDistance);
}

TEST_F(ModelEditTest, TranslateWithAxisAllMovesNothing) {
    testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 4, 6});

    edit->ModelEdit(EditTranslate, 50.0, AxisAll);

    EXPECT_TRUE(print->m_calls.empty());
}

// Three boxes with different centres, all selected, show that the centre is worked out for each
// model and not once for the selection. For the second box it is ((10 + 14) / 2, (10 + 12) / 2, 1)
// = (12, 11, 1).
TEST_F(ModelEditTest, RotateTurnsEachModelAboutItsOwnCentre) {
    testentity::RecordingPrint* a = AddBox({0, 0, 0}, {2, 2, 2});
    testentity::RecordingPrint* b = AddBox({10, 10, 0}, {14, 12, 2});
    testentity::RecordingPrint* c = AddBox({-5, 0, 0}, {-3, 6, 4});
    const struct {
        testentity::RecordingPrint* print;
        ZEMRGePoint3d centre;
    } cases[] = {{a, {1, 1, 1}}, {b, {12, 11, 1}}, {c, {-4, 3, 2}}};

    edit->ModelEdit(EditRotate, 90.0, AxisZ);

    for (const auto& expected : cases) {
        ASSERT_EQ(expected.print->m_calls.size(), 1u);
        const testentity::Call& call = expected.print->m_calls[0];
        EXPECT_EQ(call.name, "RotateBy");
        EXPECT_EQ(call.value, 90.0);
        EXPECT_EQ(call.axis.z, 1.0);
        EXPECT_EQ(call.axis.x, 0.0);
        EXPECT_NEAR(call.point.x, expected.centre.x, 1e-12);
        EXPECT_NEAR(call.point.y, expected.centre.y, 1e-12);
        EXPECT_NEAR(call.point.z, expected.centre.z, 1e-12);
        // Turning a box about its own centre changes its extents but not its middle: the second
        // box, 4 by 2, becomes 2 by 4 around the same point.
        const ZEMRGePoint3d after = BoxCentre(expected.print);
        EXPECT_NEAR(after.x, expected.centre.x, 1e-9);
        EXPECT_NEAR(after.y, expected.centre.y, 1e-9);
    }
}

TEST_F(ModelEditTest, RotateHandsOnTheUnitVectorOfEachAxis) {
    const ZEMRGeVector3d axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The loop index serves both as the axis value and as the index into the expected vectors, so
    // it relies on AxisX, AxisY and AxisZ being 0, 1 and 2.
    for (int axis = 0; axis < 3; ++axis) {
        db->RemoveAll();
        testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 2, 2});

        edit->ModelEdit(EditRotate, 45.0, static_cast<AxisDirection>(axis));

        ASSERT_EQ(print->m_calls.size(), 1u) << axis;
        EXPECT_EQ(print->m_calls[0].axis.x, axes[axis].x) << axis;
        EXPECT_EQ(print->m_calls[0].axis.y, axes[axis].y) << axis;
        EXPECT_EQ(print->m_calls[0].axis.z, axes[axis].z) << axis;
    }
}

// Rotation needs one definite axis. AxisAll and a value outside the enum both end without a call
// on the model.
TEST_F(ModelEditTest, RotateAboutNoneOfTheAxesDoesNothing) {
    testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 2, 2});

    edit->ModelEdit(EditRotate, 90.0, AxisAll);
    edit->ModelEdit(EditRotate, 90.0, static_cast<AxisDirection>(-1));

    EXPECT_TRUE(print->m_calls.empty());
}

TEST_F(ModelEditTest, ScalePassesValueAndAxisOn) {
    // The range includes 3, the value for all axes, which scaling accepts although translating and
    // rotating do not. The axis number reaches the entity unchanged as its scale direction.
    for (int axis = 0; axis <= 3; ++axis) {
        db->RemoveAll();
        testentity::RecordingPrint* a = AddBox({0, 0, 0}, {2, 2, 2});
        testentity::RecordingPrint* b = AddBox({5, 0, 0}, {6, 2, 2});

        edit->ModelEdit(EditScale, 1.5, static_cast<AxisDirection>(axis));

        for (testentity::RecordingPrint* print : {a, b}) {
            ASSERT_EQ(print->m_calls.size(), 1u) << axis;
            EXPECT_EQ(print->m_calls[0].name, "ScaleAxis");
            EXPECT_EQ(print->m_calls[0].value, 1.5);
            EXPECT_EQ(print->m_calls[0].direction, axis);
        }
    }
}

TEST_F(ModelEditTest, UnknownStylesDoNothing) {
    testentity::RecordingPrint* print = AddBox({0, 0, 0}, {2, 2, 2});
    // The box is moved first so that there is something to undo: a reset that wrongly took an
    // unknown style for a translation would bring the centre back from 4 to 1. The log is then
    // cleared, so that this setup move does not count.
    print->Move(ZEMRGePoint3d(3, 3, 3));
    print->m_calls.clear();

    for (int style : {3, -1, 100}) {
        edit->ModelEdit(static_cast<EditModelStyle>(style), 10.0, AxisX);
        edit->ModelResettingOperation(static_cast<EditModelStyle>(style));
    }

    EXPECT_TRUE(print->m_calls.empty());
    EXPECT_NEAR(BoxCentre(print).x, 4.0, 1e-12);
}

TEST_F(ModelEditTest, ResetUndoesOnlyItsPartOfTheLowestSelectedId) {
    // Along X the box goes from 0..2 to 10..12 by the move, then to 9..13 by the scale about x =
    // 11. Undoing the move gives -1..3, undoing the scale gives 10..12, and undoing the rotation
    // leaves 9..13 because nothing was turned.
    struct Case {
        EditModelStyle style;
        ZEMRGePoint3d min; // of the first model after the reset
    } const cases[] = {
        // Moved by (10, 0, 0), then scaled by 2 along X about its own centre.
        {EditTranslate, {-1, 0, 0}},
        {EditScale, {10, 0, 0}},
        {EditRotate, {9, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        db->RemoveAll();
        testentity::RecordingPrint* first = AddBox({0, 0, 0}, {2, 2, 2});
        testentity::RecordingPrint* second = AddBox({0, 0, 0}, {2, 2, 2});
        for (ZEMRDBPrint* print :
             {static_cast<ZEMRDBPrint*>(first), static_cast<ZEMRDBPrint*>(second)}) {
            print->Move(ZEMRGePoint3d(10, 0, 0));
            print->Scale(2.0, ScaleX);
        }

        edit->ModelResettingOperation(c.style);

        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        first->GetMinMaxPoint(min, max);
        EXPECT_NEAR(min.x, c.min.x, 1e-9);
        // The second box got the same move and scale and is selected too, but it keeps its minimum
        // of 9, since a reset acts on one model only.
        second->GetMinMaxPoint(min, max);
        EXPECT_NEAR(min.x, 9.0, 1e-9);
    }
}

TEST_F(ModelEditTest, MoveModelCheckedToPlatfromSetsTheSelectedModelsDown) {
    testentity::RecordingPrint* selected = AddBox({0, 0, 4}, {1, 1, 5});
    // An identical box that is not selected serves as the control: its bottom has to stay at z = 4
    // while the selected one drops to 0.
    testentity::RecordingPrint* other = AddBox({0, 0, 4}, {1, 1, 5}, false);

    edit->MoveModelCheckedToPlatfrom();

    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    selected->GetMinMaxPoint(min, max);
    EXPECT_NEAR(min.z, 0.0, 1e-12);
    other->GetMinMaxPoint(min, max);
    EXPECT_NEAR(min.z, 4.0, 1e-12);
}

TEST_F(ModelEditTest, MoveModelCheckedToPlatfromWithNothingSelectedMovesNothing) {
    testentity::RecordingPrint* print = AddBox({0, 0, 4}, {1, 1, 5}, false);

    edit->MoveModelCheckedToPlatfrom();

    EXPECT_TRUE(print->m_calls.empty());
}

TEST_F(ModelEditTest, SelectedEntityThatIsNoPrintIsSkippedByEveryCommand) {
    // The marker is added and selected before the print, so a command that stopped at it instead
    // of skipping it would leave the print's log short.
    testentity::RecordingMarker* marker = AddMarker();
    testentity::RecordingPrint* print = AddBox({3, 3, 3}, {5, 5, 5});

    edit->ModelEdit(EditTranslate, 20.0, AxisX);
    edit->ModelEdit(EditRotate, 20.0, AxisX);
    // AxisAll is valid for scaling, so this call does reach the print.
    edit->ModelEdit(EditScale, 2.0, AxisAll);
    edit->ModelResettingOperation(EditTranslate);
    edit->MoveModelCheckedToPlatfrom();
    edit->AutoLayout();

    EXPECT_TRUE(marker->m_calls.empty());
    // The print after it was reached by every command.
    EXPECT_GE(print->m_calls.size(), 4u);
}

TEST_F(ModelEditTest, CommandsWithNothingSelectedTouchNoModel) {
    // The box stands off the origin and above the platform, so a command that ignored the
    // selection would have a reason to move it.
    testentity::RecordingPrint* print = AddBox({3, 3, 3}, {5, 5, 5}, false);

    edit->ModelEdit(EditTranslate, 20.0, AxisX);
    edit->ModelEdit(EditRotate, 20.0, AxisX);
    edit->ModelEdit(EditScale, 2.0, AxisAll);
    edit->ModelResettingOperation(EditTranslate);
    edit->AutoLayout();

    EXPECT_TRUE(print->m_calls.empty());
}

// Uses plain TEST without the fixture, because comparing the instance pointers needs no database.
TEST(ModelEditObjectTest, AccessorGivesTheSameInstanceEveryTime) {
    EXPECT_EQ(ZEMRModelEdit::GetModelEditObject(), ZEMRModelEdit::GetModelEditObject());
    EXPECT_NE(ZEMRModelEdit::GetModelEditObject(), nullptr);
}

} // namespace
