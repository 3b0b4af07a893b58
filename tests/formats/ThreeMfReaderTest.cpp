#include <formats/ModelReaders.h>

#include "FormatsTestSupport.h"
#include "ThreeMfFixtures.h"

#include <TempDirectory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using formats::ReadProblem;
using formatstest::BoundsOf;
using formatstest::kBed;

formats::ModelFileRead Read(const std::string& archive, const formats::BedSize& bed = kBed) {
    return formats::ReadModelBytes(archive, formats::ModelFormat::ThreeMf, "plate.3mf", bed);
}

void ExpectBounds(const std::vector<Triangle>& facets, const double (&low)[3],
                  const double (&high)[3]) {
    const formatstest::Bounds b = BoundsOf(facets);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b.low[k], low[k], 1e-9) << "axis " << k;
        EXPECT_NEAR(b.high[k], high[k], 1e-9) << "axis " << k;
    }
}

TEST(Read3mf, ABuildItemBecomesAModelMovedFromTheBedCornerToThePlatformCentre) {
    const std::string archive = threemf::Archive(
        threemf::Model(threemf::BoxObject(1, "bracket", 90, 80, 0, 110, 100, 5), threemf::Item(1)));
    const formats::ModelFileRead read = Read(archive);
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.format, formats::ModelFormat::ThreeMf);
    ASSERT_EQ(read.models.size(), 1U);
    EXPECT_EQ(read.models[0].name, "bracket");
    ASSERT_EQ(read.models[0].facets.size(), 12U);
    // Half of 200 and of 180 come off X and Y.
    ExpectBounds(read.models[0].facets, {-10, -10, 0}, {10, 10, 5});
    EXPECT_NEAR(formatstest::SignedVolume(read.models[0].facets), 20 * 20 * 5, 1e-9);
}

TEST(Read3mf, NormalsAreUnitNormalsOfTheWindingFacingOutwards) {
    const formats::ModelFileRead read = Read(threemf::Archive(
        threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1), threemf::Item(1))));
    ASSERT_TRUE(read.Ok()) << read.why;
    for (const Triangle& t : read.models[0].facets) {
        const double length =
            std::sqrt(t.normal.x * t.normal.x + t.normal.y * t.normal.y + t.normal.z * t.normal.z);
        EXPECT_NEAR(length, 1.0, 1e-12);
        // The facet's centre lies on the side of the box's centre that the normal points from.
        const double cx = (t.vertex[0].x + t.vertex[1].x + t.vertex[2].x) / 3 - (0.5 - 100);
        const double cy = (t.vertex[0].y + t.vertex[1].y + t.vertex[2].y) / 3 - (0.5 - 90);
        const double cz = (t.vertex[0].z + t.vertex[1].z + t.vertex[2].z) / 3 - 0.5;
        EXPECT_GT(cx * t.normal.x + cy * t.normal.y + cz * t.normal.z, 0);
    }
}

struct UnitCase {
    const char* unit;
    double millimetres;
};

class Read3mfUnitTest : public testing::TestWithParam<UnitCase> {};

TEST_P(Read3mfUnitTest, TheUnitTurnsIntoMillimetresBeforeTheMove) {
    const std::string archive = threemf::Archive(threemf::Model(
        threemf::BoxObject(1, "", 1, 2, 3, 4, 5, 6), threemf::Item(1), GetParam().unit));
    const formats::ModelFileRead read = Read(archive);
    ASSERT_TRUE(read.Ok()) << read.why;
    const double s = GetParam().millimetres;
    ExpectBounds(read.models[0].facets, {1 * s - 100, 2 * s - 90, 3 * s},
                 {4 * s - 100, 5 * s - 90, 6 * s});
}

INSTANTIATE_TEST_SUITE_P(Units, Read3mfUnitTest,
                         testing::Values(UnitCase{"micron", 0.001}, UnitCase{"millimeter", 1},
                                         UnitCase{"centimeter", 10}, UnitCase{"inch", 25.4},
                                         UnitCase{"foot", 304.8}, UnitCase{"meter", 1000}));

TEST(Read3mf, InchesWithAComponentAndTwoItemsGiveTheBoundsWorkedOutByHand) {
    // Object 1: the unit cube. Object 2: object 1 scaled by 2, then moved 1 along X.
    // Item 1: object 2 moved by (2, 3, 0): [3, 5] x [3, 5] x [0, 2] inches.
    // Item 2: object 1 turned a quarter about Z ((x, y) to (-y, x)), then moved by (4, 1, 0):
    // [3, 4] x [1, 2] x [0, 1] inches.
    const std::string resources =
        threemf::BoxObject(1, "cube", 0, 0, 0, 1, 1, 1) +
        threemf::ComponentsObject(2, {threemf::Component(1, "2 0 0 0 2 0 0 0 2 1 0 0")});
    const std::string build =
        threemf::Item(2, "1 0 0 0 1 0 0 0 1 2 3 0") + threemf::Item(1, "0 1 0 -1 0 0 0 0 1 4 1 0");
    const formats::ModelFileRead read =
        Read(threemf::Archive(threemf::Model(resources, build, "inch")));
    ASSERT_TRUE(read.Ok()) << read.why;
    ASSERT_EQ(read.models.size(), 2U);
    EXPECT_EQ(read.models[0].name, "plate.3mf#1");
    EXPECT_EQ(read.models[1].name, "cube");
    ASSERT_EQ(read.models[0].facets.size(), 12U);
    ASSERT_EQ(read.models[1].facets.size(), 12U);
    // Inches to millimetres, then half the platform (200 x 180) off X and Y.
    ExpectBounds(read.models[0].facets, {3 * 25.4 - 100, 3 * 25.4 - 90, 0},
                 {5 * 25.4 - 100, 5 * 25.4 - 90, 2 * 25.4});
    ExpectBounds(read.models[1].facets, {3 * 25.4 - 100, 1 * 25.4 - 90, 0},
                 {4 * 25.4 - 100, 2 * 25.4 - 90, 25.4});
    EXPECT_GT(formatstest::SignedVolume(read.models[1].facets), 0);
}

TEST(Read3mf, NestedComponentsApplyTheInnermostTransformFirst) {
    // Object 3 holds object 2 moved 10 along X; object 2 holds object 1 scaled by 3.
    // Inner first: [0, 3] then [10, 13]; the other order would give [30, 33].
    const std::string resources =
        threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1) +
        threemf::ComponentsObject(2, {threemf::Component(1, "3 0 0 0 3 0 0 0 3 0 0 0")}) +
        threemf::ComponentsObject(3, {threemf::Component(2, "1 0 0 0 1 0 0 0 1 10 0 0")});
    const formats::ModelFileRead read =
        Read(threemf::Archive(threemf::Model(resources, threemf::Item(3))), formats::BedSize{0, 0});
    ASSERT_TRUE(read.Ok()) << read.why;
    ExpectBounds(read.models[0].facets, {10, 0, 0}, {13, 3, 3});
}

TEST(Read3mf, AnObjectWithMeshAndComponentsGivesBoth) {
    const std::string resources =
        threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1) + "  <object id=\"2\">" +
        threemf::BoxMesh(5, 5, 5, 6, 6, 6) + "<components>" + threemf::Component(1) +
        threemf::Component(1, "1 0 0 0 1 0 0 0 1 0 0 2") + "</components></object>\n";
    const formats::ModelFileRead read =
        Read(threemf::Archive(threemf::Model(resources, threemf::Item(2))), formats::BedSize{0, 0});
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.models[0].facets.size(), 36U);
    ExpectBounds(read.models[0].facets, {0, 0, 0}, {6, 6, 6});
}

TEST(Read3mf, ObjectsInOtherModelPartsAreFollowed) {
    const std::string objects = threemf::Model(threemf::BoxObject(7, "far", 0, 0, 0, 2, 2, 2), "");
    const std::string resources = threemf::ComponentsObject(
        1, {"<component p:path=\"/3D/Objects/object_7.model\" objectid=\"7\" "
            "transform=\"1 0 0 0 1 0 0 0 1 1 0 0\"/>"});
    const std::string build =
        threemf::Item(1) + "  <item p:path=\"/3D/Objects/object_7.model\" objectid=\"7\"/>\n";
    const formats::ModelFileRead read =
        Read(threemf::Archive(threemf::Model(resources, build),
                              {zipfixture::Stored("3D/Objects/object_7.model", objects)}),
             formats::BedSize{0, 0});
    ASSERT_TRUE(read.Ok()) << read.why;
    ASSERT_EQ(read.models.size(), 2U);
    ExpectBounds(read.models[0].facets, {1, 0, 0}, {3, 2, 2});
    EXPECT_EQ(read.models[1].name, "far");
    ExpectBounds(read.models[1].facets, {0, 0, 0}, {2, 2, 2});
}

TEST(Read3mf, MaterialsColoursThumbnailsAndMetadataAreCountedNotRefused) {
    const std::string resources =
        "  <basematerials id=\"5\"><base name=\"red\" displaycolor=\"#FF0000\"/></basematerials>\n"
        "  <m:colorgroup xmlns:m=\"http://schemas.microsoft.com/3dmanufacturing/material/2015/02\" "
        "id=\"6\"><m:color color=\"#00FF00\"/></m:colorgroup>\n"
        "  <object id=\"1\" pid=\"5\" pindex=\"0\">" +
        threemf::BoxMesh(0, 0, 0, 1, 1, 1) + "</object>\n";
    std::string model = threemf::Model(resources, threemf::Item(1));
    model.insert(model.find(" <resources>"),
                 " <metadata name=\"Title\">a part</metadata>\n <metadata name=\"Designer\"/>\n");
    const formats::ModelFileRead read = Read(threemf::Archive(
        model, {zipfixture::Stored("Metadata/thumbnail.png", "\x89PNG"),
                zipfixture::Stored("Metadata/Slic3r_PE.config", "; settings"),
                zipfixture::Stored("Metadata/Slic3r_PE_model.config", "<config/>")}));
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.models[0].facets.size(), 12U);
    EXPECT_EQ(read.ignored.materials, 1U);
    EXPECT_EQ(read.ignored.colours, 1U);
    EXPECT_EQ(read.ignored.thumbnails, 1U);
    EXPECT_EQ(read.ignored.metadata, 4U); // two elements, two configuration parts
    EXPECT_EQ(read.ignored.Total(), 7U);
}

TEST(Read3mf, ReadsAFileAndTellsItsProgressUpToTheTotal) {
    TempDirectory folder;
    const std::string path = folder.File("plate.3mf");
    const std::string model =
        threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1), threemf::Item(1));
    TempDirectory::Write(path, threemf::Archive(model));
    formatstest::RecordingProgress progress;
    const formats::ModelFileRead read = formats::Read3mf(path, "plate.3mf", kBed, &progress);
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.models[0].facets.size(), 12U);
    EXPECT_EQ(read.fileSize, threemf::Archive(model).size());
    ASSERT_GE(progress.calls.size(), 2U);
    EXPECT_EQ(progress.calls.front().done, 0U);
    EXPECT_EQ(progress.calls.front().total, model.size());
    EXPECT_TRUE(progress.Rising());
    EXPECT_TRUE(progress.ReachedTotal());
}

TEST(Read3mf, AFailedReadNeverTellsTheTotal) {
    TempDirectory folder;
    const std::string path = folder.File("plate.3mf");
    TempDirectory::Write(path, threemf::Archive(threemf::Model(
                                   threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1), threemf::Item(9))));
    formatstest::RecordingProgress progress;
    const formats::ModelFileRead read = formats::Read3mf(path, "plate.3mf", kBed, &progress);
    EXPECT_EQ(read.problem, ReadProblem::UnknownObject);
    EXPECT_TRUE(read.models.empty());
    EXPECT_TRUE(progress.Rising());
    EXPECT_FALSE(progress.ReachedTotal());
}

TEST(Read3mf, AMissingFileOrAFolderIsUnreadable) {
    TempDirectory folder;
    EXPECT_EQ(formats::Read3mf(folder.File("none.3mf"), "none.3mf", kBed).problem,
              ReadProblem::Unreadable);
    const formats::ModelFileRead read = formats::Read3mf(folder.Path().string(), "folder", kBed);
    EXPECT_EQ(read.problem, ReadProblem::Unreadable);
    EXPECT_EQ(read.why, "it is a directory");
}

} // namespace
