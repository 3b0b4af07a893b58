/*
 * Checks how entities are registered, found, selected and set down, how the platform size is read,
 * and how meshes are stored for a later reset. The database and the reset store are each reached
 * through a static accessor and keep their contents between tests, so tests that use them clear
 * them first. Entities are then handled by the id returned on adding. A small marker class stands
 * beside the prints to show what applies to any entity and what to prints alone.
 */
#include "TestMeshes.h"

#include <entitydb/ZEMRDatabase.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// An entity that is not a print: a point marker.
class MarkerEntity : public ZEMRDBEntity {
public:
    void Draw() override {}
    // The two-point form reduces to the offset form, so the position changes in one place.
    void Move(ZEMRGePoint3d from, const ZEMRGePoint3d& to) override {
        Move(ZEMRGePoint3d(to.x - from.x, to.y - from.y, to.z - from.z));
    }
    void Move(const ZEMRGePoint3d& offset) override { m_position += offset; }
    // Turning, transforming and scaling are left empty: these tests need a marker only to have a
    // position and to move.
    void RotateBy(double, const ZEMRGeVector3d&, const ZEMRGePoint3d&) override {}
    void TransFromBy(const ZEMRGeMatrix3d&) override {}
    void Scale(double, Axis_ScaleDirection) override {}
    void Scale(double) override {}
    void GetCenterPoint(ZEMRGePoint3d& centre) override { centre = m_position; }
    void GetMinMaxPoint(ZEMRGePoint3d& min, ZEMRGePoint3d& max) override {
        min = m_position;
        max = m_position;
    }

    // Starts above the plane, so that setting it down on z = 0 is a visible change.
    ZEMRGePoint3d m_position{0.0, 0.0, 5.0};
};

class EntityDatabaseTest : public ::testing::Test {
protected:
    // Clearing before each test removes what other tests may have left, and clearing after it does
    // the same for those that follow.
    void SetUp() override { db->RemoveAll(); }
    void TearDown() override { db->RemoveAll(); }

    int AddBox(const ZEMRGePoint3d& lo, const ZEMRGePoint3d& hi) {
        return db->AddPrint("box", testmesh::Box(lo, hi));
    }

    // The pointer is borrowed from the accessor; the fixture does not delete it.
    ZEMDBEntityDatabase* db = ZEMDBEntityDatabase::GetInterFace();
};

TEST_F(EntityDatabaseTest, ConstructingRegistersNothingAndAddingGivesAscendingIds) {
    // A print built directly stays outside the database: its id is 0 and no search lists it until
    // it is added.
    ZEMRDBPrint loose;
    std::vector<ZEMRDBEntity*> all;

    EXPECT_EQ(loose.GetEventId(), 0);
    EXPECT_EQ(db->FindEntity(ZEMDBEntityDatabase::kAllEntities, all), 0);

    const int first = AddBox({0, 0, 0}, {1, 1, 1});
    // The database takes ownership through the unique_ptr. Prints and other entities draw from one
    // sequence of ids, so the marker gets the number after the box.
    const int second = db->AddEntity(std::make_unique<MarkerEntity>());
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(db->GetEntity(first)->GetEventId(), first);
    // A null entity is refused with 0, which cannot be mistaken for an id because those start at 1
    // or above.
    EXPECT_EQ(db->AddEntity(nullptr), 0);
}

TEST_F(EntityDatabaseTest, AddPrintKeepsNameAndCopyOfMesh) {
    ZEMRGePrint mesh = testmesh::Box({0, 0, 0}, {2, 3, 4});
    const int id = db->AddPrint("C:\\models\\cube.stl", mesh);
    // Emptying the caller's mesh must not reach the stored one, which still has its 12 facets.
    mesh.GetGePrint().clear();

    auto* print = dynamic_cast<ZEMRDBPrint*>(db->GetEntity(id));
    ASSERT_NE(print, nullptr);
    EXPECT_STREQ(print->GetName(), "C:\\models\\cube.stl");
    EXPECT_EQ(print->GetPrint().GetGePrint().size(), 12u);
}

TEST_F(EntityDatabaseTest, FindEntityListsPrintsInAscendingIdAndSkipsOthers) {
    const int a = AddBox({0, 0, 0}, {1, 1, 1});
    db->AddEntity(std::make_unique<MarkerEntity>());
    const int b = AddBox({0, 0, 0}, {1, 1, 1});
    // The four nulls must be gone afterwards: a search replaces the contents of the vector and
    // does not append to them.
    std::vector<ZEMRDBEntity*> prints{nullptr, nullptr, nullptr, nullptr};

    const int count = db->FindEntity(ZEMDBEntityDatabase::kPrintEntities, prints);

    ASSERT_EQ(count, 2);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0]->GetEventId(), a);
    EXPECT_EQ(prints[1]->GetEventId(), b);
    std::vector<ZEMRDBEntity*> all;
    EXPECT_EQ(db->FindEntity(ZEMDBEntityDatabase::kAllEntities, all), 3);
    std::vector<ZEMRDBEntity*> none;
    // A kind the database does not know finds nothing and is no error.
    EXPECT_EQ(db->FindEntity(7, none), 0);
}

TEST_F(EntityDatabaseTest, SelectionFollowsSelectDeselectRemoveAndRemoveAll) {
    const int a = AddBox({0, 0, 0}, {1, 1, 1});
    const int b = AddBox({0, 0, 0}, {1, 1, 1});
    const int c = AddBox({0, 0, 0}, {1, 1, 1});

    db->Select(a);
    db->Select(b);
    db->Select(c);
    // No entity has this id, so the call must be ignored and add no entry to the selection.
    db->Select(9999);
    db->Deselect(b);
    // Removing a selected entity must drop it from the selection too; otherwise the map would hold
    // a pointer to a destroyed object.
    db->Remove(c);

    const auto& selection = db->GetSelectEntity();
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection.begin()->first, a);
    // The selection is recorded twice, in the map and as a state on the entity, and both must
    // agree.
    EXPECT_EQ(db->GetEntity(a)->GetModeSelectState(), 1);
    EXPECT_EQ(db->GetEntity(b)->GetModeSelectState(), 0);
    EXPECT_EQ(db->GetEntity(c), nullptr);

    db->RemoveAll();
    EXPECT_TRUE(db->GetSelectEntity().empty());
    EXPECT_EQ(db->GetEntity(a), nullptr);
}

TEST_F(EntityDatabaseTest, ClearSelectionUnmarksEveryEntity) {
    const int a = AddBox({0, 0, 0}, {1, 1, 1});
    db->Select(a);

    db->ClearSelection();

    EXPECT_TRUE(db->GetSelectEntity().empty());
    EXPECT_EQ(db->GetEntity(a)->GetModeSelectState(), 0);
}

TEST_F(EntityDatabaseTest, MoveToXYPlaneSetsEachGivenEntityDownAndNoOther) {
    // The boxes need opposite shifts: one comes down by 7 and the other up by 4. The third box is
    // left out of the map and must stay at z = 3, and x and y must not change for any of them.
    const int high = AddBox({1, 2, 7}, {3, 4, 9});
    const int low = AddBox({1, 2, -4}, {3, 4, 1});
    const int other = AddBox({0, 0, 3}, {1, 1, 4});
    const int marker = db->AddEntity(std::make_unique<MarkerEntity>());
    std::map<int, ZEMRDBEntity*> given{
        {high, db->GetEntity(high)}, {low, db->GetEntity(low)}, {marker, db->GetEntity(marker)}};

    db->MoveToXYPlane(given);

    struct Expected {
        int id;
        ZEMRGePoint3d min;
    } const cases[] = {
        {high, {1, 2, 0}}, {low, {1, 2, 0}}, {other, {0, 0, 3}}, {marker, {0, 0, 0}}};
    for (const auto& expected : cases) {
        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        db->GetEntity(expected.id)->GetMinMaxPoint(min, max);
        EXPECT_NEAR(min.x, expected.min.x, 1e-12) << expected.id;
        EXPECT_NEAR(min.y, expected.min.y, 1e-12) << expected.id;
        EXPECT_NEAR(min.z, expected.min.z, 1e-12) << expected.id;
    }
}

TEST_F(EntityDatabaseTest, PlatformSizeIsPositiveInEveryDirection) {
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();

    EXPECT_GT(size.width, 0.0);
    EXPECT_GT(size.depth, 0.0);
    EXPECT_GT(size.height, 0.0);
}

// Each side falls back on its own: with only Depth=90 given, width and height take the default
// while 90 is kept. Zero, negative numbers, text and keys in another section count as not given.
TEST(PlatformSizeTest, ComesFromThePrintParameterFileWithDefaultsForUnusableValues) {
    namespace fs = std::filesystem;
    // A random number in the directory name keeps parallel runs apart.
    std::random_device random;
    const fs::path dir = fs::temp_directory_path() / ("zemr-platform-" + std::to_string(random()));
    fs::create_directories(dir);
    const double fallback = ZEMDBEntityDatabase::kDefaultPlatformSide;
    const struct {
        const char* name;
        const char* content; // null: no file
        ZEMRPlatformSize expected;
    } cases[] = {
        {"all given", "[PLATFORM]\nWidth=250\nDepth=180.5\nHeight=120\n", {250, 180.5, 120}},
        {"missing keys", "[PLATFORM]\nDepth=90\n", {fallback, 90, fallback}},
        {"zero, negative, text",
         "[PLATFORM]\nWidth=0\nDepth=-40\nHeight=tall\n",
         {fallback, fallback, fallback}},
        {"other section", "[MACHINE]\nWidth=250\n", {fallback, fallback, fallback}},
        {"no file", nullptr, {fallback, fallback, fallback}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case keeps keys of an earlier case from showing through where one is
        // missing.
        const fs::path file = dir / ("PrintParameter" + std::to_string(index++) + ".ini");
        if (c.content != nullptr) {
            std::ofstream(file, std::ios::binary) << c.content;
        }

        const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize(file.string());

        EXPECT_EQ(size.width, c.expected.width);
        EXPECT_EQ(size.depth, c.expected.depth);
        EXPECT_EQ(size.height, c.expected.height);
    }
    // With an error code the removal does not throw, so a failed clean-up does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST(EntityResetStoreTest, KeepsCopiesByIdAndReportsMissingIds) {
    ZEMRDBEntityReset* store = ZEMRDBEntityReset::getInstance();
    store->RemoveAll();
    ZEMRGePrint small = testmesh::Box({0, 0, 0}, {1, 1, 1});
    store->Add(3, small);
    store->Add(5, testmesh::Box({0, 0, 0}, {2, 2, 2}));
    // The store must hold its own copy, so emptying the original leaves entry 3 complete.
    small.GetGePrint().clear();

    // Starts as a box of side 9, so an upper x of 1 proves that the stored mesh replaced it.
    ZEMRGePrint out = testmesh::Box({0, 0, 0}, {9, 9, 9});
    EXPECT_EQ(store->GetGePrint(3, out), 1);
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    out.GetMinMaxPoint(min, max);
    EXPECT_DOUBLE_EQ(max.x, 1.0);
    EXPECT_EQ(out.GetGePrint().size(), 12u);

    // For a missing id the result is 0 and the output keeps the mesh of the previous call, so
    // callers must check the result and not the mesh.
    EXPECT_EQ(store->GetGePrint(4, out), 0);
    out.GetMinMaxPoint(min, max);
    EXPECT_DOUBLE_EQ(max.x, 1.0);
    EXPECT_EQ(store->FindGePrint(4), nullptr);
    EXPECT_EQ(store->GetCount(), 2);

    store->RemoveAll();
    EXPECT_EQ(store->GetCount(), 0);
    EXPECT_EQ(store->FindGePrint(3), nullptr);
}

} // namespace
