// The plate session driven in-process: what it knows of each model after each edit.
#include "TempDirectory.h"

#include <cli/PlateSession.h>
#include <cli/Progress.h>

#include <entitydb/ZEMRDBPrint.h>
#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGeFootprint.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace zemrcli;

std::string Example(const std::string& name) {
    return std::string(ZEMR_EXAMPLES_DIR) + "/" + name;
}

ZEMRPrintSettings Platform(double width, double depth, double height) {
    ZEMRPrintSettings settings;
    settings.width = width;
    settings.depth = depth;
    settings.height = height;
    return settings;
}

PlateEdit Edit(PlateEdit::Kind kind, int axis = 0, double value = 0) {
    PlateEdit edit;
    edit.kind = kind;
    edit.axis = axis;
    edit.value = value;
    edit.text = "the edit";
    return edit;
}

constexpr int kX = 0;
constexpr int kZ = 2;
constexpr int kAll = 3;

double Normalised(double degrees) {
    const double turn = std::fmod(degrees, 360.0);
    return turn < 0 ? turn + 360.0 : turn;
}

class PlateSessionTest : public testing::Test {
protected:
    const CommandContext context{"zemr plate"};
    Progress progress;
};

TEST_F(PlateSessionTest, FootprintFollowsTurnsAboutZAndMovesAndIsMeasuredAgainOtherwise) {
    PlateSession session(context, Platform(200, 200, 200));
    session.Load(Example("bracket.stl"), progress, 1, 1);
    session.MeasureFootprints();
    const double firstTurn = session.Models()[0].footprint->Turn();
    const double firstArea =
        session.Models()[0].footprint->Width() * session.Models()[0].footprint->Depth();

    // A turn of 7 degrees: no 5-degree search gives that turn, so it was carried.
    session.Apply(Edit(PlateEdit::Rotate, kZ, 7));
    session.Apply(Edit(PlateEdit::Move, kX, 30));
    const PlateModel& model = session.Models()[0];
    EXPECT_NEAR(model.footprint->Turn(), Normalised(firstTurn - 7), 1e-9);
    double lowest = 1e300, highest = -1e300;
    for (const ZEMRGePoint2d& p : model.footprint->Hull()) {
        lowest = std::min(lowest, p.x);
        highest = std::max(highest, p.x);
    }
    EXPECT_NEAR(lowest, model.min.x, 1e-9);
    EXPECT_NEAR(highest, model.max.x, 1e-9);
    // The box turned with the model, whatever box a new search would find.
    EXPECT_NEAR(model.footprint->Width() * model.footprint->Depth(), firstArea, 1e-6);

    // A turn about X changes the view from above: measured again.
    session.Apply(Edit(PlateEdit::Rotate, kX, 90));
    const ZEMRGeFootprint again(session.Models()[0].print->GetPrint());
    EXPECT_EQ(session.Models()[0].footprint->Turn(), again.Turn());
    ASSERT_EQ(session.Models()[0].footprint->Hull().size(), again.Hull().size());
    for (std::size_t i = 0; i < again.Hull().size(); ++i) {
        EXPECT_EQ(session.Models()[0].footprint->Hull()[i].x, again.Hull()[i].x);
        EXPECT_EQ(session.Models()[0].footprint->Hull()[i].y, again.Hull()[i].y);
    }

    // So does a scale of all three axes.
    session.Apply(Edit(PlateEdit::Scale, kAll, 2));
    EXPECT_NEAR(session.Models()[0].footprint->Width() * session.Models()[0].footprint->Depth(),
                4 * again.Width() * again.Depth(), 1e-6);
}

TEST_F(PlateSessionTest, FootprintsAreMeasuredOnlyWhenAsked) {
    PlateSession session(context, Platform(200, 200, 200));
    session.Load(Example("cube.stl"), progress, 1, 2);
    session.Load(Example("cylinder.stl"), progress, 2, 2);
    session.Apply(Edit(PlateEdit::Rotate, kZ, 30));
    EXPECT_FALSE(session.Models()[0].footprint);

    session.Apply(Edit(PlateEdit::Arrange));

    for (const PlateModel& model : session.Models()) {
        ASSERT_TRUE(model.footprint);
        EXPECT_NEAR(model.min.z, 0.0, 1e-9);
    }
}

TEST_F(PlateSessionTest, WaysOffThePlatformFollowTheSettingsGivenAndTheEdits) {
    // A 20 mm cube on a platform 50 wide: 20 mm off centre in X it leaves it.
    PlateSession session(context, Platform(50, 100, 15));
    session.Load(Example("cube.stl"), progress, 1, 1);
    session.Apply(Edit(PlateEdit::Center));
    ASSERT_EQ(session.Models()[0].offPlatform.size(), 1u);
    EXPECT_EQ(session.Models()[0].offPlatform[0].way, ZEMROffPlatform::Way::AboveHeight);
    EXPECT_EQ(session.Models()[0].offPlatform[0].limit, 15.0);

    session.Apply(Edit(PlateEdit::Move, kX, 20));

    const std::vector<ZEMROffPlatform>& ways = session.Models()[0].offPlatform;
    ASSERT_EQ(ways.size(), 2u);
    EXPECT_EQ(ways[0].way, ZEMROffPlatform::Way::BeyondX);
    EXPECT_NEAR(ways[0].low, 10.0, 1e-9);
    EXPECT_NEAR(ways[0].high, 30.0, 1e-9);
    EXPECT_EQ(ways[0].limit, 25.0);
    EXPECT_EQ(session.OffPlatformCount(), 1u);
    EXPECT_EQ(session.Platform().width, 50.0);
}

TEST_F(PlateSessionTest, KnowsEachModelAsLoaded) {
    PlateSession session(context, Platform(200, 200, 200));
    EXPECT_EQ(session.Load(Example("cube.stl"), progress, 1, 2), 1u);
    const PlateModel& cube = session.Models().back();
    EXPECT_EQ(cube.load.format, ZEMRPrintMode::LoadReport::Format::Ascii);
    EXPECT_EQ(cube.format, SourceFile::Format::StlAscii);
    EXPECT_EQ(cube.name, Example("cube.stl"));
    EXPECT_TRUE(cube.health.IsWatertight());
    EXPECT_EQ(cube.facets, 12u);
    EXPECT_EQ(cube.loadedExtent[0], 20.0);
    session.Load(Example("bar.stl"), progress, 2, 2);
    const PlateModel& bar = session.Models().back();
    EXPECT_EQ(bar.id, cube.id + 1);
    EXPECT_EQ(session.Facets(), cube.facets + bar.facets);
    EXPECT_EQ(session.Models()[0].print->GetModeSelectState(), 1);
}

TEST_F(PlateSessionTest, EditThatLeavesAModelUnsavableFailsNamingIt) {
    PlateSession session(context, Platform(200, 200, 200));
    session.Load(Example("cube.stl"), progress, 1, 1);
    const int id = session.Models().back().id;
    PlateEdit scale = Edit(PlateEdit::Scale, kAll, 1e300);
    scale.text = "--scale all=1e300";
    try {
        session.Apply(scale);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        const std::string what = failure.what();
        EXPECT_NE(what.find("--scale all=1e300 leaves model " + std::to_string(id) + " ("),
                  std::string::npos)
            << what;
        EXPECT_NE(what.find("cube.stl"), std::string::npos) << what;
    }
}

// At the moment of writing, an output must not be a model file or an output written before,
// whatever the names say: a file system that folds case, or a link made meanwhile, joins
// names the checks before the work could not tell apart. Hard links made after the load
// stand in for both here.
TEST_F(PlateSessionTest, OutputThatIsNowAModelOrAnEarlierOutputIsRefusedAtWriteTime) {
    TempDirectory dir;
    const std::string model = dir.File("cube.stl");
    TempDirectory::Write(model, TempDirectory::Read(Example("cube.stl")));
    const std::string original = TempDirectory::Read(model);
    PlateSession session(context, Platform(200, 200, 200));
    session.Load(model, progress, 1, 1);

    std::filesystem::create_hard_link(model, dir.File("out.stl"));
    EXPECT_THROW(session.Save(dir.File("out.stl"), false, false, progress), Failure);
    EXPECT_EQ(TempDirectory::Read(model), original);

    session.Save(dir.File("plate.stl"), false, false, progress);
    std::filesystem::create_hard_link(dir.File("plate.stl"), dir.File("PLATE.svg"));
    const std::string merged = TempDirectory::Read(dir.File("plate.stl"));
    try {
        session.WritePreview(dir.File("PLATE.svg"));
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find("written just before"), std::string::npos)
            << failure.what();
    }
    EXPECT_EQ(TempDirectory::Read(dir.File("plate.stl")), merged);
    EXPECT_THROW(session.CheckWriteTarget(model, "the G-code file", false), Failure);
    EXPECT_EQ(session.Written(), std::vector<std::string>{dir.File("plate.stl")});

    // The one model's own file, with --in-place.
    session.Save(model, false, true, progress);
    EXPECT_EQ(session.Written().size(), 2u);
}

// What edits a model takes, and where its bottom ends, with and without setting it down.
struct SettleCase {
    const char* name;
    const char* file;
    std::vector<PlateEdit> edits;
    bool settles;   // SettleDown sets it on Z = 0
    double fileLow; // its bottom as loaded
};

class PlateSessionSettle : public testing::TestWithParam<SettleCase> {};

TEST_P(PlateSessionSettle, ModelATurnScaleOrResetTookOffTheFloorIsSetBackDown) {
    const SettleCase& c = GetParam();
    const CommandContext context{"zemr plate"};
    Progress progress;
    PlateSession session(context, Platform(200, 200, 200));
    session.Load(Example(c.file), progress, 1, 1);
    ASSERT_NEAR(session.Models()[0].min.z, c.fileLow, 1e-9);
    for (const PlateEdit& edit : c.edits) {
        session.Apply(edit);
    }
    const double before = session.Models()[0].min.z;

    session.SettleDown();

    const double after = session.Models()[0].min.z;
    if (c.settles) {
        EXPECT_GT(std::abs(before), 1e-3) << "the edits left it on the floor already";
        EXPECT_NEAR(after, 0.0, 1e-9);
    } else {
        EXPECT_EQ(after, before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PlateSessionSettle,
    testing::Values(
        SettleCase{"TurnAboutX", "cube.stl", {Edit(PlateEdit::Rotate, kX, 45)}, true, 0},
        SettleCase{"ScaleAll", "cube.stl", {Edit(PlateEdit::Scale, kAll, 2)}, true, 0},
        SettleCase{
            "DroppedThenTurnedAndStretched",
            "bar.stl",
            {Edit(PlateEdit::Drop), Edit(PlateEdit::Rotate, kX, 90), Edit(PlateEdit::Scale, kZ, 3)},
            true,
            5},
        SettleCase{"FloatingInItsFile", "bar.stl", {Edit(PlateEdit::Rotate, kX, 30)}, false, 5},
        SettleCase{"RaisedThenTurned",
                   "cube.stl",
                   {Edit(PlateEdit::Move, kZ, 60), Edit(PlateEdit::Rotate, kX, 45)},
                   false,
                   0},
        SettleCase{"TurnedThenRaised",
                   "cube.stl",
                   {Edit(PlateEdit::Rotate, kX, 45), Edit(PlateEdit::Move, kZ, 60)},
                   false,
                   0}),
    [](const testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

TEST_F(PlateSessionTest, FileThatDoesNotLoadFailsNamingIt) {
    TempDirectory dir;
    const std::string text = dir.File("notes.stl");
    TempDirectory::Write(text, "solid x\nno facets here\nendsolid x\n");
    PlateSession session(context, Platform(200, 200, 200));
    try {
        session.Load(text, progress, 1, 1);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_NE(std::string(failure.what()).find(text), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(session.Models().empty());
}

} // namespace
