#include <formats/ModelReaders.h>

#include "FormatsTestSupport.h"

#include <TempDirectory.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using formats::ReadProblem;

formats::ModelFileRead Read(const std::string& text) {
    return formats::ReadModelBytes(text, formats::ModelFormat::Obj, "part.obj", formatstest::kBed);
}

// A unit cube of 8 vertices and 6 quads, wound counter-clockwise seen from outside.
const std::string kCube = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                          "v 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
                          "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

TEST(ReadObj, PolygonsAreFannedIntoTrianglesInPlaceAndFacingOutwards) {
    const formats::ModelFileRead read = Read(kCube);
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.format, formats::ModelFormat::Obj);
    ASSERT_EQ(read.models.size(), 1U);
    EXPECT_EQ(read.models[0].name, "part.obj");
    ASSERT_EQ(read.models[0].facets.size(), 12U);
    // OBJ has no bed: its coordinates stand as they are.
    const formatstest::Bounds b = formatstest::BoundsOf(read.models[0].facets);
    EXPECT_EQ(b.low[0], 0.0);
    EXPECT_EQ(b.high[1], 1.0);
    EXPECT_NEAR(formatstest::SignedVolume(read.models[0].facets), 1.0, 1e-12);
    // The first quad 1 4 3 2 gives 1 4 3 and 1 3 2.
    const Triangle& second = read.models[0].facets[1];
    EXPECT_EQ(second.vertex[1].x, 1.0);
    EXPECT_EQ(second.vertex[1].y, 1.0);
    EXPECT_EQ(second.vertex[2].y, 0.0);
    EXPECT_DOUBLE_EQ(second.normal.z, -1.0);
}

TEST(ReadObj, IndexFormsAndNegativeIndicesNameTheSameVertices) {
    const std::string text = "v 0 0 0\nv 2 0 0\nv 0 3 0\nvt 0 0\nvn 0 0 1\n"
                             "f 1/1/1 2/1/1 3/1/1\nf 1//1 2//1 3//1\nf 1/1 2/1 3/1\nf -3 -2 -1\n";
    const formats::ModelFileRead read = Read(text);
    ASSERT_TRUE(read.Ok()) << read.why;
    ASSERT_EQ(read.models[0].facets.size(), 4U);
    for (const Triangle& t : read.models[0].facets) {
        EXPECT_EQ(t.vertex[1].x, 2.0);
        EXPECT_EQ(t.vertex[2].y, 3.0);
    }
}

TEST(ReadObj, GroupsMaterialsAndColoursAreCountedNotRefused) {
    const std::string text = "# a comment\nmtllib part.mtl\no part\ng side\ns 1\nusemtl red\n"
                             "v 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 0 1 0\nl 1 2\nf 1 2 3\n";
    const formats::ModelFileRead read = Read(text);
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.ignored.materials, 2U);
    EXPECT_EQ(read.ignored.groups, 3U);
    EXPECT_EQ(read.ignored.colours, 2U);
    EXPECT_EQ(read.ignored.other, 1U);
}

TEST(ReadObj, WindowsLineEndsBlanksAndALastLineWithoutEndAreRead) {
    const formats::ModelFileRead read =
        Read("v 0 0 0\r\n\r\n  v\t1 0 0  \r\nv +0 1e0 0\r\nf 1 2 3");
    ASSERT_TRUE(read.Ok()) << read.why;
    ASSERT_EQ(read.models[0].facets.size(), 1U);
    EXPECT_EQ(read.models[0].facets[0].vertex[2].y, 1.0);
}

TEST(ReadObj, ALineAcrossTheReadersChunksIsReadWhole) {
    TempDirectory folder;
    // The comment fills the first chunk of 1 MiB but for a few bytes, so the vertex after it
    // is split between two chunks.
    std::string text = "#" + std::string((1 << 20) - 6, 'c') + "\nv 0.125 0.25 0.5\n";
    text += "v 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::string path = folder.File("split.obj");
    TempDirectory::Write(path, text);
    formatstest::RecordingProgress progress;
    const formats::ModelFileRead read = formats::ReadObj(path, "split.obj", &progress);
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.models[0].facets[0].vertex[0].x, 0.125);
    EXPECT_EQ(read.models[0].facets[0].vertex[0].z, 0.5);
    EXPECT_EQ(read.fileSize, text.size());
    EXPECT_TRUE(progress.Rising());
    EXPECT_TRUE(progress.ReachedTotal());
    EXPECT_EQ(progress.calls.back().total, text.size());
}

struct BadObjCase {
    const char* name;
    std::string text;
    ReadProblem expected;
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const BadObjCase& c) {
    return out << c.name;
}

class ReadObjRefusalTest : public testing::TestWithParam<BadObjCase> {};

TEST_P(ReadObjRefusalTest, IsRefusedWithItsReason) {
    const formats::ModelFileRead read = Read(GetParam().text);
    EXPECT_EQ(read.problem, GetParam().expected) << read.why;
    EXPECT_NE(read.why.find(GetParam().reason), std::string::npos) << read.why;
    EXPECT_TRUE(read.models.empty());
}

const std::string kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ReadObjRefusalTest,
    testing::Values(
        BadObjCase{"FaceOfTwoVertices", kTriangle + "f 1 2\n", ReadProblem::FaceTooShort,
                   "line 4 has 2 vertices"},
        BadObjCase{"FaceOfNoVertex", kTriangle + "f\n", ReadProblem::FaceTooShort, "0 vertices"},
        BadObjCase{"IndexBeyondTheVertices", kTriangle + "f 1 2 4\n", ReadProblem::VertexOutOfRange,
                   "names vertex 4, but the file has 3"},
        BadObjCase{"IndexZero", kTriangle + "f 0 1 2\n", ReadProblem::VertexOutOfRange, "vertex 0"},
        BadObjCase{"NegativeIndexBeforeTheFirstVertex", kTriangle + "f -1 -2 -4\n",
                   ReadProblem::VertexOutOfRange, "vertex -4"},
        BadObjCase{"IndexNoNumber", kTriangle + "f 1 2 x\n", ReadProblem::MalformedValue, "\"x\""},
        BadObjCase{"CoordinateNotANumber", "v 0 nan 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                   ReadProblem::BadCoordinate, "line 1"},
        BadObjCase{"CoordinateHuge", "v 0 0 2e6\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                   ReadProblem::BadCoordinate, "2e6"},
        BadObjCase{"CoordinateNoNumber", "v 0 0 zero\n", ReadProblem::MalformedValue,
                   "\"zero\" is no number at line 1"},
        BadObjCase{"VertexOfTwoNumbers", "v 0 0\n", ReadProblem::MalformedValue,
                   "fewer than 3 numbers"},
        BadObjCase{"NoFaces", kTriangle, ReadProblem::NoModel, "no faces"},
        BadObjCase{"LineLongerThanTheLimit", "# " + std::string(3 << 20, 'x') + "\n",
                   ReadProblem::MalformedValue, "longer than"}));

TEST(ReadObj, AMissingFileIsUnreadable) {
    TempDirectory folder;
    const formats::ModelFileRead read = formats::ReadObj(folder.File("none.obj"), "none.obj");
    EXPECT_EQ(read.problem, ReadProblem::Unreadable);
    EXPECT_FALSE(read.why.empty());
}

} // namespace
