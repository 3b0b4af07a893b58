// zemr plate --preview: the top view of the platform.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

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

// Platform Y points away from the viewer and SVG y down the page: a model moved
// to the back left is drawn in the upper left of the picture, inside the view.
TEST(CliPreview, ModelAtTheBackLeftIsDrawnUpperLeft) {
    Sandbox sandbox;
    const std::string svgPath = (sandbox.Root() / "corner.svg").string();
    const RunResult run =
        sandbox.Run({"plate", SamplePath("cube.stl"), "--move", "x=-60", "--move", "y=60", "-o",
                     (sandbox.Root() / "c.stl").string(), "--preview", svgPath});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = ReadFile(svgPath);
    std::smatch view, footprint;
    ASSERT_TRUE(std::regex_search(svg, view, std::regex("viewBox=\"([^\"]*)\"")));
    ASSERT_TRUE(
        std::regex_search(svg, footprint, std::regex("class=\"footprint\" points=\"([^\"]*)\"")));
    double left = 0, top = 0, width = 0, height = 0;
    std::istringstream(view[1].str()) >> left >> top >> width >> height;
    std::string points = footprint[1];
    std::replace(points.begin(), points.end(), ',', ' ');
    std::istringstream in(points);
    int count = 0;
    for (double x = 0, y = 0; in >> x >> y; ++count) {
        EXPECT_LT(x, 0.0) << points;
        EXPECT_LT(y, 0.0) << points;
        EXPECT_GE(x, left);
        EXPECT_GE(y, top);
        EXPECT_LE(x, left + width);
        EXPECT_LE(y, top + height);
    }
    EXPECT_EQ(count, 4) << points;
}

// The numbers of the geometry attributes; false when one is not a finite number.
bool GeometryNumbersAreFinite(const std::string& svg, std::string& bad) {
    const std::regex attribute("\\s(viewBox|points|x|y|x1|y1|x2|y2|width|height)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), attribute);
         it != std::sregex_iterator(); ++it) {
        std::string values = (*it)[2];
        std::replace(values.begin(), values.end(), ',', ' ');
        std::istringstream in(values);
        for (std::string token; in >> token;) {
            char* end = nullptr;
            const double value = std::strtod(token.c_str(), &end);
            if (*end != '\0' || !std::isfinite(value)) {
                bad = (*it)[0];
                return false;
            }
        }
    }
    return true;
}

struct HostileViewCase {
    const char* name;
    const char* modelName; // the cube is copied to this name and placed first
    std::vector<std::string> edits;
};

class CliPreviewHostile : public testing::TestWithParam<HostileViewCase> {};

TEST_P(CliPreviewHostile, ViewStaysWellFormedWithOneFootprintPerModel) {
    const HostileViewCase& c = GetParam();
#ifdef _WIN32
    const std::string name = c.modelName;
    if (std::any_of(name.begin(), name.end(), [](char ch) { return (ch & 0x80) != 0; })) {
        GTEST_SKIP() << "a Windows file name is UTF-16: its narrow form follows the code page";
    }
#endif
    Sandbox sandbox;
    const std::string model = sandbox.WriteFile(c.modelName, ReadFile(SamplePath("cube.stl")));
    const std::string svgPath = (sandbox.Root() / "view.svg").string();
    std::vector<std::string> args = {"plate", model, SamplePath("bar.stl")};
    args.insert(args.end(), c.edits.begin(), c.edits.end());
    args.insert(args.end(), {"-o", (sandbox.Root() / "m.stl").string(), "--preview", svgPath});

    const RunResult run = sandbox.Run(args);

    ASSERT_EQ(run.status, 0) << run.err;
    const std::string svg = ReadFile(svgPath);
    std::string why;
    EXPECT_TRUE(IsWellFormedXml(svg, why)) << why;
    EXPECT_TRUE(GeometryNumbersAreFinite(svg, why)) << why;
    EXPECT_EQ(CountOf(svg, "class=\"footprint\""), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliPreviewHostile,
    testing::Values(
        // A file name in a single-byte encoding, with XML's special characters.
        HostileViewCase{"FileNameNotInUtf8", "caf\xE9 & co's.stl", {}},
        HostileViewCase{"FileNameWithCutUtf8", "cut\xE2\x82.stl", {}},
        // The view spans further than the largest float; the saved model (32-bit floats)
        // holds every coordinate still.
        HostileViewCase{
            "ModelsFurtherApartThanTheFloats",
            "cube.stl",
            {"--select", "1", "--move", "x=3.3e38", "--select", "2", "--move", "x=-3.3e38"}},
        HostileViewCase{"ModelFarOut", "cube.stl", {"--select", "1", "--move", "y=3.3e38"}}),
    [](const testing::TestParamInfo<HostileViewCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
