#include <formats/ModelReaders.h>
#include <formats/ThreeMfWriter.h>

#include "FormatsTestSupport.h"
#include "ThreeMfModelXml.h"
#include "ZipArchive.h"

#include <formats/ReadLimits.h>

#include <TempDirectory.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using formatstest::kBed;

Triangle Facet(ZEMRGePoint3d a, ZEMRGePoint3d b, ZEMRGePoint3d c) {
    Triangle t;
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    t.normal = ZEMRGeVector3d(0, 0, 1);
    return t;
}

// A tetrahedron at (x, y, z) with awkward coordinates: values no short decimal gives, tiny and
// large magnitudes, and at y = 0 a negative zero.
std::vector<Triangle> Tetrahedron(double x, double y, double z) {
    const ZEMRGePoint3d a(x + 0.1, y == 0 ? -0.0 : y, z + 1e-7);
    const ZEMRGePoint3d b(x + 10.333333333, y + 0.2, z);
    const ZEMRGePoint3d c(x + 0.3, y + 7.777777777, z + 1.0 / 3.0);
    const ZEMRGePoint3d d(x + 2.5, y + 2.5, z + 12345.678901);
    return {Facet(a, c, b), Facet(a, b, d), Facet(b, c, d), Facet(c, a, d)};
}

std::uint32_t Bits(double value) {
    const auto f = static_cast<float>(value);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The vertices read are the 32-bit floats an STL file would hold, bit for bit.
void ExpectSameAsStl(const std::vector<Triangle>& written, const std::vector<Triangle>& read) {
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            const ZEMRGePoint3d& w = written[i].vertex[k];
            const ZEMRGePoint3d& r = read[i].vertex[k];
            EXPECT_EQ(Bits(r.x), Bits(w.x)) << "facet " << i << " corner " << k;
            EXPECT_EQ(Bits(r.y), Bits(w.y)) << "facet " << i << " corner " << k;
            EXPECT_EQ(Bits(r.z), Bits(w.z)) << "facet " << i << " corner " << k;
            EXPECT_EQ(r.x, static_cast<double>(static_cast<float>(w.x)));
        }
    }
}

// The text of the model part of the 3MF archive in bytes.
testing::AssertionResult ModelPartOf(const std::string& bytes, std::string& model) {
    formats::ZipArchive archive;
    formats::Failure failure;
    if (!archive.OpenBytes(bytes, failure)) {
        return testing::AssertionFailure() << failure.why;
    }
    const std::int64_t index = archive.Find("3D/3dmodel.model");
    if (index < 0) {
        return testing::AssertionFailure() << "the archive holds no 3D/3dmodel.model";
    }
    const auto append = [&model](std::string_view chunk) {
        model.append(chunk);
        return true;
    };
    if (!archive.Read(index, formats::kMaxPartBytes, append, failure)) {
        return testing::AssertionFailure() << failure.why;
    }
    return testing::AssertionSuccess();
}

TEST(Write3mf, ReadingBackGivesTheVerticesOfTheStlBitForBitAndTheNames) {
    const std::vector<Triangle> first = Tetrahedron(-50.25, 20, 0);
    const std::vector<Triangle> second = Tetrahedron(31.7, 0, 2);
    std::string bytes;
    std::string why;
    // A platform whose half widths are no short decimals either.
    const formats::BedSize bed{235.3, 217.9};
    ASSERT_TRUE(
        formats::Build3mf({{"first.stl", &first}, {"second.obj", &second}}, bed, bytes, why))
        << why;
    const formats::ModelFileRead read =
        formats::ReadModelBytes(bytes, formats::ModelFormat::ThreeMf, "plate.3mf", bed);
    ASSERT_TRUE(read.Ok()) << read.why;
    ASSERT_EQ(read.models.size(), 2U);
    EXPECT_EQ(read.models[0].name, "first.stl");
    EXPECT_EQ(read.models[1].name, "second.obj");
    ExpectSameAsStl(first, read.models[0].facets);
    ExpectSameAsStl(second, read.models[1].facets);
    EXPECT_TRUE(std::signbit(read.models[1].facets[0].vertex[0].y));
}

TEST(Write3mf, ThePlatformCentreGoesToTheBedCornerInTheItemNotInTheVertices) {
    const std::vector<Triangle> mesh = Tetrahedron(0, 0, 0);
    std::string bytes;
    std::string why;
    ASSERT_TRUE(formats::Build3mf({{"m", &mesh}}, kBed, bytes, why)) << why;
    // Read on a platform of no size, the item's own move shows: half of 200 and of 180.
    const formats::ModelFileRead read = formats::ReadModelBytes(
        bytes, formats::ModelFormat::ThreeMf, "plate.3mf", formats::BedSize{0, 0});
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.models[0].facets[0].vertex[0].x, static_cast<float>(0.1) + 100.0);
    EXPECT_EQ(read.models[0].facets[0].vertex[0].y, 90.0);

    std::string model;
    ASSERT_TRUE(ModelPartOf(bytes, model));
    EXPECT_NE(model.find("unit=\"millimeter\""), std::string::npos);
    EXPECT_NE(model.find("transform=\"1 0 0 0 1 0 0 0 1 100 90 0\""), std::string::npos);
    EXPECT_NE(model.find("<vertex x=\"0.1\" y=\"-0\" z=\"1e-07\"/>"), std::string::npos);
}

TEST(Write3mf, VerticesSharedByFacetsAreWrittenOnce) {
    // Two facets sharing an edge: 4 vertices, not 6; -0 and 0 stay apart, as their bits differ.
    const std::vector<Triangle> mesh = {Facet({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                        Facet({1, 0, 0}, {1, 1, 0}, {0, 1, 0}),
                                        Facet({-0.0, 0, 0}, {1, 0, 0}, {0, 1, 0})};
    std::string bytes;
    std::string why;
    ASSERT_TRUE(formats::Build3mf({{"m", &mesh}}, kBed, bytes, why)) << why;
    std::string model;
    ASSERT_TRUE(ModelPartOf(bytes, model));
    std::size_t vertices = 0;
    for (std::size_t at = model.find("<vertex "); at != std::string::npos;
         at = model.find("<vertex ", at + 1)) {
        ++vertices;
    }
    EXPECT_EQ(vertices, 5U);
    EXPECT_NE(model.find("<triangle v1=\"1\" v2=\"3\" v3=\"2\"/>"), std::string::npos);
}

TEST(Write3mf, NamesAreEscapedAndMadeValidText) {
    const std::vector<Triangle> mesh = Tetrahedron(0, 0, 0);
    std::string bytes;
    std::string why;
    const std::string name = "a&b <c> \"d\"\t\xFF\x01.stl";
    ASSERT_TRUE(formats::Build3mf({{name, &mesh}}, kBed, bytes, why)) << why;
    const formats::ModelFileRead read =
        formats::ReadModelBytes(bytes, formats::ModelFormat::ThreeMf, "plate.3mf", kBed);
    ASSERT_TRUE(read.Ok()) << read.why;
    EXPECT_EQ(read.models[0].name, "a&b <c> \"d\"\t\xEF\xBF\xBD\xEF\xBF\xBD.stl");
}

TEST(AppendEscaped, KeepsWellFormedCharactersAndReplacesEachBadByte) {
    const std::string r = "\xEF\xBF\xBD"; // U+FFFD
    const struct {
        std::string text;
        std::string escaped;
    } cases[] = {
        {"\xC3\xA9 \xF0\x9F\x98\x80", "\xC3\xA9 \xF0\x9F\x98\x80"},
        {"\n\r'", "&#10;&#13;'"},
        {"\xC0\xAF", r + r},                 // an overlong form of two bytes
        {"\xE0\x80\xAF", r + r + r},         // and of three
        {"\xED\xA0\x80", r + r + r},         // a surrogate
        {"\xEF\xBF\xBE", r + r + r},         // U+FFFE, no XML character
        {"\xF4\x90\x80\x80", r + r + r + r}, // beyond U+10FFFF
        {"\xE2\x82", r + r},                 // a cut sequence
        {std::string("\0\x1F", 2), r + r},
    };
    for (const auto& c : cases) {
        std::string out;
        formats::AppendEscaped(c.text, out);
        EXPECT_EQ(out, c.escaped);
    }
}

TEST(Write3mf, WritesTheFileThroughTheSafeReplaceAndTellsItsProgress) {
    TempDirectory folder;
    const std::string path = folder.File("plate.3mf");
    TempDirectory::Write(path, "old content");
    const std::vector<Triangle> mesh = Tetrahedron(1, 2, 3);
    std::string why;
    formatstest::RecordingProgress progress;
    ASSERT_TRUE(formats::Write3mf(path, {{"m", &mesh}}, kBed, why, &progress)) << why;
    EXPECT_TRUE(why.empty());
    EXPECT_TRUE(progress.Rising());
    EXPECT_TRUE(progress.ReachedTotal());
    EXPECT_EQ(progress.calls.back().total, mesh.size());
    const formats::ModelFileRead read = formats::Read3mf(path, "plate.3mf", kBed);
    ASSERT_TRUE(read.Ok()) << read.why;
    ExpectSameAsStl(mesh, read.models[0].facets);
}

struct UnwritableCase {
    const char* name;
    std::vector<std::vector<Triangle>> meshes;
    const char* reason;
};

std::ostream& operator<<(std::ostream& out, const UnwritableCase& c) {
    return out << c.name;
}

class Write3mfRefusalTest : public testing::TestWithParam<UnwritableCase> {};

TEST_P(Write3mfRefusalTest, WritesNothingAndSaysWhy) {
    TempDirectory folder;
    const std::string path = folder.File("plate.3mf");
    TempDirectory::Write(path, "old content");
    std::vector<formats::ModelToWrite> models;
    for (const std::vector<Triangle>& mesh : GetParam().meshes) {
        models.push_back({"part", &mesh});
    }
    std::string why;
    formatstest::RecordingProgress progress;
    EXPECT_FALSE(formats::Write3mf(path, models, kBed, why, &progress));
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
    EXPECT_EQ(TempDirectory::Read(path), "old content");
    EXPECT_TRUE(progress.calls.empty());
}

std::vector<Triangle> WithCoordinate(double value) {
    std::vector<Triangle> mesh = Tetrahedron(0, 0, 0);
    mesh[2].vertex[1].y = value;
    return mesh;
}

INSTANTIATE_TEST_SUITE_P(
    Models, Write3mfRefusalTest,
    testing::Values(
        UnwritableCase{"NoModel", {}, "no model"},
        UnwritableCase{
            "ModelWithoutFacets", {Tetrahedron(0, 0, 0), {}}, "model 2 (part) has no facets"},
        UnwritableCase{"CoordinateNotANumber",
                       {WithCoordinate(std::numeric_limits<double>::quiet_NaN())},
                       "not finite"},
        UnwritableCase{"CoordinateBeyondAFloat", {WithCoordinate(1e39)}, "32-bit float"},
        UnwritableCase{"CoordinateInfinite", {WithCoordinate(-HUGE_VAL)}, "not finite"}));

TEST(Write3mf, AFolderInTheWayIsRefusedWithTheSystemsReason) {
    TempDirectory folder;
    const std::vector<Triangle> mesh = Tetrahedron(0, 0, 0);
    std::string why;
    EXPECT_FALSE(formats::Write3mf(folder.Path().string(), {{"m", &mesh}}, kBed, why));
    EXPECT_FALSE(why.empty());
}

} // namespace
