// zemr reads models as users have them: STL, 3MF and OBJ, told apart by their content, and
// writes the plate as 3MF; a file of another kind is named for what it is.
#include "CliTestSupport.h"
#include "ThreeMfFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace clitest;
namespace fs = std::filesystem;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

// A tetrahedron as an OBJ, with a comment, a group and a quad split into triangles.
constexpr const char* kObj = "# a tetrahedron\n"
                             "o tetra\n"
                             "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\n"
                             "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n";

// A 3MF of one 10 mm box at the bed's corner (10, 20), 5 high.
std::string BoxArchive() {
    return threemf::Archive(
        threemf::Model(threemf::BoxObject(1, "box", 10, 20, 0, 20, 30, 5), threemf::Item(1)));
}

// What each kind of file that is no model is called, named as a model would be.
struct KindCase {
    const char* name;
    std::string bytes;
    const char* said;
};

class CliFileKind : public testing::TestWithParam<KindCase> {};

TEST_P(CliFileKind, FileThatIsNoModelIsNamedForWhatItIs) {
    Sandbox sandbox;
    const std::string file = sandbox.WriteFile("model.stl", GetParam().bytes);

    for (const char* command : {"plate", "info"}) {
        const RunResult run = sandbox.Run({command, file});
        EXPECT_EQ(run.status, kFailure) << run.err;
        EXPECT_NE(run.err.find(file + " is " + GetParam().said + ", not a model file"),
                  std::string::npos)
            << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CliFileKind,
    testing::Values(
        KindCase{"Png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\0'),
                 "a PNG image"},
        KindCase{"Jpeg", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'j'),
                 "a JPEG image"},
        KindCase{"Pdf", "%PDF-1.7\n" + std::string(200, ' '), "a PDF document"},
        KindCase{"Svg", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n",
                 "an SVG image"},
        KindCase{"Gcode", "; sliced\nG28\nG1 X10 Y10 F3000\nM104 S200\n", "a G-code file"},
        KindCase{"Empty", "", "an empty file"}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

#if ZEMR_MODEL_FORMATS

TEST(CliFormats, PlateTakesAnyMixOfStlObjAnd3mf) {
    Sandbox sandbox;
    const std::string obj = sandbox.WriteFile("tetra.obj", kObj);
    const std::string threeMf = sandbox.WriteFile("box.3mf", BoxArchive());
    const std::string out = (sandbox.Root() / "plate.stl").string();

    const RunResult run =
        sandbox.Run({"plate", SamplePath("cube.stl"), obj, threeMf, "-o", out, "--json"});

    ASSERT_EQ(run.status, 0) << run.err;
    Json json;
    ASSERT_TRUE(ParseJson(run.out, json)) << run.out;
    const Json& models = json.at("models");
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models.at(1).at("facets"), 4);
    EXPECT_EQ(models.at(2).at("name"), "box");
    // The 3MF's box stands where its file puts it on a 200 mm bed, the centre at the origin.
    EXPECT_NEAR(models.at(2).at("min").at(0).get<double>(), 10 - 100, 1e-9);
    EXPECT_NEAR(models.at(2).at("min").at(1).get<double>(), 20 - 100, 1e-9);
    EXPECT_EQ(json.at("facets"), 12 + 4 + 12);
}

TEST(CliFormats, InfoNamesTheFormatAndEachBuildItem) {
    Sandbox sandbox;
    const std::string threeMf = sandbox.WriteFile(
        "two.3mf", threemf::Archive(threemf::Model(
                       threemf::BoxObject(1, "", 0, 0, 0, 10, 10, 10),
                       threemf::Item(1) + threemf::Item(1, "1 0 0 0 1 0 0 0 1 50 0 0"))));
    const std::string obj = sandbox.WriteFile("tetra.obj", kObj);

    const RunResult run = sandbox.Run({"info", "--json", threeMf, obj});

    ASSERT_EQ(run.status, 0) << run.err;
    Json json;
    ASSERT_TRUE(ParseJson(run.out, json)) << run.out;
    const Json& files = json.at("files");
    EXPECT_EQ(files.at(0).at("format"), "3mf");
    ASSERT_EQ(files.at(0).at("items").size(), 2u);
    EXPECT_EQ(files.at(0).at("items").at(1).at("name"), threeMf + "#2");
    EXPECT_EQ(files.at(1).at("format"), "obj");
    EXPECT_EQ(files.at(1).at("facets"), 4);
}

// The vertices of a binary STL file, as the bytes that hold them (normals left out: a 3MF
// stores none, and a reader computes them from the winding).
std::string VertexBytes(const std::string& stl) {
    constexpr std::size_t kHeader = 84, kFacet = 50, kNormal = 12, kVertices = 36;
    std::string vertices;
    for (std::size_t at = kHeader; at + kFacet <= stl.size(); at += kFacet) {
        vertices.append(stl, at + kNormal, kVertices);
    }
    return vertices;
}

// A plate written as 3MF and read back gives the very vertices of the STL the plate would
// have written.
TEST(CliFormats, PlateWrittenAs3mfReadsBackAsTheSameFloats) {
    Sandbox sandbox;
    const std::string stl = (sandbox.Root() / "plate.stl").string();
    const std::string threeMf = (sandbox.Root() / "plate.3mf").string();
    const std::string again = (sandbox.Root() / "again.stl").string();
    std::vector<std::string> args = {"plate"};
    for (const std::string& sample : SampleModels()) {
        args.push_back(sample);
    }
    args.insert(args.end(), {"--arrange", "--rotate", "z=17", "-o"});
    std::vector<std::string> toStl = args, to3mf = args;
    toStl.push_back(stl);
    to3mf.push_back(threeMf);

    ASSERT_EQ(sandbox.Run(toStl).status, 0);
    ASSERT_EQ(sandbox.Run(to3mf).status, 0);
    const RunResult read = sandbox.Run({"plate", threeMf, "-o", again});

    ASSERT_EQ(read.status, 0) << read.err;
    // Each object is named after its model's file, as a slicer lists it.
    const std::string firstName = fs::path(SampleModels().front()).stem().string();
    EXPECT_NE(read.out.find("1  " + firstName + " "), std::string::npos) << read.out;
    const std::string expected = ReadFile(stl);
    EXPECT_EQ(ReadFile(again).size(), expected.size());
    EXPECT_TRUE(VertexBytes(ReadFile(again)) == VertexBytes(expected)) << "the vertices differ";
}

TEST(CliFormats, InPlaceWritesA3mfBackAs3mfAndRefusesAnObj) {
    Sandbox sandbox;
    const std::string threeMf = sandbox.WriteFile("box.3mf", BoxArchive());
    const std::string obj = sandbox.WriteFile("tetra.obj", kObj);

    const RunResult moved = sandbox.Run({"plate", threeMf, "--in-place", "--move", "x=30"});
    const RunResult refused = sandbox.Run({"plate", obj, "--in-place", "--move", "x=30"});
    const RunResult read = sandbox.Run({"plate", threeMf, "-o", "-"});

    EXPECT_EQ(moved.status, 0) << moved.err;
    EXPECT_EQ(ReadFile(threeMf).substr(0, 2), "PK") << "written as something else";
    // Moved to x = 30 on its bed: where the file now keeps it.
    EXPECT_NE(read.err.find("(25.000, -80.000, 0.000)"), std::string::npos) << read.err;
    EXPECT_EQ(refused.status, kUsage) << refused.err;
    EXPECT_EQ(ReadFile(obj), kObj);
}

// A 3MF is repaired item by item and written back as 3MF.
TEST(CliFormats, RepairInPlaceOfA3mfWritesA3mf) {
    Sandbox sandbox;
    std::string cube = ReadFile(SamplePath("cube.stl"));
    // The ASCII cube less its last facet.
    cube.erase(cube.rfind("facet normal"), cube.rfind("endsolid") - cube.rfind("facet normal"));
    const std::string holed = sandbox.WriteFile("holed.stl", cube);
    const std::string threeMf = (sandbox.Root() / "holed.3mf").string();
    ASSERT_EQ(sandbox.Run({"plate", holed, "-o", threeMf}).status, 0);

    const RunResult repaired = sandbox.Run({"repair", threeMf, "--in-place"});
    const RunResult info = sandbox.Run({"info", "--json", threeMf});

    ASSERT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(ReadFile(threeMf).substr(0, 2), "PK") << "written as something else";
    Json document;
    ASSERT_TRUE(ParseJson(info.out, document)) << info.out;
    EXPECT_EQ(document["files"][0]["format"], "3mf");
    EXPECT_EQ(document["files"][0]["facets"], 12);
    EXPECT_EQ(document["files"][0]["health"]["watertight"], true);
}

TEST(CliFormats, InPlaceRefusesToDropWhatA3mfHoldsBeyondItsMeshesUnlessForced) {
    Sandbox sandbox;
    const std::string archive = threemf::Archive(
        threemf::Model(threemf::BoxObject(1, "box", 10, 20, 0, 20, 30, 5), threemf::Item(1)),
        {zipfixture::Stored("Metadata/thumbnail.png", std::string("\x89PNG\r\n\x1a\n", 8))});
    const std::string threeMf = sandbox.WriteFile("box.3mf", archive);

    const RunResult refused = sandbox.Run({"plate", threeMf, "--in-place"});
    EXPECT_EQ(refused.status, kFailure);
    EXPECT_NE(refused.err.find("beyond the mesh: thumbnails (1); nothing written"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadFile(threeMf), archive);

    const RunResult forced = sandbox.Run({"plate", threeMf, "--in-place", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(sandbox.Run({"plate", threeMf, "--in-place"}).status, 0);
}

#else

TEST(CliFormats, ThisBuildSaysItReadsStlOnly) {
    Sandbox sandbox;
    const std::string threeMf = sandbox.WriteFile("box.3mf", BoxArchive());
    const std::string obj = sandbox.WriteFile("tetra.obj", kObj);

    for (const auto& [file, kind] :
         {std::pair{threeMf, "a 3MF file"}, std::pair{obj, "an OBJ file"}}) {
        const RunResult run = sandbox.Run({"plate", file});
        EXPECT_EQ(run.status, kFailure) << run.err;
        EXPECT_NE(run.err.find(file + " is " + kind + "; this build reads and writes STL only"),
                  std::string::npos)
            << run.err;
    }
}

#endif

} // namespace
