// zemr plate --preview: the top view of the platform.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <regex>

namespace {

using namespace clitest;

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(CliPreview, TopViewIsWellFormedWithOneFootprintPerModel) {
    Sandbox sandbox;
    const auto samples = SampleModels();
    const std::string svgPath = (sandbox.Root() / "top.svg").string();
    std::vector<std::string> args = {"plate"};
    args.insert(args.end(), samples.begin(), samples.end());
    args.insert(args.end(),
                {"--arrange", "-o", (sandbox.Root() / "m.stl").string(), "--preview", svgPath});

    const RunResult run = sandbox.Run(args);

    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = ReadFile(svgPath);
    std::string why;
    EXPECT_TRUE(IsWellFormedXml(svg, why)) << why;
    EXPECT_EQ(CountOf(svg, "<svg "), 1u);
    EXPECT_EQ(CountOf(svg, "class=\"platform\""), 1u);
    EXPECT_EQ(CountOf(svg, "class=\"footprint\""), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::string name = std::filesystem::path(samples[i]).filename().string();
        EXPECT_NE(svg.find(">" + std::to_string(i + 1) + " " + name + "<"), std::string::npos)
            << "no label for model " << i + 1 << " " << name;
    }
}

TEST(CliPreview, FootprintOutlineIsTheConvexHullOfTheModel) {
    Sandbox sandbox;
    const std::string svgPath = (sandbox.Root() / "cube.svg").string();
    // A lone cube moved to a known place: its outline is the square it stands on.
    const RunResult run =
        sandbox.Run({"plate", SamplePath("cube.stl"), "--move", "x=0", "--move", "y=0", "-o",
                     (sandbox.Root() / "c.stl").string(), "--preview", svgPath});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = ReadFile(svgPath);
    std::smatch match;
    ASSERT_TRUE(
        std::regex_search(svg, match, std::regex("class=\"footprint\" points=\"([^\"]*)\"")));
    // Four corners: the square the cube stands on, centred on the origin.
    ZEMRGePrint cube;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(SamplePath("cube.stl"), cube), 1);
    ZEMRGePoint3d min, max;
    cube.GetMinMaxPoint(min, max);
    const double halfX = (max.x - min.x) / 2, halfY = (max.y - min.y) / 2;
    std::vector<std::pair<double, double>> corners;
    const std::string points = match[1];
    const std::regex pair("(-?[0-9.]+),(-?[0-9.]+)");
    for (auto it = std::sregex_iterator(points.begin(), points.end(), pair);
         it != std::sregex_iterator(); ++it) {
        corners.emplace_back(std::stod((*it)[1]), -std::stod((*it)[2]));
    }
    ASSERT_EQ(corners.size(), 4u) << points;
    for (const auto& [x, y] : corners) {
        EXPECT_NEAR(std::abs(x), halfX, 0.01) << points;
        EXPECT_NEAR(std::abs(y), halfY, 0.01) << points;
    }
}

} // namespace
