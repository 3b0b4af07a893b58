// zemr plate and zemr info on the sample models: what is written and reported.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>

namespace {

using namespace clitest;

// Coordinates pass through 32-bit floats in the STL file.
constexpr double kFloatTolerance = 1e-4;

// Counts with the program's own loader. A failed load is recorded as a test failure, and the count
// of whatever the mesh then holds is returned.
std::size_t FacetCount(const std::string& path) {
    ZEMRGePrint mesh;
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh), 1) << path;
    return mesh.GetGePrint().size();
}

// Runs a command that must succeed without a word on standard error. Tests that expect a warning
// therefore call Sandbox::Run themselves and parse the output on their own.
Json RunJson(const Sandbox& sandbox, const std::vector<std::string>& args) {
    const RunResult run = sandbox.Run(args);
    EXPECT_EQ(run.status, 0) << run.err;
    // Progress shows only on a terminal, and standard error is a file here.
    EXPECT_TRUE(run.err.empty()) << run.err;
    Json json;
    EXPECT_TRUE(ParseJson(run.out, json)) << run.out;
    return json;
}

// The samples, all first moved onto the platform centre, so that they
// overlap until arranged.
std::vector<std::string> WithSamples(std::vector<std::string> args) {
    const auto samples = SampleModels();
    // args must begin with the command, since both insertions go right after it. The second lands
    // before the first: {"plate", "--arrange"} becomes plate, the samples, the two moves,
    // --arrange. The moves must precede --arrange to pile the models up before they are arranged.
    args.insert(args.begin() + 1, {"--move", "x=0", "--move", "y=0"});
    args.insert(args.begin() + 1, samples.begin(), samples.end());
    return args;
}

TEST(CliPlate, ArrangedSamplesMergeIntoOneFileHoldingEveryFacet) {
    Sandbox sandbox;
    const std::string out = (sandbox.Root() / "plate.stl").string();
    const auto samples = SampleModels();
    ASSERT_GE(samples.size(), 3u);

    const Json json = RunJson(sandbox, WithSamples({"plate", "--arrange", "-o", out, "--json"}));

    std::size_t expected = 0;
    for (const std::string& sample : samples) {
        expected += FacetCount(sample);
    }
    ZEMRGePrint merged;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(out, merged), 1);
    EXPECT_EQ(merged.GetGePrint().size(), expected);
    EXPECT_EQ(json.at("output").get<std::string>(), out);
    ASSERT_EQ(json.at("models").size(), samples.size());

    // The merged bounds are those of the models as reported, and every model stands on Z = 0.
    ZEMRGePoint3d min, max;
    merged.GetMinMaxPoint(min, max);
    double lowest[3] = {1e300, 1e300, 1e300}, highest[3] = {-1e300, -1e300, -1e300};
    for (const Json& model : json.at("models")) {
        EXPECT_NEAR(model.at("min").at(2).get<double>(), 0.0, kFloatTolerance)
            << model.at("name").get<std::string>();
        EXPECT_TRUE(model.at("in_platform").get<bool>()) << model.at("name").get<std::string>();
        for (int axis = 0; axis < 3; ++axis) {
            lowest[axis] = std::min(lowest[axis], model.at("min").at(axis).get<double>());
            highest[axis] = std::max(highest[axis], model.at("max").at(axis).get<double>());
        }
    }
    const double mergedMin[3] = {min.x, min.y, min.z}, mergedMax[3] = {max.x, max.y, max.z};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mergedMin[axis], lowest[axis], kFloatTolerance) << "axis " << axis;
        EXPECT_NEAR(mergedMax[axis], highest[axis], kFloatTolerance) << "axis " << axis;
    }
}

TEST(CliPlate, ArrangedOutlinesKeepTheSpacingApart) {
    Sandbox sandbox;
    const std::string svgPath = (sandbox.Root() / "top.svg").string();
    const RunResult run = sandbox.Run(WithSamples(
        {"plate", "--arrange", "-o", (sandbox.Root() / "p.stl").string(), "--preview", svgPath}));
    ASSERT_EQ(run.status, 0) << run.err;
    // The preview draws each model's outline, its convex hull seen from above, with two
    // decimals (and y drawn downwards, which keeps distances).
    const std::string svg = ReadFile(svgPath);
    std::vector<std::vector<ZEMRGePoint2d>> outlines;
    const std::regex polygon("class=\"footprint\" points=\"([^\"]*)\"");
    const std::regex pair("(-?[0-9.]+),(-?[0-9.]+)");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), polygon);
         it != std::sregex_iterator(); ++it) {
        const std::string points = (*it)[1];
        std::vector<ZEMRGePoint2d> outline;
        for (auto p = std::sregex_iterator(points.begin(), points.end(), pair);
             p != std::sregex_iterator(); ++p) {
            outline.push_back({std::stod((*p)[1]), -std::stod((*p)[2])});
        }
        outlines.push_back(ZEMRCAD::ConvexHull(outline));
    }
    ASSERT_GE(outlines.size(), 2u);
    // A model may stand in the bracket's notch, within its hull: the spacing from the
    // bracket's real outline is the library's to check (tests/modelop).
    const auto samples = SampleModels();
    const auto convex = [&samples](std::size_t i) {
        return i >= samples.size() || samples[i].find("bracket") == std::string::npos;
    };
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        for (std::size_t j = i + 1; j < outlines.size(); ++j) {
            if (!convex(i) || !convex(j)) {
                continue;
            }
            // Apart: an edge of one has the other wholly outside; then the distance is the
            // least from a vertex of one to an edge of the other.
            bool apart = false;
            double gap = 1e300;
            for (int pass = 0; pass < 2; ++pass) {
                const auto& p = pass == 0 ? outlines[i] : outlines[j];
                const auto& q = pass == 0 ? outlines[j] : outlines[i];
                for (std::size_t e = 0; e < p.size(); ++e) {
                    const ZEMRGePoint2d& s = p[e];
                    const ZEMRGePoint2d& t = p[(e + 1) % p.size()];
                    const double dx = t.x - s.x, dy = t.y - s.y;
                    bool outside = true;
                    for (const ZEMRGePoint2d& v : q) {
                        outside = outside && dx * (v.y - s.y) - dy * (v.x - s.x) <= 0;
                        const double along = std::clamp(
                            ((v.x - s.x) * dx + (v.y - s.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                        gap = std::min(gap,
                                       std::hypot(v.x - s.x - along * dx, v.y - s.y - along * dy));
                    }
                    apart = apart || outside;
                }
            }
            EXPECT_TRUE(apart) << "models " << i + 1 << " and " << j + 1 << " overlap";
            EXPECT_GE(gap, 5.0 - 0.02) << "models " << i + 1 << " and " << j + 1;
        }
    }
}

struct SpacingCase {
    const char* setting; // nullptr: not set
    // The distance wanted between the two cubes: the setting itself, or 5 where it is missing or
    // cannot be used.
    double gap;
    bool warns; // a setting that cannot be used is named in one warning
};

class CliPlateSpacing : public testing::TestWithParam<SpacingCase> {};

TEST_P(CliPlateSpacing, ArrangedModelsKeepTheSpacingSettingApart) {
    Sandbox sandbox;
    if (GetParam().setting != nullptr) {
        // As edited by hand: param set refuses what cannot be used.
        sandbox.WriteFile("program/ini/PrintParameter.ini",
                          std::string("[PLATFORM]\nSpacing=") + GetParam().setting + "\n");
    }
    const std::string cube = SamplePath("cube.stl");
    const RunResult run = sandbox.Run(
        {"plate", cube, cube, "--arrange", "-o", (sandbox.Root() / "p.stl").string(), "--json"});

    ASSERT_EQ(run.status, 0) << run.err;
    const auto warnings = SplitLines(run.err);
    if (GetParam().warns) {
        ASSERT_EQ(warnings.size(), 1u) << run.err;
        const std::string file = (sandbox.ProgramDir() / "ini" / "PrintParameter.ini").string();
        for (const std::string& part :
             {file, std::string("[PLATFORM] Spacing=") + GetParam().setting,
              std::string("using 5")}) {
            EXPECT_NE(warnings[0].find(part), std::string::npos)
                << warnings[0] << " lacks " << part;
        }
    } else {
        EXPECT_TRUE(warnings.empty()) << run.err;
    }
    Json json;
    ASSERT_TRUE(ParseJson(run.out, json)) << run.out;
    const auto& models = json.at("models");
    ASSERT_EQ(models.size(), 2u);
    // Two equal cubes share one row along X.
    const bool firstLeft =
        models.at(0).at("min").at(0).get<double>() < models.at(1).at("min").at(0).get<double>();
    const Json& left = models.at(firstLeft ? 0 : 1);
    const Json& right = models.at(firstLeft ? 1 : 0);
    EXPECT_NEAR(right.at("min").at(0).get<double>() - left.at("max").at(0).get<double>(),
                GetParam().gap, kFloatTolerance);
    EXPECT_NEAR(right.at("min").at(1).get<double>(), left.at("min").at(1).get<double>(),
                kFloatTolerance);
}

// A leading plus and zero are usable; a negative number and a word are not. nan and inf are there
// because the standard conversions read them as numbers, so it takes more than a failed conversion
// to turn them down.
INSTANTIATE_TEST_SUITE_P(
    Settings, CliPlateSpacing,
    testing::Values(SpacingCase{nullptr, 5.0, false}, SpacingCase{"12.5", 12.5, false},
                    SpacingCase{"0", 0.0, false}, SpacingCase{"+2", 2.0, false},
                    SpacingCase{"-3", 5.0, true}, SpacingCase{"wide", 5.0, true},
                    SpacingCase{"nan", 5.0, true}, SpacingCase{"inf", 5.0, true}));

TEST(CliPlate, SeveralModelsWithoutOutputGoToTheProgramsPrintModelFile) {
    Sandbox sandbox;
    const RunResult run =
        sandbox.Run({"plate", SamplePath("cube.stl"), SamplePath("cylinder.stl")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto written = sandbox.ProgramDir() / "PrintModel" / "PrintModel.stl";
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_EQ(FacetCount(written.string()),
              FacetCount(SamplePath("cube.stl")) + FacetCount(SamplePath("cylinder.stl")));
    EXPECT_NE(run.out.find(written.string()), std::string::npos) << run.out;
}

// Where the checked coordinate must end, in terms of the model as loaded:
// keep * its loaded value + extent * its loaded extent along the axis + offset.
struct EditCase {
    const char* name;
    std::vector<std::string> edits;
    int model;      // the model (1 cube or 2 bracket) whose bounds are checked
    int axis;       // the axis checked
    bool useCentre; // check the centre of the bounds, else the lower bound
    // keep 1 with the other two at 0 says that the model has not moved; keep and extent at 0 say
    // that it must end at offset, whatever the file holds.
    double keep;
    double extent;
    double offset;
};

class CliPlateEdit : public testing::TestWithParam<EditCase> {};

TEST_P(CliPlateEdit, EditLeavesTheModelWhereTheCommandSays) {
    const EditCase& c = GetParam();
    Sandbox sandbox;
    // The command is args[0], so the cube is args[1] and the bracket args[2]; c.model can index
    // args directly, as the load below does.
    std::vector<std::string> args = {"plate", SamplePath("cube.stl"), SamplePath("bracket.stl")};
    args.insert(args.end(), c.edits.begin(), c.edits.end());
    args.insert(args.end(), {"-o", (sandbox.Root() / "e.stl").string(), "--json"});

    const Json json = RunJson(sandbox, args);

    ZEMRGePrint loaded;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(args[static_cast<std::size_t>(c.model)],
                                                          loaded),
              1);
    ZEMRGePoint3d min, max;
    loaded.GetMinMaxPoint(min, max);
    const double loadedMin[3] = {min.x, min.y, min.z}, loadedMax[3] = {max.x, max.y, max.z};
    const auto axis = static_cast<std::size_t>(c.axis);
    // Wanted values come from the file as the loader reads it, so the cases hold no sizes of the
    // sample models.
    const double loadedValue =
        c.useCentre ? (loadedMin[axis] + loadedMax[axis]) / 2 : loadedMin[axis];
    const double expected =
        c.keep * loadedValue + c.extent * (loadedMax[axis] - loadedMin[axis]) + c.offset;

    // The JSON list counts from 0, c.model from 1.
    const Json& model = json.at("models").at(static_cast<std::size_t>(c.model - 1));
    const double lower = model.at("min").at(axis).get<double>();
    const double upper = model.at("max").at(axis).get<double>();
    EXPECT_NEAR(c.useCentre ? (lower + upper) / 2 : lower, expected, kFloatTolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, CliPlateEdit,
    testing::Values(
        EditCase{"MoveSetsTheCentre", {"--move", "x=30"}, 1, 0, true, 0, 0, 30},
        EditCase{"SelectLimitsTheMoveToTheSelectedModel",
                 {"--select", "2", "--move", "y=-7.5"},
                 2,
                 1,
                 true,
                 0,
                 0,
                 -7.5},
        EditCase{"UnselectedModelStays", {"--select", "2", "--move", "x=60"}, 1, 0, true, 1, 0, 0},
        EditCase{"DropSetsTheModelDown", {"--move", "z=40", "--drop"}, 2, 2, false, 0, 0, 0},
        EditCase{"CenterCentresTheFirstSelected", {"--center"}, 1, 0, true, 0, 0, 0},
        EditCase{"CenterLeavesTheOthers", {"--center"}, 2, 0, true, 1, 0, 0},
        EditCase{"ResetUndoesTheMove", {"--move", "x=-50", "--reset", "move"}, 1, 0, true, 1, 0, 0},
        EditCase{"ScaleAllDoublesTheHeight", {"--scale", "all=2", "--drop"}, 1, 2, true, 0, 1, 0},
        // A scale or a turn leaves a model that stood on the platform standing on it.
        EditCase{"ScaleKeepsTheModelOnTheFloor", {"--scale", "all=2"}, 1, 2, false, 0, 0, 0},
        EditCase{"ScaleInPercent", {"--scale", "all=200%"}, 1, 2, true, 0, 1, 0},
        EditCase{"TurnKeepsTheModelOnTheFloor", {"--rotate", "x=30"}, 2, 2, false, 0, 0, 0},
        EditCase{"KeepZLeavesWhereTheScaleLeftIt",
                 {"--scale", "z=0.5", "--keep-z"},
                 1,
                 2,
                 false,
                 1,
                 0.25,
                 0},
        EditCase{"ScaleDownSetsTheModelDown", {"--scale", "z=0.5"}, 1, 2, false, 0, 0, 0},
        EditCase{"MoveAlongZIsKept", {"--scale", "all=2", "--move", "z=50"}, 1, 2, true, 0, 0, 50}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(CliInfo, ReportsFormatFacetsAndSmallestFootprintOfEachFile) {
    Sandbox sandbox;
    const Json json = RunJson(sandbox, {"info", "--json", SamplePath("cube.stl"),
                                        SamplePath("bar.stl"), SamplePath("cylinder.stl")});
    const auto& files = json.at("files");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.at(0).at("format").get<std::string>(), "ascii");
    EXPECT_EQ(files.at(1).at("format").get<std::string>(), "ascii");
    EXPECT_EQ(files.at(2).at("format").get<std::string>(), "binary");
    EXPECT_EQ(static_cast<std::size_t>(files.at(2).at("facets").get<double>()),
              FacetCount(SamplePath("cylinder.stl")));
    // The bar is a 40 x 10 block lying turned by 30 degrees: its smallest
    // footprint is the block's own, not its larger axis-aligned box.
    const Json& bar = files.at(1).at("footprint");
    // Width and depth may come either way round, so the larger is compared with 40 and the smaller
    // with 10.
    EXPECT_NEAR(std::max(bar.at("width").get<double>(), bar.at("depth").get<double>()), 40, 1e-3);
    EXPECT_NEAR(std::min(bar.at("width").get<double>(), bar.at("depth").get<double>()), 10, 1e-3);
    // Turned by 30 degrees, the bar has a box of about 39.6 x 28.7, an area near 1136 against 400;
    // the margin of 1 keeps rounding from passing as a difference.
    EXPECT_GT(files.at(1).at("extent").at(0).get<double>() *
                  files.at(1).at("extent").at(1).get<double>(),
              bar.at("width").get<double>() * bar.at("depth").get<double>() + 1);
}

// JSON is UTF-8: a file name in another encoding keeps its readable part and
// shows U+FFFD for the byte that is not UTF-8.
class CliJsonName : public testing::TestWithParam<const char*> {};

TEST_P(CliJsonName, FileNameNotInUtf8GivesValidJson) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows file name is UTF-16: its narrow form follows the code page";
#endif
    Sandbox sandbox;
    // In UTF-8 the byte E9 opens a sequence of three, but a full stop follows, so it cannot be
    // decoded.
    const std::string model = sandbox.WriteFile("caf\xE9.stl", ReadFile(SamplePath("cube.stl")));
    std::vector<std::string> args = {GetParam(), "--json", model};
    if (std::string(GetParam()) == "plate") {
        args.insert(args.end(), {"-o", (sandbox.Root() / "m.stl").string()});
    }

    const Json json = RunJson(sandbox, args);

    const Json& entry =
        std::string(GetParam()) == "plate" ? json.at("models").at(0) : json.at("files").at(0);
    const std::string& name = std::string(GetParam()) == "plate"
                                  ? entry.at("name").get<std::string>()
                                  : entry.at("path").get<std::string>();
    // EF BF BD is U+FFFD in UTF-8: one mark for the one bad byte, with the full stop after it
    // kept.
    EXPECT_NE(name.find("caf\xEF\xBF\xBD.stl"), std::string::npos) << name;
}

INSTANTIATE_TEST_SUITE_P(Commands, CliJsonName, testing::Values("info", "plate"));

// Binary STL: 80 header bytes (no line feed), the count, facets of one
// corner triangle, then the trailing bytes.
std::string BinaryStl(std::uint32_t facets, const std::string& trailer) {
    std::string bytes(80, 'x');
    // The count goes in lowest byte first: 5 becomes 05 00 00 00.
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((facets >> (8 * i)) & 0xFF));
    }
    // The normal, then three corners: 48 bytes, which with the two zero bytes below make the 50 of
    // a binary STL facet. They are copied as the machine holds them, which is the file's order on
    // a little-endian one.
    const float values[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (std::uint32_t f = 0; f < facets; ++f) {
        bytes.append(reinterpret_cast<const char*>(values), sizeof values);
        bytes.append(2, '\0');
    }
    return bytes + trailer;
}

// One ASCII facet, padded with spaces before its last word to the size given.
std::string AsciiStlOfSize(std::size_t size) {
    // size must be at least that of body and end together, 105 bytes, or the unsigned subtraction
    // below wraps round. A size of 134 leaves 29 spaces.
    const std::string body = "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n"
                             "vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
    const std::string end = "endsolid t\n";
    return body + std::string(size - body.size() - end.size(), ' ') + end;
}

struct FormatCase {
    const char* name;
    std::string bytes;
    const char* format;
    double facets;
};

class CliInfoFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(CliInfoFormat, FormatIsTheOneTheLoaderReadTheFileIn) {
    const FormatCase& c = GetParam();
    Sandbox sandbox;
    const std::string path = sandbox.WriteFile("model.stl", c.bytes);

    const Json json = RunJson(sandbox, {"info", "--json", path});

    const Json& file = json.at("files").at(0);
    EXPECT_EQ(file.at("facets").get<double>(), c.facets);
    EXPECT_EQ(file.at("format").get<std::string>(), c.format);
}

// 84 + 50 is the header with its count, then one facet. In the last case "facet" replaces the
// first five header bytes instead of being put before them, so the count stays at byte 80.
INSTANTIATE_TEST_SUITE_P(
    Files, CliInfoFormat,
    testing::Values(
        // The size of a binary file of one facet, but text the loader reads as such.
        FormatCase{"AsciiOfABinaryFilesSize", AsciiStlOfSize(84 + 50), "ascii", 1},
        FormatCase{"PlainAscii", AsciiStlOfSize(300), "ascii", 1},
        // The first line outruns the check's buffer, so the later "facet" is not seen.
        FormatCase{"BinaryWithTextAfterALongFirstLine", BinaryStl(5, "\nfacet\n"), "binary", 5},
        FormatCase{"BinaryWithFacetInItsHeader", "facet" + BinaryStl(2, "").substr(5), "binary",
                   2}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

} // namespace
