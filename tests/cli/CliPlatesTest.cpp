// Batches: copies of a model, and plates filled in turn when one is not enough.
#include "CliTestSupport.h"
#include "FlatPieces.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace clitest;

constexpr int kFailure = 1;
constexpr int kUsage = 2;
namespace fs = std::filesystem;

std::string WriteMesh(const Sandbox& sandbox, const std::string& name, const ZEMRGePrint& mesh) {
    std::string path = (sandbox.Root() / name).string();
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->SaveStl(path, mesh), 1);
    return path;
}

// A cube of the side given, standing on the origin's corner.
std::string WriteCube(const Sandbox& sandbox, const std::string& name, double side) {
    return WriteMesh(sandbox, name, flatpiece::Prism(flatpiece::Rectangle(side, side), side));
}

std::size_t FacetCountOf(const std::string& path) {
    ZEMRGePrint mesh;
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh), 1) << path;
    return mesh.GetGePrint().size();
}

Json PlateJsonOf(const RunResult& run) {
    Json json;
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ParseJson(run.out, json)) << run.out;
    return json;
}

TEST(CliCopies, EachModelIsPlacedAsManyTimesAsAsked) {
    Sandbox sandbox;
    const std::string out = (sandbox.Root() / "copies.stl").string();
    const Json json =
        PlateJsonOf(sandbox.Run({"plate", SamplePath("cube.stl"), SamplePath("bar.stl"), "--copies",
                                 "3", "--arrange", "-o", out, "--json"}));

    const Json& models = json.at("models");
    ASSERT_EQ(models.size(), 6u);
    for (std::size_t i = 0; i < models.size(); ++i) {
        EXPECT_EQ(models[i].at("id"), i + 1);
        EXPECT_EQ(models[i].at("name"), SamplePath(i < 3 ? "cube.stl" : "bar.stl"));
        EXPECT_EQ(models[i].at("in_platform"), true);
    }
    // Arranged apart: no two copies stand at one place.
    for (std::size_t i = 0; i < models.size(); ++i) {
        for (std::size_t j = i + 1; j < models.size(); ++j) {
            EXPECT_NE(models[i].at("min"), models[j].at("min")) << i << " and " << j;
        }
    }
    EXPECT_EQ(json.at("facets"),
              3 * models[0].at("facets").get<int>() + 3 * models[3].at("facets").get<int>());
    EXPECT_EQ(FacetCountOf(out), json.at("facets").get<std::size_t>());
}

TEST(CliCopies, ACountThatIsNoWholeNumberFromOneToTheMostIsAUsageError) {
    Sandbox sandbox;
    for (const char* count : {"0", "-2", "2.5", "1001", "many"}) {
        const RunResult run =
            sandbox.Run({"plate", SamplePath("cube.stl"), "--copies", count, "-o", "-"});
        EXPECT_EQ(run.status, kUsage) << count;
        EXPECT_NE(run.err.find("--copies: bad "), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << count;
    }
    // Ids the copies give can be selected; one beyond them cannot.
    EXPECT_EQ(sandbox
                  .Run({"plate", SamplePath("cube.stl"), "--copies", "2", "--select", "2", "--move",
                        "x=50", "-o", (sandbox.Root() / "m.stl").string()})
                  .status,
              0);
    const RunResult beyond = sandbox.Run({"plate", SamplePath("cube.stl"), "--copies", "2",
                                          "--select", "3", "--move", "x=50", "-o", "-"});
    EXPECT_EQ(beyond.status, kUsage);
    EXPECT_NE(beyond.err.find("--select: no model 3 (models are 1 to 2)"), std::string::npos)
        << beyond.err;
}

// Thirty 50 mm cubes on the 200 mm platform: nine a plate, the plates filled in turn.
TEST(CliPlates, ModelsThatOnePlateCannotHoldGoOntoPlatesFilledInTurn) {
    Sandbox sandbox;
    const std::string cube = WriteCube(sandbox, "cube.stl", 50);
    const std::string out = (sandbox.Root() / "batch.stl").string();
    const std::string view = (sandbox.Root() / "batch.svg").string();

    const Json json = PlateJsonOf(sandbox.Run(
        {"plate", cube, "--copies", "30", "--plates", "-o", out, "--preview", view, "--json"}));

    const Json& plates = json.at("plates");
    ASSERT_EQ(plates.size(), 4u);
    std::size_t placed = 0;
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const std::string stem = (sandbox.Root() / "batch-").string() + std::to_string(i + 1);
        EXPECT_EQ(plates[i].at("plate"), i + 1);
        EXPECT_EQ(plates[i].at("output"), stem + ".stl");
        EXPECT_EQ(plates[i].at("preview"), stem + ".svg");
        const std::size_t models = plates[i].at("models").size();
        EXPECT_EQ(models, i < 3 ? 9u : 3u) << "plate " << i + 1;
        EXPECT_EQ(FacetCountOf(stem + ".stl"), 12 * models);
        const std::string svg = ReadFile(stem + ".svg");
        EXPECT_NE(svg.find("<title>Top view of plate " + std::to_string(i + 1) + ": " +
                           std::to_string(models) + " models, 0 off the platform</title>"),
                  std::string::npos);
        placed += models;
    }
    EXPECT_EQ(placed, 30u);
    for (const Json& model : json.at("models")) {
        EXPECT_EQ(model.at("in_platform"), true);
        EXPECT_GE(model.at("plate").get<int>(), 1);
        EXPECT_TRUE(model.at("overlaps").empty());
    }
    EXPECT_FALSE(fs::exists(out)) << "only the plates' own files";
    EXPECT_FALSE(fs::exists((sandbox.Root() / "batch-5.stl")));

    // One plate is enough: the name still says it.
    const RunResult one = sandbox.Run({"plate", cube, "--copies", "2", "--plates", "-o", out});
    ASSERT_EQ(one.status, 0) << one.err;
    const std::vector<std::string> rows = SplitLines(one.out);
    ASSERT_EQ(rows.size(), 3u) << one.out;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(rows[i].substr(rows[i].size() - 9), "  plate 1") << rows[i];
    }
    EXPECT_NE(one.out.find("wrote " + (sandbox.Root() / "batch-1.stl").string() +
                           " (plate 1: 2 models, 24 facets)"),
              std::string::npos)
        << one.out;
}

TEST(CliPlates, ModelThatFitsOnNoPlateIsOffAndStopsTheSlice) {
    Sandbox sandbox;
    const std::string big = WriteCube(sandbox, "big.stl", 250);
    const std::string cube = WriteCube(sandbox, "cube.stl", 20);
    const std::string out = (sandbox.Root() / "p.stl").string();

    const Json json =
        PlateJsonOf(sandbox.Run({"plate", big, cube, "--plates", "-o", out, "--json"}));
    EXPECT_TRUE(json.at("models")[0].at("plate").is_null());
    EXPECT_EQ(json.at("models")[0].at("in_platform"), false);
    EXPECT_EQ(json.at("models")[1].at("plate"), 1);
    EXPECT_EQ(FacetCountOf((sandbox.Root() / "p-1.stl").string()), 12u) << "the big one on none";

    const RunResult slice = sandbox.Run(
        {"slice", big, cube, "--plates", "-o", out, "--slicer", "prusa-slicer", "--args"});
    EXPECT_EQ(slice.status, kFailure);
    EXPECT_NE(slice.err.find("1 model is off the platform"), std::string::npos) << slice.err;
}

TEST(CliPlates, SliceGivesEachPlateItsOwnSlicerLine) {
    Sandbox sandbox;
    const std::string cube = WriteCube(sandbox, "cube.stl", 90);
    const std::string out = (sandbox.Root() / "s.stl").string();

    const RunResult run = sandbox.Run({"slice", cube, "--copies", "5", "--plates", "-o", out,
                                       "--slicer", "prusa-slicer", "--args"});

    ASSERT_EQ(run.status, 0) << run.err;
    // One argument a line, a blank line between the plates.
    const std::vector<std::string> lines = SplitLines(run.out);
    const auto blanks = std::count(lines.begin(), lines.end(), "");
    EXPECT_EQ(blanks, 1) << run.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), (sandbox.Root() / "s-1.stl").string()),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), (sandbox.Root() / "s-2.stl").string()),
              lines.end());
}

TEST(CliPlates, ThePlatesNamesAreCheckedBeforeAnyIsWritten) {
    Sandbox sandbox;
    const std::string cube = WriteCube(sandbox, "cube.stl", 50);
    // A model file bears the name plate 2 would get.
    const std::string model = WriteCube(sandbox, "out-2.stl", 50);
    const std::string before = ReadFile(model);

    const RunResult run = sandbox.Run({"plate", cube, model, "--copies", "10", "--plates", "-o",
                                       (sandbox.Root() / "out.stl").string()});

    EXPECT_EQ(run.status, kFailure) << run.err;
    EXPECT_NE(run.err.find("the merged model of plate 2"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(model), before);
    EXPECT_FALSE(fs::exists(sandbox.Root() / "out-1.stl")) << "nothing is written";

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"plate", cube, "--plates", "-o", "-"},
          std::vector<std::string>{"plate", cube, "--plates", "--in-place"}}) {
        const RunResult refused = sandbox.Run(args);
        EXPECT_EQ(refused.status, kUsage) << refused.err;
        EXPECT_NE(refused.err.find("--plates and"), std::string::npos) << refused.err;
    }
}

// Parts go into the openings of others: four 30 mm cubes in a 120 mm frame's 100 mm opening.
TEST(CliPlates, ArrangementPutsModelsInTheOpeningOfAnother) {
    Sandbox sandbox;
    const std::string frame =
        WriteMesh(sandbox, "frame.stl", flatpiece::Prism(flatpiece::Frame(120, 100), 10));
    const std::string cube = WriteCube(sandbox, "cube.stl", 30);
    const std::string view = (sandbox.Root() / "frame.svg").string();

    const RunResult run =
        sandbox.Run({"plate", frame, cube, cube, cube, cube, "--arrange", "-o",
                     (sandbox.Root() / "p.stl").string(), "--preview", view, "--json"});
    const Json json = PlateJsonOf(run);

    EXPECT_EQ(run.err.find("overlap"), std::string::npos) << run.err;
    const Json& models = json.at("models");
    ASSERT_EQ(models.size(), 5u);
    const Json& f = models[0];
    for (std::size_t i = 1; i < models.size(); ++i) {
        const Json& c = models[i];
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_GE(c.at("min")[axis].get<double>(), f.at("min")[axis].get<double>() + 10 - 1e-6)
                << "cube " << i << " lies in the opening";
            EXPECT_LE(c.at("max")[axis].get<double>(), f.at("max")[axis].get<double>() - 10 + 1e-6)
                << "cube " << i << " lies in the opening";
        }
    }
    // The frame is drawn with its opening.
    EXPECT_NE(ReadFile(view).find("fill-rule=\"evenodd\""), std::string::npos);
}

// Two models at one place are merged silently no more; one in another's opening is no overlap.
TEST(CliOverlap, ModelsWhoseOutlinesOverlapAreNamedInAWarning) {
    Sandbox sandbox;
    const std::string frame =
        WriteMesh(sandbox, "frame.stl", flatpiece::Prism(flatpiece::Frame(120, 100), 10));
    const std::string cube = WriteCube(sandbox, "cube.stl", 30);
    const std::string out = (sandbox.Root() / "p.stl").string();

    // The frame centred on the platform (-60..60, its opening -50..50), the cube in the
    // opening or across the left wall.
    const auto place = [&](const char* x) {
        return sandbox.Run({"plate", frame, cube, "--select", "all", "--move", "x=0", "--move",
                            "y=0", "--select", "2", "--move", x, "-o", out, "--json"});
    };
    const RunResult inOpening = place("x=0");
    const RunResult onTheWall = place("x=-55");
    const auto overlapLines = [](const RunResult& run) {
        std::vector<std::string> lines;
        for (const std::string& line : SplitLines(run.err)) {
            if (line.find("overlap") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    };

    ASSERT_EQ(inOpening.status, 0) << inOpening.err;
    EXPECT_TRUE(overlapLines(inOpening).empty()) << inOpening.err;
    ASSERT_EQ(onTheWall.status, 0) << onTheWall.err;
    EXPECT_EQ(overlapLines(onTheWall),
              std::vector<std::string>{"zemr plate: warning: models 1 (" + frame + ") and 2 (" +
                                       cube +
                                       ") overlap seen from above: they print as one where they "
                                       "meet (--arrange spreads them)"});
    const Json json = PlateJsonOf(onTheWall);
    EXPECT_EQ(json.at("models")[0].at("overlaps"), Json::array({2}));
    EXPECT_EQ(json.at("models")[1].at("overlaps"), Json::array({1}));
}

} // namespace
