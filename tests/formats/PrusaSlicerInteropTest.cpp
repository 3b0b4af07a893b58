// The 3MF and OBJ of prusa-slicer (Debian's package) read here, and the 3MF written here read
// by prusa-slicer: the same facets in the same places.
#include <formats/ModelReaders.h>
#include <formats/ThreeMfWriter.h>

#include "FormatsTestSupport.h"

#include <fileio/ZEMRPrintMode.h>

#include <TempDirectory.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const formats::BedSize kPlatform{200, 200};

std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs prusa-slicer with the arguments; its standard output, or a failure of the test.
std::string PrusaSlicer(const std::vector<std::string>& args) {
    std::string command = "prusa-slicer";
    for (const std::string& arg : args) {
        command += " " + Quoted(arg);
    }
    command += " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    std::string output;
    char buffer[4096];
    for (std::size_t got = 0;
         pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    const int status = pipe == nullptr ? -1 : pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

std::vector<Triangle> LoadStl(const std::string& path) {
    ZEMRGePrint mesh;
    std::string why;
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh, why), 1)
        << path << ": " << why;
    return mesh.GetGePrint();
}

void ExpectSameExtent(const std::vector<Triangle>& facets, const std::vector<Triangle>& expected,
                      double tolerance) {
    const formatstest::Bounds a = formatstest::BoundsOf(facets);
    const formatstest::Bounds b = formatstest::BoundsOf(expected);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.high[k] - a.low[k], b.high[k] - b.low[k], tolerance) << "axis " << k;
    }
}

std::string Example(const std::string& name) {
    return std::string(ZEMR_EXAMPLES_DIR) + "/" + name;
}

TEST(PrusaSlicerInterop, ItsTurnedAndScaled3mfAndObjReadAsItsOwnStl) {
    TempDirectory folder;
    const std::vector<std::string> turn = {"--rotate", "30", "--scale", "1.5"};
    const auto exported = [&](const std::string& option, const std::string& name) {
        std::vector<std::string> args = turn;
        args.insert(args.begin(), option);
        args.insert(args.end(), {"-o", folder.File(name), Example("bracket.stl")});
        PrusaSlicer(args);
        return folder.File(name);
    };
    const std::vector<Triangle> stl = LoadStl(exported("--export-stl", "turned.stl"));
    ASSERT_FALSE(stl.empty());

    const formats::ModelFileRead threeMf =
        formats::Read3mf(exported("--export-3mf", "turned.3mf"), "turned.3mf", kPlatform);
    ASSERT_TRUE(threeMf.Ok()) << threeMf.why;
    ASSERT_EQ(threeMf.models.size(), 1U);
    EXPECT_EQ(threeMf.models[0].facets.size(), stl.size());
    ExpectSameExtent(threeMf.models[0].facets, stl, 1e-4);
    EXPECT_GT(threeMf.ignored.metadata, 0U); // its slicer metadata

    const formats::ModelFileRead obj =
        formats::ReadObj(exported("--export-obj", "turned.obj"), "turned.obj");
    ASSERT_TRUE(obj.Ok()) << obj.why;
    EXPECT_EQ(obj.models[0].facets.size(), stl.size());
    ExpectSameExtent(obj.models[0].facets, stl, 1e-5); // OBJ keeps six decimals
}

// The numbers prusa-slicer --info gives for each object, by key.
std::vector<std::map<std::string, double>> InfoBlocks(const std::string& output) {
    std::vector<std::map<std::string, double>> blocks;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t equals = line.find(" = ");
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, line.find_last_not_of(' ', equals) + 1);
        if (key == "size_x" || blocks.empty()) {
            blocks.emplace_back();
        }
        const std::string value = line.substr(equals + 3);
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (end != value.c_str()) {
            blocks.back()[key] = number; // "manifold = yes" is no number
        }
    }
    return blocks;
}

TEST(PrusaSlicerInterop, APlateOfThreeModelsWrittenHereOpensAsThreeObjectsInTheirPlaces) {
    TempDirectory folder;
    // Three models placed on the platform as an arrangement would leave them.
    std::vector<std::vector<Triangle>> meshes = {LoadStl(Example("bracket.stl")),
                                                 LoadStl(Example("cube.stl")),
                                                 LoadStl(Example("cylinder.stl"))};
    const double offsets[3][2] = {{-60, 40}, {10, -50}, {55, 30}};
    std::vector<formats::ModelToWrite> models;
    std::vector<Triangle> merged;
    const char* names[3] = {"bracket.stl", "cube.stl", "cylinder.stl"};
    for (int m = 0; m < 3; ++m) {
        const formatstest::Bounds b = formatstest::BoundsOf(meshes[m]);
        for (Triangle& t : meshes[m]) {
            for (ZEMRGePoint3d& v : t.vertex) {
                v.x += offsets[m][0] - (b.low[0] + b.high[0]) / 2;
                v.y += offsets[m][1] - (b.low[1] + b.high[1]) / 2;
                v.z -= b.low[2];
            }
        }
        merged.insert(merged.end(), meshes[m].begin(), meshes[m].end());
    }
    for (int m = 0; m < 3; ++m) {
        models.push_back({names[m], &meshes[m]});
    }
    // The STL zemr writes of the same plate.
    const std::string stlPath = folder.File("plate.stl");
    ZEMRGePrint plate;
    plate.SetGePrint(merged);
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->SaveStl(stlPath, plate), 1);
    const std::vector<Triangle> stl = LoadStl(stlPath);

    const std::string path = folder.File("plate.3mf");
    std::string why;
    ASSERT_TRUE(formats::Write3mf(path, models, kPlatform, why)) << why;

    // prusa-slicer sees three objects, each where it stands on its bed.
    const std::vector<std::map<std::string, double>> info =
        InfoBlocks(PrusaSlicer({"--info", path}));
    ASSERT_EQ(info.size(), 3U);
    const double half[3] = {kPlatform.width / 2, kPlatform.depth / 2, 0};
    const char* axes[3] = {"x", "y", "z"};
    for (int m = 0; m < 3; ++m) {
        const formatstest::Bounds own = formatstest::BoundsOf(meshes[m]);
        EXPECT_EQ(info[m].at("number_of_facets"), static_cast<double>(meshes[m].size()));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(info[m].at(std::string("min_") + axes[k]), own.low[k] + half[k], 1e-4)
                << names[m] << " axis " << axes[k];
            EXPECT_NEAR(info[m].at(std::string("max_") + axes[k]), own.high[k] + half[k], 1e-4)
                << names[m] << " axis " << axes[k];
        }
    }
    const std::string back = folder.File("back.stl");
    PrusaSlicer({"--export-stl", "--dont-arrange", "-o", back, path});
    const std::vector<Triangle> exported = LoadStl(back);
    EXPECT_EQ(exported.size(), stl.size());
    const formatstest::Bounds ours = formatstest::BoundsOf(stl);
    const formatstest::Bounds theirs = formatstest::BoundsOf(exported);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(theirs.low[k], ours.low[k] + half[k], 1e-4) << "axis " << k;
        EXPECT_NEAR(theirs.high[k], ours.high[k] + half[k], 1e-4) << "axis " << k;
    }

    // Read back here: the facets and bounds of the STL, bit for bit.
    const formats::ModelFileRead read = formats::Read3mf(path, "plate.3mf", kPlatform);
    ASSERT_TRUE(read.Ok()) << read.why;
    ASSERT_EQ(read.models.size(), 3U);
    std::vector<Triangle> readMerged;
    for (int m = 0; m < 3; ++m) {
        EXPECT_EQ(read.models[m].name, names[m]);
        readMerged.insert(readMerged.end(), read.models[m].facets.begin(),
                          read.models[m].facets.end());
    }
    ASSERT_EQ(readMerged.size(), stl.size());
    for (std::size_t i = 0; i < stl.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(readMerged[i].vertex[k].x, stl[i].vertex[k].x);
            EXPECT_EQ(readMerged[i].vertex[k].y, stl[i].vertex[k].y);
            EXPECT_EQ(readMerged[i].vertex[k].z, stl[i].vertex[k].z);
        }
    }
}

} // namespace
