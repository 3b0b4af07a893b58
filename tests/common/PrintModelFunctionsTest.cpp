#include <common/ZEMRPrintModelFunctions.h>

#include <entitydb/ZEMRDatabase.h>
#include <fileio/ZEMRPrintMode.h>
#include <modelop/ZEMRModelOperation.h>
#include <platform/Module.h>

#include <gtest/gtest.h>

#include "CStringUnits.h"
#include "TempDirectory.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A mesh of count facets, the first corner of each at x = offset.
ZEMRGePrint Facets(int count, double offset) {
    std::vector<Triangle> facets;
    for (int i = 0; i < count; ++i) {
        Triangle t{};
        t.vertex[0] = ZEMRGePoint3d(offset, i, 0);
        t.vertex[1] = ZEMRGePoint3d(offset + 1, i, 0);
        t.vertex[2] = ZEMRGePoint3d(offset, i + 1, 1);
        t.normal = ZEMRGeVector3d(0, 0, 1);
        facets.push_back(t);
    }
    ZEMRGePrint mesh;
    mesh.SetGePrint(facets);
    return mesh;
}

class PrintModelFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        db->RemoveAll();
        store->RemoveAll();
    }
    void TearDown() override {
        db->RemoveAll();
        store->RemoveAll();
    }

    std::string PathOf(const char* name) const { return m_dir.File(name); }

    ZEMDBEntityDatabase* db = ZEMDBEntityDatabase::GetInterFace();
    ZEMRDBEntityReset* store = ZEMRDBEntityReset::getInstance();
    ZEMRModelEdit* edit = ZEMRModelEdit::GetModelEditObject();
    TempDirectory m_dir{"zemr-common-merge-"};
};

TEST_F(PrintModelFunctions, NoModelGivesZeroCountAndKeepsThePath) {
    CString path(u"keep"), memberPath(u"keep");
    int count = 5, memberCount = 5;

    const int result = ZEMRCAD::GetPrintModelPathAndCount(path, count);
    const int memberResult = edit->GetPrintModelPathAndCount(memberPath, memberCount);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(result, memberResult);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(path, CString(u"keep"));
}

TEST_F(PrintModelFunctions, OneModelIsSavedUnderItsOwnName) {
    const std::string name = PathOf("cube.stl");
    db->AddPrint(name, Facets(2, 0));
    CString path, memberPath;
    int count = 0, memberCount = 0;

    const int result = ZEMRCAD::GetPrintModelPathAndCount(path, count);
    edit->GetPrintModelPathAndCount(memberPath, memberCount);

    EXPECT_EQ(result, 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path, ZEMRCAD::MultiByteToWideChar_ZEMR(name.c_str()));
    EXPECT_EQ(path, memberPath);
}

TEST_F(PrintModelFunctions, SeveralModelsAreSavedAsThePrintModelOfTheProgramDirectory) {
    for (int i = 0; i < 3; ++i) {
        db->AddPrint("model" + std::to_string(i), Facets(1, 10.0 * i));
    }
    const std::u16string program = Units(platform::ProgramFilePath());
    const std::u16string expected = program.substr(0, program.find_last_of(u"\\/") + 1) +
                                    u"PrintModel" + platform::kPathSeparator + u"PrintModel.stl";
    CString path;
    int count = 0;

    EXPECT_EQ(ZEMRCAD::GetPrintModelPathAndCount(path, count), 1);

    EXPECT_EQ(count, 3);
    EXPECT_EQ(Units(path), expected);
}

TEST_F(PrintModelFunctions, MergeWritesEveryModelAndRefreshesTheStore) {
    db->AddPrint("a", Facets(1, 0));
    db->AddPrint("b", Facets(2, 10));
    db->AddPrint("c", Facets(3, 20));
    store->Add(999, Facets(1, 50));
    const std::string file = PathOf("merged.stl");

    const int result = ZEMRCAD::MergePrintModel(ZEMRCAD::MultiByteToWideChar_ZEMR(file.c_str()));

    EXPECT_EQ(result, 1);
    ZEMRGePrint loaded;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(file, loaded), 1);
    EXPECT_EQ(loaded.GetGePrint().size(), 6u);
    EXPECT_EQ(store->GetCount(), 3);
    EXPECT_EQ(edit->IsModelNeedSaving(), 0);
}

TEST_F(PrintModelFunctions, MergeWithoutModelsEndsAsTheMemberDoes) {
    store->Add(1, Facets(1, 0));
    const std::string file = PathOf("none.stl");
    const CString path = ZEMRCAD::MultiByteToWideChar_ZEMR(file.c_str());

    const int result = ZEMRCAD::MergePrintModel(path);
    const bool written = fs::exists(file);
    const int memberResult = edit->MergePrintModel(path);

    EXPECT_EQ(result, memberResult);
    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_FALSE(written);
}

} // namespace
