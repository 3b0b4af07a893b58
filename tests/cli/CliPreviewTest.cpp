// zemr plate --preview: the top view of the platform.
#include "CliTestSupport.h"
#include "StrictXml.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#if ZEMR_HAVE_TINYXML2
#include <tinyxml2.h>
#endif

#include <algorithm>
#include <array>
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
        const std::regex row("<tspan x=\"[^\"]*\">" + std::to_string(i + 1) +
                             "</tspan>\\s*<tspan x=\"[^\"]*\">" + name + "</tspan>");
        EXPECT_TRUE(std::regex_search(svg, row)) << "no key row for model " << i + 1 << " " << name;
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
        // U+FFFE is UTF-8 but no XML character.
        HostileViewCase{"FileNameWithANonCharacter", "non\xEF\xBF\xBE.stl", {}},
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

#if ZEMR_HAVE_TINYXML2

// A plate of 32 models, three of them scaled up so that some are left beside the platform.
std::vector<std::string> CrowdedPlate(const Sandbox& sandbox, const std::string& svgPath) {
    std::vector<std::string> args = {"plate"};
    for (int i = 0; i < 8; ++i) {
        for (const char* name : {"cube.stl", "bar.stl", "bracket.stl", "cylinder.stl"}) {
            args.push_back(SamplePath(name));
        }
    }
    // Three models made large enough that some stand off the platform, however they nest.
    args.insert(args.end(), {"--select", "1,2,3", "--scale", "all=3", "--arrange", "-o",
                             (sandbox.Root() / "m.stl").string(), "--preview", svgPath, "--json"});
    return args;
}

struct Label {
    std::string text;
    double x0, y0, x1, y1;
};

// The labels on the models, each as the box its text takes: a digit of a sans-serif font
// is at most 0.64 em wide, and the text is centred on (x, y) both ways.
std::vector<Label> LabelsOf(const tinyxml2::XMLElement* svg) {
    std::vector<Label> labels;
    for (const tinyxml2::XMLElement* e = svg->FirstChildElement("text"); e != nullptr;
         e = e->NextSiblingElement("text")) {
        const char* kind = e->Attribute("class");
        if (kind == nullptr || std::string(kind) != "label") {
            continue;
        }
        const double size = e->DoubleAttribute("font-size", -1);
        const double x = e->DoubleAttribute("x"), y = e->DoubleAttribute("y");
        const std::string text = e->GetText() != nullptr ? e->GetText() : "";
        EXPECT_EQ(std::string(e->Attribute("text-anchor")), "middle");
        // Its baseline set by hand, 0.35 em below the middle: not every renderer reads
        // dominant-baseline.
        EXPECT_EQ(e->Attribute("dominant-baseline"), nullptr);
        const double middle = y - 0.35 * size;
        const double half = 0.64 * size * static_cast<double>(text.size()) / 2;
        labels.push_back({text, x - half, middle - size / 2, x + half, middle + size / 2});
    }
    return labels;
}

std::array<double, 4> ViewBox(const tinyxml2::XMLElement* svg) {
    std::array<double, 4> box{};
    std::istringstream(svg->Attribute("viewBox")) >> box[0] >> box[1] >> box[2] >> box[3];
    return box;
}

TEST(CliPreview, CrowdedPlateIsReadable) {
    Sandbox sandbox;
    const std::string svgPath = (sandbox.Root() / "crowded.svg").string();
    const RunResult run = sandbox.Run(CrowdedPlate(sandbox, svgPath));
    ASSERT_EQ(run.status, 0) << run.err;
    Json json;
    ASSERT_TRUE(ParseJson(run.out, json)) << run.out;
    std::size_t off = 0;
    for (const Json& model : json.at("models")) {
        off += model.at("in_platform").get<bool>() ? 0 : 1;
    }
    ASSERT_GT(off, 0u) << "the plate must have models off the platform";
    ASSERT_LT(off, 32u);

    const std::string text = ReadFile(svgPath);
    std::string why;
    EXPECT_TRUE(IsWellFormedXml(text, why)) << why;
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(text.data(), text.size()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* svg = document.RootElement();
    EXPECT_EQ(svg->Attribute("width"), nullptr) << "sized by the window, not in pixels";
    EXPECT_EQ(svg->Attribute("height"), nullptr) << "sized by the window, not in pixels";
    EXPECT_NE(std::string(svg->FirstChildElement("title")->GetText())
                  .find(std::to_string(off) + " off the platform"),
              std::string::npos);

    // One group per model, red when off the platform and blue when on it, with a tooltip
    // naming the file and its size.
    std::size_t groups = 0;
    for (const tinyxml2::XMLElement* g = svg->FirstChildElement("g"); g != nullptr;
         g = g->NextSiblingElement("g")) {
        if (g->Attribute("class") == nullptr || std::string(g->Attribute("class")) != "model") {
            continue;
        }
        const Json& model = json.at("models").at(groups++);
        const std::string tip = g->FirstChildElement("title")->GetText();
        const std::string name =
            std::filesystem::path(model.at("name").get<std::string>()).filename().string();
        EXPECT_NE(tip.find(name), std::string::npos) << tip;
        EXPECT_NE(tip.find(" mm"), std::string::npos) << tip;
        // A polygon for a hull, a path for an outline with notches or holes.
        const tinyxml2::XMLElement* footprint = g->FirstChildElement("polygon");
        if (footprint == nullptr) {
            footprint = g->FirstChildElement("path");
        }
        ASSERT_NE(footprint, nullptr) << tip;
        const std::string fill = footprint->Attribute("fill");
        EXPECT_EQ(fill, model.at("in_platform").get<bool>() ? "#2a6fb0" : "#c0392b") << tip;
    }
    EXPECT_EQ(groups, 32u);

    // Every model numbered, no two numbers on top of each other: arranged, and as loaded,
    // where the copies lie on top of each other.
    const std::string pilePath = (sandbox.Root() / "pile.svg").string();
    std::vector<std::string> pile = CrowdedPlate(sandbox, pilePath);
    pile.erase(std::find(pile.begin(), pile.end(), "--arrange"));
    ASSERT_EQ(sandbox.Run(pile).status, 0);
    const std::string pileText = ReadFile(pilePath);
    EXPECT_TRUE(IsWellFormedXml(pileText, why)) << why;
    tinyxml2::XMLDocument pileDocument;
    ASSERT_EQ(pileDocument.Parse(pileText.data(), pileText.size()), tinyxml2::XML_SUCCESS);
    const std::vector<const tinyxml2::XMLElement*> views = {svg, pileDocument.RootElement()};
    for (const tinyxml2::XMLElement* view : views) {
        const std::vector<Label> labels = LabelsOf(view);
        ASSERT_EQ(labels.size(), 32u);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                const Label& a = labels[i];
                const Label& b = labels[j];
                EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                    << "labels " << a.text << " and " << b.text << " overlap";
            }
        }
    }

    // The drawing stays the platform's, however far a model lies.
    const std::string farPath = (sandbox.Root() / "far.svg").string();
    std::vector<std::string> far = CrowdedPlate(sandbox, farPath);
    far.insert(far.end() - 5, {"--select", "5", "--move", "x=5000"});
    ASSERT_EQ(sandbox.Run(far).status, 0);
    tinyxml2::XMLDocument farDocument;
    const std::string farText = ReadFile(farPath);
    EXPECT_TRUE(IsWellFormedXml(farText, why)) << why;
    ASSERT_EQ(farDocument.Parse(farText.data(), farText.size()), tinyxml2::XML_SUCCESS);
    EXPECT_EQ(ViewBox(farDocument.RootElement()), ViewBox(svg));
    EXPECT_GE(ViewBox(svg)[0], -200 * 0.6) << "a platform of 200 mm and a small margin";
    EXPECT_NE(farText.find("class=\"off-mark\""), std::string::npos);

    // A real renderer draws it.
#ifdef _WIN32
    GTEST_SKIP() << "the renderer is checked on Linux";
#else
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "rsvg-convert is not installed";
    }
    const std::string png = (sandbox.Root() / "crowded.png").string();
    ASSERT_EQ(std::system(("rsvg-convert -w 1200 -o '" + png + "' '" + svgPath + "'").c_str()), 0);
    const std::string image = ReadFile(png);
    ASSERT_GT(image.size(), 1000u);
    EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
#endif
}

// Many models with long names: the platform stays the main part of the picture, each name
// is cut in the key and whole in its row's tooltip, and every row lies inside the picture.
TEST(CliPreview, PlatformStaysTheMainPartWhateverTheNames) {
    Sandbox sandbox;
    const std::string cube = ReadFile(SamplePath("cube.stl"));
    std::vector<std::string> args = {"plate"};
    const std::string longName = "a-rather-long-name-of-a-model-from-a-download-folder-";
    for (int i = 1; i <= 40; ++i) {
        args.push_back(sandbox.WriteFile(longName + std::to_string(i) + ".stl", cube));
    }
    for (const std::size_t count : {13u, 40u}) {
        const std::string svgPath = (sandbox.Root() / "view.svg").string();
        std::vector<std::string> run(args.begin(), args.begin() + 1 + count);
        run.insert(run.end(),
                   {"--arrange", "-o", (sandbox.Root() / "m.stl").string(), "--preview", svgPath});
        ASSERT_EQ(sandbox.Run(run).status, 0);

        const std::string text = ReadFile(svgPath);
        tinyxml2::XMLDocument document;
        ASSERT_EQ(document.Parse(text.data(), text.size()), tinyxml2::XML_SUCCESS);
        const tinyxml2::XMLElement* svg = document.RootElement();
        const std::array<double, 4> view = ViewBox(svg);
        const tinyxml2::XMLElement* drawing = svg->FirstChildElement("defs")
                                                  ->FirstChildElement("clipPath")
                                                  ->FirstChildElement("rect");
        EXPECT_GE(drawing->DoubleAttribute("width") / view[2], 0.55) << count;
        EXPECT_GE(drawing->DoubleAttribute("height") / view[3], 0.55) << count;

        std::size_t rows = 0;
        const tinyxml2::XMLElement* key = nullptr;
        for (const tinyxml2::XMLElement* g = svg->FirstChildElement("g"); g != nullptr;
             g = g->NextSiblingElement("g")) {
            if (std::string(g->Attribute("class")) == "key") {
                key = g;
            }
        }
        ASSERT_NE(key, nullptr);
        for (const tinyxml2::XMLElement* entry = key->FirstChildElement("g"); entry != nullptr;
             entry = entry->NextSiblingElement("g")) {
            ++rows;
            const std::string number = std::to_string(rows);
            const std::string tip = entry->FirstChildElement("title")->GetText();
            EXPECT_NE(tip.find(longName + number + ".stl"), std::string::npos) << tip;
            const tinyxml2::XMLElement* row = entry->FirstChildElement("text");
            const std::string name =
                row->FirstChildElement("tspan")->NextSiblingElement("tspan")->GetText();
            EXPECT_EQ(name.rfind("\u2026", 0), 0u) << name;
            EXPECT_NE(name.find("-" + number + ".stl"), std::string::npos) << name;
            const double y = row->DoubleAttribute("y");
            const double size = row->DoubleAttribute("font-size");
            EXPECT_LE(y + 0.25 * size, view[1] + view[3]) << "row " << rows << " is cut";
            EXPECT_GE(y - size, view[1]) << "row " << rows;
        }
        EXPECT_EQ(rows, count);
    }
}

#endif

} // namespace

namespace {

using namespace clitest;

// A print-parameter file edited by hand beyond any printer's platform: the default is used
// and said, and the preview stays a small, well-formed picture.
TEST(CliPreviewPlatform, PlatformBeyondTheLargestGivesTheDefaultAndABoundedView) {
    for (const char* side : {"1e22", "1e300", "1e999", "1e9"}) {
        Sandbox sandbox;
        sandbox.WriteFile("program/ini/PrintParameter.ini",
                          std::string("[PLATFORM]\nWidth=") + side + "\nDepth=" + side + "\n");
        const std::string svg = (sandbox.Root() / "p.svg").string();

        const RunResult run = sandbox.Run({"plate", SamplePath("cube.stl"), "-o",
                                           (sandbox.Root() / "m.stl").string(), "--preview", svg});

        ASSERT_EQ(run.status, 0) << side << ": " << run.err;
        EXPECT_EQ(SplitLines(run.err).size(), 2u) << run.err;
        EXPECT_NE(run.err.find("beyond the largest platform zemr takes"), std::string::npos)
            << run.err;
        const std::string text = ReadFile(svg);
        EXPECT_LT(text.size(), 200000u) << side;
        std::string why;
        EXPECT_TRUE(IsWellFormedXml(text, why)) << why;
    }
}

} // namespace
