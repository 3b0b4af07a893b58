// Batches: copies of a model, and plates filled in turn when one is not enough.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace clitest;

constexpr int kUsage = 2;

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

} // namespace
