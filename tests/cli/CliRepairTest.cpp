// zemr repair end to end: a broken model comes back printable and the report says what was
// done; the output rules of the other commands hold.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace clitest;

std::vector<Triangle> SampleFacets(const std::string& name) {
    ZEMRGePrint mesh;
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(SamplePath(name), mesh), 1);
    return mesh.GetGePrint();
}

std::string Save(const Sandbox& sandbox, const std::string& name,
                 const std::vector<Triangle>& facets) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(facets);
    std::string path = (sandbox.Root() / name).string();
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->SaveStl(path, mesh), 1);
    return path;
}

Triangle Reversed(Triangle t) {
    std::swap(t.vertex[1], t.vertex[2]);
    t.normal = ZEMRGeVector3d(-t.normal.x, -t.normal.y, -t.normal.z);
    return t;
}

// The health of a file as zemr info reports it.
Json InfoHealth(const Sandbox& sandbox, const std::string& path) {
    const RunResult info = sandbox.Run({"info", "--json", path});
    EXPECT_EQ(info.status, 0) << info.err;
    Json document;
    EXPECT_TRUE(ParseJson(info.out, document)) << info.out;
    return document["files"][0]["health"];
}

struct RepairCase {
    const char* name;
    std::function<void(std::vector<Triangle>&)> change;
    const char* key; // the repair figure that must count the change
    int count;
};

void PrintTo(const RepairCase& c, std::ostream* out) {
    *out << c.name;
}

const RepairCase kCases[] = {
    {"FacetRemoved", [](std::vector<Triangle>& f) { f.erase(f.begin() + 5); }, "holes_filled", 1},
    {"FacetFlipped", [](std::vector<Triangle>& f) { f[4] = Reversed(f[4]); }, "facets_reversed", 1},
    {"InsideOut",
     [](std::vector<Triangle>& f) { std::transform(f.begin(), f.end(), f.begin(), Reversed); },
     "facets_reversed", 12},
    {"FacetDuplicated", [](std::vector<Triangle>& f) { f.push_back(f[2]); },
     "duplicate_facets_removed", 1},
    {"FacetWithTwoEqualCorners",
     [](std::vector<Triangle>& f) {
         Triangle t = f[0];
         t.vertex[2] = t.vertex[1];
         f.push_back(t);
     },
     "degenerate_facets_removed", 1},
    // Every corner of one vertex a few millionths of the model's size apart.
    {"CornersMovedApart",
     [](std::vector<Triangle>& f) {
         const ZEMRGePoint3d corner = f[0].vertex[0];
         int k = 0;
         for (Triangle& t : f) {
             for (ZEMRGePoint3d& p : t.vertex) {
                 if (p.x == corner.x && p.y == corner.y && p.z == corner.z) {
                     p.x += 2e-5 * ++k;
                 }
             }
         }
     },
     "vertices_welded", 0},
};

class CliRepair : public testing::TestWithParam<RepairCase> {};

TEST_P(CliRepair, BrokenCubeIsWrittenWholeAndTheReportSaysWhatWasDone) {
    const RepairCase& c = GetParam();
    Sandbox sandbox;
    std::vector<Triangle> facets = SampleFacets("cube.stl");
    c.change(facets);
    const std::string model = Save(sandbox, "broken.stl", facets);
    const std::string output = (sandbox.Root() / "fixed.stl").string();

    const RunResult run = sandbox.Run({"repair", model, "-o", output, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    Json document;
    ASSERT_TRUE(ParseJson(run.out, document)) << run.out;
    EXPECT_EQ(document["path"], model);
    EXPECT_EQ(document["output"], output);
    const Json& repair = document["models"][0]["repair"];
    if (c.count > 0) {
        EXPECT_EQ(repair[c.key], c.count) << run.out;
    } else {
        EXPECT_GT(repair[c.key], 0) << run.out;
    }
    EXPECT_EQ(repair["complete"], true);
    EXPECT_EQ(repair["changed"], true);
    EXPECT_EQ(repair["unrepaired"], "");
    EXPECT_NEAR(repair["volume_after"].get<double>(), 8000, 0.01);
    EXPECT_EQ(document["models"][0]["health"]["watertight"], true);

    const Json health = InfoHealth(sandbox, output);
    EXPECT_EQ(health["watertight"], true);
    EXPECT_EQ(health["shells"], 1);
    EXPECT_EQ(health["degenerate_facets"], 0);
    EXPECT_EQ(health["normals_disagreeing"], 0);
    EXPECT_NEAR(health["volume"].get<double>(), 8000, 0.01);
    // The model itself is never written.
    EXPECT_EQ(SampleFacets("cube.stl").size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Defects, CliRepair, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RepairCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CliRepair, SoundModelIsReportedAsSuchAndWrittenWithTheSameFacets) {
    Sandbox sandbox;
    const std::string output = (sandbox.Root() / "same.stl").string();
    const RunResult run = sandbox.Run({"repair", SamplePath("bracket.stl"), "-o", output});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = SplitLines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), SamplePath("bracket.stl"));
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "  repair                      nothing to repair"),
        lines.end())
        << run.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "  result                      watertight, oriented, outward"),
              lines.end())
        << run.out;
    EXPECT_EQ(lines.back(), "wrote " + output + " (1 model, 20 facets)");

    ZEMRGePrint written;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(output, written), 1);
    const std::vector<Triangle> original = SampleFacets("bracket.stl");
    ASSERT_EQ(written.GetGePrint().size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(written.GetGePrint()[i].vertex[k].x, original[i].vertex[k].x);
            EXPECT_EQ(written.GetGePrint()[i].vertex[k].y, original[i].vertex[k].y);
            EXPECT_EQ(written.GetGePrint()[i].vertex[k].z, original[i].vertex[k].z);
        }
        EXPECT_EQ(written.GetGePrint()[i].normal.z, original[i].normal.z);
    }
}

TEST(CliRepair, InPlaceWritesTheModelBackRepaired) {
    Sandbox sandbox;
    std::vector<Triangle> facets = SampleFacets("cylinder.stl");
    facets.erase(facets.begin() + 10);
    const std::string model = Save(sandbox, "model.stl", facets);
    const RunResult run = sandbox.Run({"repair", model, "--in-place"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(InfoHealth(sandbox, model)["watertight"], true);
    // The hole of one facet is closed by one.
    EXPECT_EQ(SplitLines(run.out).back(), "wrote " + model + " (1 model, 188 facets)");
}

TEST(CliRepair, StandardOutputCarriesTheModelAndStandardErrorTheReport) {
    Sandbox sandbox;
    std::vector<Triangle> facets = SampleFacets("cube.stl");
    facets.pop_back();
    const std::string model = Save(sandbox, "model.stl", facets);
    const std::string output = (sandbox.Root() / "piped.stl").string();
    const RunResult run = sandbox.RunWithOutputTo({"repair", model, "-o", "-"}, output);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SplitLines(run.err).back(), "wrote to standard output (1 model, 12 facets)");
    EXPECT_EQ(InfoHealth(sandbox, output)["watertight"], true);
}

// plate and slice mend each model as it loads with --repair; without it, a model inside out is
// a warning as an open one is.
TEST(CliPlateRepair, RepairsEachModelAsItLoadsAndWarnsOfWhatIsNotMended) {
    Sandbox sandbox;
    std::vector<Triangle> inside = SampleFacets("cylinder.stl");
    std::transform(inside.begin(), inside.end(), inside.begin(), Reversed);
    const std::string insideOut = Save(sandbox, "inside.stl", inside);
    std::vector<Triangle> holed = SampleFacets("cube.stl");
    holed.pop_back();
    const std::string open = Save(sandbox, "holed.stl", holed);
    const std::string output = (sandbox.Root() / "plate.stl").string();

    const RunResult plain = sandbox.Run({"plate", insideOut, open, "-o", output, "--json"});
    const RunResult mended =
        sandbox.Run({"plate", insideOut, open, "-o", output, "--json", "--repair"});
    const RunResult text = sandbox.Run({"plate", insideOut, open, "-o", output, "--repair"});

    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(SplitLines(plain.err),
              (std::vector<std::string>{
                  "zemr plate: warning: model 1 (" + insideOut + ") is inside out: " +
                      std::to_string(inside.size()) + " facets reversed (--repair turns it)",
                  "zemr plate: warning: model 2 (" + open + ") is not watertight: 3 open edges"}));
    Json document;
    ASSERT_TRUE(ParseJson(plain.out, document)) << plain.out;
    EXPECT_EQ(document["inside_out"][0]["id"], 1);
    EXPECT_EQ(document["not_watertight"][0]["id"], 2);
    EXPECT_FALSE(document["models"][0].contains("repair"));

    ASSERT_EQ(mended.status, 0) << mended.err;
    EXPECT_EQ(mended.err, "");
    ASSERT_TRUE(ParseJson(mended.out, document)) << mended.out;
    EXPECT_EQ(document["inside_out"].size(), 0u);
    EXPECT_EQ(document["not_watertight"].size(), 0u);
    EXPECT_EQ(document["models"][0]["repair"]["facets_reversed"], inside.size());
    EXPECT_EQ(document["models"][1]["repair"]["holes_filled"], 1);
    EXPECT_EQ(InfoHealth(sandbox, output)["watertight"], true);
    EXPECT_EQ(InfoHealth(sandbox, output)["inside_out"], false);
    const std::vector<std::string> lines = SplitLines(text.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "model 2 repaired: filled 1 hole with 1 facet"),
              lines.end())
        << text.out;
}

// Corners a hair apart (as exporters round them) are one vertex by default; --weld 0 keeps
// them apart.
TEST(CliWeld, CornersAHairApartAreOneVertexUnlessTheWeldIsZero) {
    Sandbox sandbox;
    std::vector<Triangle> facets = SampleFacets("cube.stl");
    const ZEMRGePoint3d corner = facets[0].vertex[0];
    for (Triangle& t : facets) {
        for (ZEMRGePoint3d& p : t.vertex) {
            if (p.x == corner.x && p.y == corner.y && p.z == corner.z && &t != &facets[0]) {
                p.x += 1e-5; // a float step at 15 mm is about 1e-6
            }
        }
    }
    const std::string model = Save(sandbox, "seam.stl", facets);

    const Json byDefault = InfoHealth(sandbox, model);
    EXPECT_EQ(byDefault["watertight"], true);
    EXPECT_EQ(byDefault["welded_vertices"], 1);
    const RunResult exact = sandbox.Run({"info", "--json", "--weld", "0", model});
    Json document;
    ASSERT_TRUE(ParseJson(exact.out, document)) << exact.out;
    EXPECT_EQ(document["files"][0]["health"]["watertight"], false);
    EXPECT_EQ(document["files"][0]["health"]["weld_distance"], 0);

    const RunResult plate =
        sandbox.Run({"plate", model, "-o", (sandbox.Root() / "p.stl").string(), "--weld", "0"});
    EXPECT_NE(plate.err.find("is not watertight"), std::string::npos) << plate.err;
    EXPECT_EQ(sandbox.Run({"info", "--weld", "-1", model}).status, 2);
    EXPECT_EQ(sandbox.Run({"plate", model, "--remove-small-shells", "3"}).status, 2)
        << "only with --repair";
}

TEST(CliRepair, SmallShellsGoOnlyWithTheOption) {
    Sandbox sandbox;
    std::vector<Triangle> facets = SampleFacets("cube.stl");
    Triangle loose = facets[0];
    for (ZEMRGePoint3d& p : loose.vertex) {
        p.x += 100;
    }
    facets.push_back(loose);
    const std::string model = Save(sandbox, "model.stl", facets);
    const std::string output = (sandbox.Root() / "out.stl").string();

    const RunResult kept = sandbox.Run({"repair", model, "-o", output, "--json"});
    ASSERT_EQ(kept.status, 0) << kept.err;
    Json document;
    ASSERT_TRUE(ParseJson(kept.out, document)) << kept.out;
    EXPECT_EQ(document["models"][0]["repair"]["small_shells_removed"], 0);
    EXPECT_EQ(document["models"][0]["repair"]["complete"], false);
    // What could not be mended is also a warning.
    EXPECT_EQ(SplitLines(kept.err),
              std::vector<std::string>{"zemr repair: warning: model 1 (" + model +
                                       ") is still not printable as a solid: 1 shell without "
                                       "volume"});

    const RunResult removed =
        sandbox.Run({"repair", model, "-o", output, "--json", "--remove-small-shells", "2"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    ASSERT_TRUE(ParseJson(removed.out, document)) << removed.out;
    EXPECT_EQ(document["models"][0]["repair"]["small_shells_removed"], 1);
    EXPECT_EQ(document["models"][0]["repair"]["complete"], true);
    EXPECT_EQ(removed.err, "");
    EXPECT_EQ(InfoHealth(sandbox, output)["shells"], 1);
}

TEST(CliRepair, WeldOfZeroMatchesCornersAsStored) {
    Sandbox sandbox;
    std::vector<Triangle> facets = SampleFacets("cube.stl");
    facets[0].vertex[0].x += 1e-4;
    const std::string model = Save(sandbox, "model.stl", facets);
    const std::string output = (sandbox.Root() / "out.stl").string();
    Json document;
    const RunResult welded = sandbox.Run({"repair", model, "-o", output, "--json"});
    ASSERT_TRUE(ParseJson(welded.out, document)) << welded.out;
    EXPECT_EQ(document["models"][0]["repair"]["vertices_welded"], 1);
    const RunResult exact = sandbox.Run({"repair", model, "-o", output, "--json", "--weld", "0"});
    ASSERT_EQ(exact.status, 0) << exact.err;
    ASSERT_TRUE(ParseJson(exact.out, document)) << exact.out;
    EXPECT_EQ(document["models"][0]["repair"]["vertices_welded"], 0);
    EXPECT_EQ(document["models"][0]["repair"]["weld_distance"], 0);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args; // after "repair"; MODEL and OUT stand for the files
    const char* says;              // part of the message
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

const UsageCase kUsageCases[] = {
    {"NoFile", {"-o", "OUT"}, "no model file given"},
    {"TwoFiles", {"MODEL", "MODEL", "-o", "OUT"}, "one model file only"},
    {"NoOutput", {"MODEL"}, "no output"},
    {"OutputIsTheModel", {"MODEL", "-o", "MODEL"}, "names the model file"},
    {"InPlaceAndOutput", {"MODEL", "--in-place", "-o", "OUT"}, "exclude each other"},
    {"InPlaceFromStandardInput", {"-", "--in-place"}, "standard input"},
    {"EmptyOutput", {"MODEL", "-o", ""}, "-o: empty path"},
    {"NegativeWeld", {"MODEL", "-o", "OUT", "--weld", "-1"}, "--weld"},
    {"WeldNotANumber", {"MODEL", "-o", "OUT", "--weld", "1mm"}, "--weld"},
    {"NoShellsToRemove",
     {"MODEL", "-o", "OUT", "--remove-small-shells", "0"},
     "--remove-small-shells"},
    {"PartOfAFacet",
     {"MODEL", "-o", "OUT", "--remove-small-shells", "2.5"},
     "--remove-small-shells"},
    {"UnknownOption", {"MODEL", "-o", "OUT", "--fill-holes"}, "see zemr repair --help"},
};

class CliRepairUsage : public testing::TestWithParam<UsageCase> {};

TEST_P(CliRepairUsage, IsRefusedBeforeAnythingIsRead) {
    Sandbox sandbox;
    std::vector<Triangle> facets = SampleFacets("cube.stl");
    facets.pop_back();
    const std::string model = Save(sandbox, "model.stl", facets);
    const std::string output = (sandbox.Root() / "out.stl").string();
    std::vector<std::string> args{"repair"};
    for (const std::string& a : GetParam().args) {
        args.push_back(a == "MODEL" ? model : a == "OUT" ? output : a);
    }
    const RunResult run = sandbox.Run(args);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.rfind("zemr repair: ", 0), 0u) << run.err;
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(InfoHealth(sandbox, model)["open_edges"], 3); // the model as it was
}

INSTANTIATE_TEST_SUITE_P(Mistakes, CliRepairUsage, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<UsageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CliRepair, FileThatDoesNotLoadFailsWithTheReason) {
    Sandbox sandbox;
    const std::string output = (sandbox.Root() / "out.stl").string();
    const std::string missing = (sandbox.Root() / "missing.stl").string();
    const RunResult run = sandbox.Run({"repair", missing, "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(CliRepair, OutputThatCannotBeWrittenFailsWithTheReason) {
    Sandbox sandbox;
    const std::string output = (sandbox.Root() / "no-such-folder" / "out.stl").string();
    const RunResult run = sandbox.Run({"repair", SamplePath("cube.stl"), "-o", output});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("zemr repair: cannot write " + output), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(CliRepair, HelpDescribesTheStepsAndTheOptions) {
    Sandbox sandbox;
    const RunResult help = sandbox.Run({"repair", "--help"});
    ASSERT_EQ(help.status, 0);
    for (const char* part : {"usage: zemr repair FILE", "--in-place", "--weld D",
                             "--remove-small-shells N", "--json", "fills every hole"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    const RunResult list = sandbox.Run({"--help"});
    EXPECT_NE(list.out.find("  repair FILE -o OUT"), std::string::npos) << list.out;
}

} // namespace
