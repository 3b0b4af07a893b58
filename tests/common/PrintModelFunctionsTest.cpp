/*
 * Checks the free functions of ZEMRCAD against the entity database and a second mesh store, both
 * reached through accessors that hand out shared objects. The fixture empties both before and
 * after the test, since meshes left there would change the counts of whatever runs next. The test
 * goes from an empty database through adding, removing and merging meshes back to an empty one, so
 * each stage relies on the state the one before it left.
 */
#include <common/ZEMRPrintModelFunctions.h>

#include <entitydb/ZEMRDatabase.h>
#include <fileio/ZEMRPrintMode.h>
#include <modelop/ZEMRModelOperation.h>

#include <gtest/gtest.h>

#include "TempDirectory.h"

#include <string>

namespace {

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

// The free functions hand on to the members, which the model operations'
// tests cover: one call of each shows they reach them with their arguments
// and give back their results.
TEST_F(PrintModelFunctions, FreeFunctionsGiveTheMembersResults) {
    // The starting values are not the defaults, which shows what the empty case touches: count is
    // overwritten with 0, while path keeps its text.
    CString path(u"keep");
    int count = 5;
    EXPECT_EQ(ZEMRCAD::GetPrintModelPathAndCount(path, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(path, CString(u"keep"));

    const std::string name = PathOf("cube.stl");
    db->AddPrint(name, Facets(2, 0));
    db->AddPrint("b", Facets(3, 10));
    // Neither this removed mesh nor the one in the store may count: two prints remain, and the
    // merged file holds 2 + 3 = 5 facets, where either of the others would make it 6.
    db->Remove(db->AddPrint("gone", Facets(1, 20)));
    store->Add(999, Facets(1, 50));
    CString memberPath;
    int memberCount = 0;
    EXPECT_EQ(ZEMRCAD::GetPrintModelPathAndCount(path, count), 1);
    edit->GetPrintModelPathAndCount(memberPath, memberCount);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(path, memberPath);

    const std::string file = PathOf("merged.stl");
    EXPECT_EQ(ZEMRCAD::MergePrintModel(ZEMRCAD::MultiByteToWideChar_ZEMR(file.c_str())), 1);
    ZEMRGePrint loaded;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(file, loaded), 1);
    EXPECT_EQ(loaded.GetGePrint().size(), 5u);
    EXPECT_EQ(edit->IsModelNeedSaving(), 0);

    db->RemoveAll();
    EXPECT_EQ(ZEMRCAD::MergePrintModel(ZEMRCAD::MultiByteToWideChar_ZEMR(file.c_str())), 0);
}

} // namespace
