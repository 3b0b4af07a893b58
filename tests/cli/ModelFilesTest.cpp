// zemr's own load of a model file: the checks after the library's load, and what they
// change and count.
#include "StlBytes.h"
#include "TempDirectory.h"

#include <cli/CommandLine.h>
#include <cli/ModelFiles.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace zemrcli;
using clitest::AsciiFacet;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One facet of a binary file: its normal, then its three vertices.
struct BinaryFacet {
    float normal[3];
    float vertices[9];
};

std::string BinaryStl(const std::vector<BinaryFacet>& facets) {
    std::string bytes(80, ' ');
    const auto count = static_cast<std::uint32_t>(facets.size());
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
    }
    for (const BinaryFacet& facet : facets) {
        bytes.append(reinterpret_cast<const char*>(facet.normal), sizeof facet.normal);
        bytes.append(reinterpret_cast<const char*>(facet.vertices), sizeof facet.vertices);
        bytes.append(2, '\0');
    }
    return bytes;
}

class ModelFiles : public testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = m_dir.File(name);
        TempDirectory::Write(path, bytes);
        return path;
    }

    TempDirectory m_dir;
    ZEMRStlProgress m_progress;
};

// Counter-clockwise seen from +z: the winding's normal is +z.
constexpr float kUp[9] = {0, 0, 0, 2, 0, 0, 0, 2, 0};
// Clockwise seen from +x: the winding's normal is -x.
constexpr float kWest[9] = {0, 0, 0, 0, 0, 3, 0, 3, 0};
// Two equal vertices: no area, no direction.
constexpr float kFlat[9] = {1, 1, 1, 1, 1, 1, 4, 5, 6};

BinaryFacet Facet(float nx, float ny, float nz, const float (&vertices)[9]) {
    BinaryFacet facet{{nx, ny, nz}, {}};
    std::memcpy(facet.vertices, vertices, sizeof facet.vertices);
    return facet;
}

TEST_F(ModelFiles, NormalsThatAreNotFiniteAreComputedFromTheWindingAndCounted) {
    const std::string path =
        Write("not_finite_normals.stl",
              BinaryStl({Facet(kNaN, kNaN, kNaN, kUp), Facet(5, 0, 0, kUp), // finite: kept as read
                         Facet(0, kInfinity, 0, kWest), Facet(-kInfinity, 0, 0, kUp),
                         Facet(kNaN, 0, 0, kFlat)}));
    ZEMRGePrint mesh;
    ModelLoadNotes notes;
    LoadModelFile("zemr info", path, mesh, m_progress, notes);

    EXPECT_EQ(notes.normalsRecomputed, 4u);
    const std::vector<Triangle>& facets = mesh.GetGePrint();
    ASSERT_EQ(facets.size(), 5u);
    const double expected[5][3] = {{0, 0, 1}, {5, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    for (std::size_t i = 0; i < facets.size(); ++i) {
        EXPECT_EQ(facets[i].normal.x, expected[i][0]) << "facet " << i + 1;
        EXPECT_EQ(facets[i].normal.y, expected[i][1]) << "facet " << i + 1;
        EXPECT_EQ(facets[i].normal.z, expected[i][2]) << "facet " << i + 1;
    }
    // The vertices are as read.
    EXPECT_EQ(facets[2].vertex[1].z, 3.0);
}

TEST_F(ModelFiles, AsciiNormalsAFloatCannotHoldAreComputedFromTheWinding) {
    const std::string path = Write(
        "ascii_normals.stl", "solid n\n" + AsciiFacet("nan 0 0", "0 0 0 2 0 0 0 2 0") +
                                 AsciiFacet("0 -inf 0", "0 0 0 0 0 3 0 3 0") +
                                 AsciiFacet("0 0 1e39", "0 0 0 2 0 0 0 2 0") +
                                 AsciiFacet("0 0.6 0.8", "0 0 0 2 0 0 0 2 0") + "endsolid n\n");
    ZEMRGePrint mesh;
    ModelLoadNotes notes;
    LoadModelFile("zemr plate", path, mesh, m_progress, notes);

    EXPECT_EQ(notes.normalsRecomputed, 3u);
    const std::vector<Triangle>& facets = mesh.GetGePrint();
    ASSERT_EQ(facets.size(), 4u);
    EXPECT_EQ(facets[0].normal.z, 1.0);
    EXPECT_EQ(facets[1].normal.x, -1.0);
    EXPECT_EQ(facets[2].normal.z, 1.0);
    EXPECT_EQ(facets[3].normal.y, 0.6);
    EXPECT_EQ(facets[3].normal.z, 0.8);
}

TEST_F(ModelFiles, FiniteNormalsGiveNoNote) {
    const std::string path = Write("fine.stl", BinaryStl({Facet(0, 0, 1, kUp)}));
    ZEMRGePrint mesh;
    ModelLoadNotes notes;
    notes.normalsRecomputed = 7;
    LoadModelFile("zemr plate", path, mesh, m_progress, notes);
    EXPECT_EQ(notes.normalsRecomputed, 0u);
    EXPECT_EQ(RecomputedNormalsNote("zemr plate", path, notes), "");
}

struct BadVertexCase {
    const char* name; // also the fixture's file name
    std::string secondFacet;
    std::string why; // after "cannot load FILE: "
};

class BadVertices : public ModelFiles, public testing::WithParamInterface<BadVertexCase> {};

TEST_P(BadVertices, AreRefusedAtLoadNamingTheFileAndItsFacetWithTheMeshKept) {
    const BadVertexCase& c = GetParam();
    const std::string path =
        Write(std::string(c.name) + ".stl",
              "solid v\n" + AsciiFacet("0 0 1", "0 0 0 1 0 0 0 1 0") + c.secondFacet +
                  AsciiFacet("0 0 1", "0 0 0 1 0 0 0 1 0") + "endsolid v\n");
    ZEMRGePrint mesh;
    Triangle kept{};
    kept.normal.x = 42;
    mesh.SetGePrint(std::vector<Triangle>{kept});
    ModelLoadNotes notes;
    try {
        LoadModelFile("zemr plate", path, mesh, m_progress, notes);
        ADD_FAILURE() << "loaded";
    } catch (const Failure& error) {
        EXPECT_EQ(std::string(error.what()), "zemr plate: cannot load " + path + ": " + c.why);
    }
    ASSERT_EQ(mesh.GetGePrint().size(), 1u);
    EXPECT_EQ(mesh.GetGePrint()[0].normal.x, 42.0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadVertices,
    testing::Values(
        BadVertexCase{"vertex_beyond_float_range", AsciiFacet("0 0 1", "0 0 0 1e39 0 0 0 1 0"),
                      "facet 2 has vertex 2 x = 1e+39, beyond the range of a 32-bit float (about "
                      "3.4e38) that an STL file holds"},
        BadVertexCase{"negative_vertex_beyond_float_range",
                      AsciiFacet("0 0 1", "0 0 0 1 0 0 0 1 -3.5e38"),
                      "facet 2 has vertex 3 z = -3.5e+38, beyond the range of a 32-bit float "
                      "(about 3.4e38) that an STL file holds"},
        // Beyond the largest float by less than a float's step: the save refuses it too.
        BadVertexCase{"vertex_just_beyond_the_largest_float",
                      AsciiFacet("0 0 1", "0 3.40282348e38 0 1 0 0 0 1 0"),
                      "facet 2 has vertex 1 y = 3.40282e+38, beyond the range of a 32-bit float "
                      "(about 3.4e38) that an STL file holds"},
        BadVertexCase{"vertex_not_finite", AsciiFacet("0 0 1", "0 0 0 1 nan 0 0 1 0"),
                      "facet 2 has a coordinate that is not finite"},
        // Its normal is no reason: the vertex is.
        BadVertexCase{"vertex_and_normal_not_finite",
                      AsciiFacet("nan nan nan", "0 0 0 1 0 0 inf 1 0"),
                      "facet 2 has a coordinate that is not finite"}),
    [](const testing::TestParamInfo<BadVertexCase>& info) { return info.param.name; });

TEST_F(ModelFiles, LargestFloatIsAVertexLikeAnyOther) {
    const std::string path = Write(
        "largest_float.stl", BinaryStl({Facet(0, 0, 1,
                                              {0, 0, 0, std::numeric_limits<float>::max(), 0, 0, 0,
                                               -std::numeric_limits<float>::max(), 0})}));
    ZEMRGePrint mesh;
    ModelLoadNotes notes;
    LoadModelFile("zemr plate", path, mesh, m_progress, notes);
    EXPECT_EQ(mesh.GetGePrint().size(), 1u);
}

TEST(RecomputedNormalsNote, NamesTheModelAndCountsItsNormals) {
    struct NoteCase {
        std::size_t count;
        const char* note;
    };
    for (const NoteCase& c :
         {NoteCase{0, ""},
          NoteCase{1, "zemr plate: note: model box.stl: 1 normal that was not finite was computed "
                      "from the winding"},
          NoteCase{3, "zemr plate: note: model box.stl: 3 normals that were not finite were "
                      "computed from the winding"}}) {
        ModelLoadNotes notes;
        notes.normalsRecomputed = c.count;
        EXPECT_EQ(RecomputedNormalsNote("zemr plate", "box.stl", notes), c.note) << c.count;
    }
}

} // namespace
