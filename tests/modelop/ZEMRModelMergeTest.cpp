#include "ModelFixture.h"
#include "NarrowText.h"
#include "ScopedEnvironment.h"
#include "TempDirectory.h"

#include <fileio/ZEMRPrintMode.h>
#include <fileio/ZEMRStlProgress.h>
#include <platform/Module.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

class ModelMergeTest : public ModelFixture {
protected:
    std::string PathOf(const char* name) const { return m_dir.File(name); }

    static CString Wide(const std::string& text) {
        return ZEMRCAD::MultiByteToWideChar_ZEMR(text.c_str());
    }

    ZEMRDBEntityReset* store = ZEMRDBEntityReset::getInstance();
    TempDirectory m_dir{"zemr-merge-"};
};

TEST_F(ModelMergeTest, MergeWritesAllModelsAndStoresEachOwnMesh) {
    testentity::RecordingPrint* a = AddBox({0, 0, 0}, {1, 1, 1}, false);
    testentity::RecordingPrint* b = AddBox({5, 0, 0}, {7, 1, 1}, false);
    testentity::RecordingPrint* c = AddBox({-5, -5, 0}, {-4, -3, 2}, false);
    b->Move(ZEMRGePoint3d(0, 3, 0));
    const std::string file = PathOf("merged.stl");

    EXPECT_EQ(edit->MergePrintModel(Wide(file)), 1);

    ZEMRGePrint loaded;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(file, loaded), 1);
    EXPECT_EQ(loaded.GetGePrint().size(), 36u);
    // The file holds the models in the database's order, each as it stands.
    EXPECT_NEAR(loaded.GetGePrint()[12].vertex[0].y, b->GetPrint().GetGePrint()[0].vertex[0].y,
                1e-6);
    EXPECT_EQ(store->GetCount(), 3);
    for (testentity::RecordingPrint* print : {a, b, c}) {
        ZEMRGePrint stored;
        ASSERT_EQ(store->GetGePrint(print->GetEventId(), stored), 1);
        EXPECT_EQ(testmesh::MaxVertexDistance(stored, print->GetPrint()), 0.0);
    }
    EXPECT_EQ(edit->IsModelNeedSaving(), 0);
}

TEST_F(ModelMergeTest, MergeOfSomeIdsWritesThoseModelsAlone) {
    testentity::RecordingPrint* a = AddBox({0, 0, 0}, {1, 1, 1}, false);
    AddBox({5, 0, 0}, {7, 1, 1}, false);
    testentity::RecordingPrint* c = AddBox({-5, -5, 0}, {-4, -3, 2}, false);
    const std::string file = PathOf("plate.stl");
    ZEMRStlProgress progress;
    std::string why;

    EXPECT_EQ(edit->MergePrintModel(Wide(file), {c->GetEventId(), a->GetEventId()}, why, progress),
              1)
        << why;

    ZEMRGePrint loaded;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(file, loaded), 1);
    ASSERT_EQ(loaded.GetGePrint().size(), 24u);
    // In the database's order: a, then c.
    EXPECT_NEAR(loaded.GetGePrint()[0].vertex[0].x, a->GetPrint().GetGePrint()[0].vertex[0].x,
                1e-6);
    EXPECT_NEAR(loaded.GetGePrint()[12].vertex[0].x, c->GetPrint().GetGePrint()[0].vertex[0].x,
                1e-6);
    EXPECT_EQ(store->GetCount(), 2);

    EXPECT_EQ(edit->MergePrintModel(Wide(PathOf("none.stl")), {999}, why, progress), 0);
    EXPECT_EQ(why, "there is no model to merge");
    EXPECT_FALSE(fs::exists(PathOf("none.stl")));
}

TEST_F(ModelMergeTest, MergeWithNoPrintEntityEmptiesTheStoreAndFails) {
    store->Add(4, testmesh::Box({0, 0, 0}, {1, 1, 1}));
    AddMarker();
    const std::string file = PathOf("none.stl");

    EXPECT_EQ(edit->MergePrintModel(Wide(file)), 0);

    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ModelMergeTest, MergeThatCannotWriteEmptiesTheStoreAndReportsChanged) {
    AddBox({0, 0, 0}, {1, 1, 1}, false);
    const std::string file = PathOf("missing-dir/PrintModel.stl");

    EXPECT_EQ(edit->MergePrintModel(Wide(file)), 0);

    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_EQ(edit->IsModelNeedSaving(), 1);
}

// The reason of a merge or save that fails, and none after one that works.
TEST_F(ModelMergeTest, MergeAndSaveGiveTheReasonOfAFailure) {
    struct Case {
        const char* name;
        int models;       // boxes added, each named as the file of a lone model
        const char* file; // where the merge writes
        bool save;        // SaveModel instead of MergePrintModel
        int result;
        const char* reasonPart; // found in the reason; empty: no reason
    } const cases[] = {
        {"merge of no model", 0, "none.stl", false, 0, "no model"},
        {"merge into a missing folder", 2, "missing-dir/merged.stl", false, 0, "cannot be written"},
        {"merge that works", 2, "merged.stl", false, 1, ""},
        {"save of no model", 0, "none.stl", true, 1, ""},
        {"save into a missing folder", 1, "missing-dir/cube.stl", true, 0, "cannot be written"},
        {"save that works", 1, "cube.stl", true, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->RemoveAll();
        const std::string file = PathOf(c.file);
        for (int i = 0; i < c.models; ++i) {
            AddBox({i * 2.0, 0, 0}, {i * 2.0 + 1, 1, 1}, false)->SetName(file);
        }
        std::string why = "earlier reason";

        const int result = c.save ? edit->SaveModel(why) : edit->MergePrintModel(Wide(file), why);

        EXPECT_EQ(result, c.result);
        if (*c.reasonPart == '\0') {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.reasonPart), std::string::npos) << why;
        }
        EXPECT_EQ(fs::exists(file), c.result == 1 && c.models > 0);
    }
}

// A mesh the STL writer refuses (a coordinate a float cannot hold): the
// writer's reason, and nothing counts as saved.
TEST_F(ModelMergeTest, MergeOfAMeshTheWriterRefusesGivesItsReason) {
    testentity::RecordingPrint* print = AddBox({0, 0, 0}, {1, 1, 1}, false);
    print->GetPrint().GetGePrint()[3].vertex[1].x = 1e39;
    const std::string file = PathOf("huge.stl");
    std::string why;

    EXPECT_EQ(edit->MergePrintModel(Wide(file), why), 0);

    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(store->GetCount(), 0);
}

TEST_F(ModelMergeTest, SaveModelOfOneModelWritesToItsOwnName) {
    testentity::RecordingPrint* print = AddBox({0, 0, 0}, {1, 2, 3}, false);
    const std::string file = PathOf("cube.stl");
    print->SetName(file);

    edit->SaveModel();

    ZEMRGePrint loaded;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(file, loaded), 1);
    EXPECT_EQ(loaded.GetGePrint().size(), 12u);
    EXPECT_EQ(edit->IsModelNeedSaving(), 0);
}

TEST_F(ModelMergeTest, SaveModelWithNoModelTouchesNothing) {
    store->Add(4, testmesh::Box({0, 0, 0}, {1, 1, 1}));

    edit->SaveModel();

    EXPECT_EQ(store->GetCount(), 1);
}

TEST_F(ModelMergeTest, NeedSavingSeesEveryChangeAboveTheTolerance) {
    const auto turnAboutZ = [](double degrees) {
        return [degrees](ZEMRDBPrint& p) {
            ZEMRGePoint3d centre;
            p.GetCenterPoint(centre);
            p.RotateBy(degrees, ZEMRGeVector3d(0, 0, 1), centre);
        };
    };
    struct Case {
        const char* name;
        std::function<void(ZEMRDBPrint&)> change;
        int expected;
    } const cases[] = {
        {"nothing", [](ZEMRDBPrint&) {}, 0},
        {"move 0.00005", [](ZEMRDBPrint& p) { p.Move(ZEMRGePoint3d(0.00005, 0, 0)); }, 0},
        {"move 0.001", [](ZEMRDBPrint& p) { p.Move(ZEMRGePoint3d(0, 0.001, 0)); }, 1},
        // A cube turned about its vertical axis keeps its bounding box.
        {"turn 90", turnAboutZ(90), 1},
        {"turn 180", turnAboutZ(180), 1},
        {"scale", [](ZEMRDBPrint& p) { p.Scale(1.01); }, 1},
        {"no facets", [](ZEMRDBPrint& p) { p.SetPrint(ZEMRGePrint()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->RemoveAll();
        AddBox({5, 5, 5}, {6, 6, 6}, false);
        testentity::RecordingPrint* print = AddBox({-1, -1, 0}, {1, 1, 2}, false);
        ASSERT_EQ(edit->MergePrintModel(Wide(PathOf("state.stl"))), 1);

        c.change(*print);

        EXPECT_EQ(edit->IsModelNeedSaving(), c.expected);
    }
}

TEST_F(ModelMergeTest, ModelAddedAfterTheMergeCountsAsChanged) {
    AddBox({0, 0, 0}, {1, 1, 1}, false);
    ASSERT_EQ(edit->MergePrintModel(Wide(PathOf("state.stl"))), 1);

    AddBox({3, 0, 0}, {4, 1, 1}, false);

    EXPECT_EQ(edit->IsModelNeedSaving(), 1);
}

// The database interface gives no way to list the reset store, so a removed
// model goes unnoticed; the remaining models are still compared.
TEST_F(ModelMergeTest, ModelRemovedAfterTheMergeIsNotNoticed) {
    testentity::RecordingPrint* kept = AddBox({0, 0, 0}, {1, 1, 1}, false);
    testentity::RecordingPrint* removed = AddBox({3, 0, 0}, {4, 1, 1}, false);
    ASSERT_EQ(edit->MergePrintModel(Wide(PathOf("state.stl"))), 1);

    db->Remove(removed->GetEventId());
    EXPECT_EQ(edit->IsModelNeedSaving(), 0);

    kept->Move(ZEMRGePoint3d(0.001, 0, 0));
    EXPECT_EQ(edit->IsModelNeedSaving(), 1);
}

// The comparison is against what the reset store holds, read model by model.
TEST_F(ModelMergeTest, NeedSavingComparesWithTheStoredMeshes) {
    AddBox({0, 0, 0}, {1, 1, 1}, false);
    testentity::RecordingPrint* second = AddBox({3, 0, 0}, {4, 1, 1}, false);
    ASSERT_EQ(edit->MergePrintModel(Wide(PathOf("state.stl"))), 1);
    ASSERT_EQ(edit->IsModelNeedSaving(), 0);

    ZEMRGePrint other = second->GetPrint();
    other.GetGePrint().pop_back();
    ZEMRDBEntityReset::getInstance()->Add(second->GetEventId(), other);
    EXPECT_EQ(edit->IsModelNeedSaving(), 1);

    ZEMRDBEntityReset::getInstance()->Add(second->GetEventId(), second->GetPrint());
    EXPECT_EQ(edit->IsModelNeedSaving(), 0);
}

TEST_F(ModelMergeTest, NeedSavingWithNoModelIsZero) {
    EXPECT_EQ(edit->IsModelNeedSaving(), 0);
}

TEST_F(ModelMergeTest, PrintModelPathAndCountFollowTheNumberOfModels) {
    CString path(u"unchanged");
    int count = 9;
    EXPECT_EQ(edit->GetPrintModelPathAndCount(path, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(path == CString(u"unchanged"));
    EXPECT_EQ(edit->GetPrintModelNumber(), 0);

    AddMarker();
    testentity::RecordingPrint* only = AddBox({0, 0, 0}, {1, 1, 1}, false);
    only->SetName("models/cube.stl");
    EXPECT_EQ(edit->GetPrintModelPathAndCount(path, count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(path == CString(u"models/cube.stl"));

    AddBox({0, 0, 0}, {1, 1, 1}, false);
    // The program directory, worked out here: on Windows the test program's
    // folder, elsewhere the folder ZEMR_HOME names.
#ifdef _WIN32
    const std::string program = Narrow(platform::ProgramFilePath());
    const std::string directory = program.substr(0, program.find_last_of('\\') + 1);
#else
    ScopedEnvironment environment;
    environment.Set("ZEMR_HOME", m_dir.Path().string());
    const std::string directory = m_dir.Path().string() + "/";
#endif
    const char separator = platform::kPathSeparator == u'\\' ? '\\' : '/';
    EXPECT_EQ(edit->GetPrintModelPathAndCount(path, count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(edit->GetPrintModelNumber(), 2);
    EXPECT_EQ(Narrow(path), directory + "PrintModel" + separator + "PrintModel.stl");
}

TEST_F(ModelMergeTest, ScratchPathsAreTheFixedOnesOfThePlatform) {
    const bool windows = platform::kPathSeparator == u'\\';
    const CString model = windows ? CString(u"C:\\LumoraData\\ScratchModel.stl")
                                  : CString(u"/var/tmp/LumoraData/ScratchModel.stl");
    const CString gcode = windows ? CString(u"C:\\LumoraData\\ScratchModel.gcode")
                                  : CString(u"/var/tmp/LumoraData/ScratchModel.gcode");

    EXPECT_TRUE(edit->GetModelPath() == model);
    EXPECT_TRUE(edit->GetModelGCodePath() == gcode);
}

} // namespace
