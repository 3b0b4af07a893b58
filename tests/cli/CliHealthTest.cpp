// Mesh health through zemr: info reports it, plate and slice warn about models that are not
// watertight and go on.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace clitest;

// The sample cube with one change, saved in the sandbox.
std::string BrokenCube(const Sandbox& sandbox, const std::string& name,
                       const std::function<void(std::vector<Triangle>&)>& change) {
    ZEMRGePrint mesh;
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(SamplePath("cube.stl"), mesh), 1);
    std::vector<Triangle> facets = mesh.GetGePrint();
    change(facets);
    mesh.SetGePrint(std::move(facets));
    std::string path = (sandbox.Root() / name).string();
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->SaveStl(path, mesh), 1);
    return path;
}

struct HealthCase {
    const char* name;
    std::function<void(std::vector<Triangle>&)> change;
    const char* key;      // the JSON count that goes up
    int count;            // its value
    const char* problems; // what the warning says; empty when watertight
    int shells;
};

void PrintTo(const HealthCase& c, std::ostream* out) {
    *out << c.name;
}

const HealthCase kCases[] = {
    {"Untouched", [](std::vector<Triangle>&) {}, "open_edges", 0, "", 1},
    {"FacetRemoved", [](std::vector<Triangle>& f) { f.pop_back(); }, "open_edges", 3,
     "3 open edges", 1},
    {"FacetFlipped", [](std::vector<Triangle>& f) { std::swap(f[4].vertex[1], f[4].vertex[2]); },
     "inconsistent_edges", 3, "3 inconsistent edges", 1},
    {"FacetDuplicated", [](std::vector<Triangle>& f) { f.push_back(f[2]); }, "nonmanifold_edges", 3,
     "3 non-manifold edges", 1},
    {"FacetWithTwoEqualVertices",
     [](std::vector<Triangle>& f) {
         Triangle t = f[0];
         t.vertex[2] = t.vertex[1];
         f.push_back(t);
     },
     // The flat facet bounds no solid: a shell of its own.
     "degenerate_facets", 1, "1 open edge, 1 non-manifold edge", 2},
};

class CliHealth : public testing::TestWithParam<HealthCase> {};

TEST_P(CliHealth, InfoReportsEveryItem) {
    const HealthCase& c = GetParam();
    Sandbox sandbox;
    const std::string model = BrokenCube(sandbox, "model.stl", c.change);

    const RunResult json = sandbox.Run({"info", "--json", model});
    ASSERT_EQ(json.status, 0) << json.err;
    Json document;
    ASSERT_TRUE(ParseJson(json.out, document)) << json.out;
    const Json& health = document["files"][0]["health"];
    for (const char* key :
         {"shells", "volume", "area", "open_edges", "nonmanifold_edges", "degenerate_facets",
          "inconsistent_edges", "normals_disagreeing", "watertight"}) {
        EXPECT_TRUE(health.contains(key)) << key;
    }
    EXPECT_EQ(health[c.key], c.count);
    EXPECT_EQ(health["watertight"], std::string(c.problems).empty());
    EXPECT_EQ(health["shells"], c.shells);

    const RunResult text = sandbox.Run({"info", model});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = SplitLines(text.out);
    const std::string watertight =
        std::string("  watertight           ") + (std::string(c.problems).empty() ? "yes" : "no");
    EXPECT_NE(std::find(lines.begin(), lines.end(), watertight), lines.end()) << text.out;
}

TEST_P(CliHealth, PlateAndSliceWarnOncePerModelAndGoOn) {
    const HealthCase& c = GetParam();
    Sandbox sandbox;
    const std::string model = BrokenCube(sandbox, "model.stl", c.change);
    const std::string output = (sandbox.Root() / "merged.stl").string();

    for (const char* command : {"plate", "slice"}) {
        std::vector<std::string> args = {command, SamplePath("bar.stl"), model, "-o", output,
                                         "--json"};
        if (std::string(command) == "slice") {
            args.insert(args.end(), {"--slicer", "skeinforge"});
        }
        const RunResult run = sandbox.Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string warning = "zemr " + std::string(command) + ": warning: model 2 (" +
                                    model + ") is not watertight: " + c.problems;
        EXPECT_EQ(SplitLines(run.err), std::string(c.problems).empty()
                                           ? std::vector<std::string>{}
                                           : std::vector<std::string>{warning})
            << command;
        Json document;
        ASSERT_TRUE(ParseJson(SplitLines(run.out).at(0), document)) << run.out;
        const Json& leaky = document["not_watertight"];
        ASSERT_EQ(leaky.size(), std::string(c.problems).empty() ? 0u : 1u) << command;
        if (!leaky.empty()) {
            EXPECT_EQ(leaky[0]["id"], 2);
            EXPECT_EQ(leaky[0]["problems"], c.problems);
        }
        EXPECT_TRUE(std::filesystem::exists(output)) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(BrokenCubes, CliHealth, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HealthCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
