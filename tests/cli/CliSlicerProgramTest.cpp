// zemr slice with real slicer programs: prusa-slicer from plate to G-code to
// machine packets, and stand-in programs that fail or crash. Linux only (the
// test label "linux"): the programs are a Debian package and shell scripts.
#include "CliTestSupport.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>
#include <platform/Process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

namespace {

using namespace clitest;
namespace fs = std::filesystem;

constexpr double kLayerHeight = 0.3;

// Runs the test's body in a folder and goes back at the end.
class InFolder {
public:
    explicit InFolder(const fs::path& folder)
        : m_previous(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(m_previous); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path m_previous;
};

void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value == nullptr ? "" : value);
#else
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
#endif
}

// Sets an environment variable for the test's body and restores it after.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::string& value)
        : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        SetVariable(name, value.c_str());
    }
    ~EnvironmentVariable() { SetVariable(m_name, m_old ? m_old->c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct Box {
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    void Add(double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
};

// What the G-code makes the machine do, read as a printer would: absolute or
// relative extrusion (M82, M83), G92 setting E, G0 and G1 moving.
struct GcodeWalk {
    std::size_t moveLines = 0;                        // G0 and G1 lines
    std::set<double> extrudingHeights;                // Z of every move that extrudes
    std::vector<std::array<double, 3>> extrusionEnds; // X, Y, Z of each such move's end
};

GcodeWalk Walk(const std::string& text) {
    GcodeWalk walk;
    std::istringstream in(text);
    std::string line;
    double x = 0, y = 0, z = 0, e = 0;
    bool relativeE = false;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find(';'));
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "M82" || command == "M83") {
            relativeE = command == "M83";
            continue;
        }
        const bool move = command == "G0" || command == "G1";
        if (!move && command != "G92") {
            continue;
        }
        walk.moveLines += move ? 1 : 0;
        std::optional<double> nx, ny, nz, ne;
        std::string word;
        while (words >> word) {
            const double value = std::stod(word.substr(1));
            switch (word[0]) {
            case 'X':
                nx = value;
                break;
            case 'Y':
                ny = value;
                break;
            case 'Z':
                nz = value;
                break;
            case 'E':
                ne = value;
                break;
            default:
                break;
            }
        }
        if (!move) {
            e = ne.value_or(e);
            continue;
        }
        const bool extrudes = ne && (relativeE ? *ne > 0 : *ne > e) && (nx || ny);
        x = nx.value_or(x);
        y = ny.value_or(y);
        z = nz.value_or(z);
        if (ne) {
            e = relativeE ? e : *ne;
        }
        if (extrudes) {
            walk.extrudingHeights.insert(z);
            walk.extrusionEnds.push_back({x, y, z});
        }
    }
    return walk;
}

void SetPlatform(const Sandbox& sandbox, const std::string& width, const std::string& depth) {
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"Width", width}, {"Depth", depth}, {"Height", "148"}}) {
        ASSERT_EQ(sandbox.Run({"param", "set", "PLATFORM", key, value}).status, 0);
    }
}

TEST(CliSlicerProgram, PrusaSlicerSlicesThePlateWhereItStandsAndItsGcodeBecomesPackets) {
    Sandbox sandbox;
    // A bed that is not square: a swapped width and depth moves the models.
    SetPlatform(sandbox, "220", "180");
    // Run where the program is, on copies of the samples.
    const fs::path& folder = sandbox.ProgramDir();
    fs::create_directories(folder / "examples");
    std::vector<std::string> args = {"slice"};
    for (const std::string& sample : SampleModels()) {
        const fs::path copy = folder / "examples" / fs::path(sample).filename();
        fs::copy_file(sample, copy);
        args.push_back(fs::relative(copy, folder).string());
    }
    args.insert(args.end(), {"--arrange", "--slicer", "prusa-slicer", "--layer-height", "0.3",
                             "--gcode", "plate.gcode", "--run"});
    RunResult run;
    {
        const InFolder inProgramFolder(folder);
        run = sandbox.Run(args);
    }

    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const fs::path gcode = folder / "plate.gcode";
    ASSERT_TRUE(fs::is_regular_file(gcode)) << run.out;
    // The merged model as the plate saved it.
    ZEMRGePrint merged;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(
                  (sandbox.ProgramDir() / "PrintModel" / "PrintModel.stl").string(), merged),
              1);
    Box model;
    double top = 0;
    for (const Triangle& t : merged.GetGePrint()) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            // The platform's centre is the bed's centre.
            model.Add(v.x + 110, v.y + 90);
            top = std::max(top, v.z);
        }
    }
    const GcodeWalk walk = Walk(ReadFile(gcode));

    ASSERT_FALSE(walk.extrudingHeights.empty());
    // Arranged models stand on Z = 0: the tallest model's height is the top.
    EXPECT_NEAR(static_cast<double>(walk.extrudingHeights.size()), top / kLayerHeight, 1.0);
    Box extruded;
    for (const auto& [x, y, z] : walk.extrusionEnds) {
        if (z > *walk.extrudingHeights.begin()) {
            extruded.Add(x, y);
        }
    }
    EXPECT_NEAR(extruded.minX, model.minX, 1.0);
    EXPECT_NEAR(extruded.minY, model.minY, 1.0);
    EXPECT_NEAR(extruded.maxX, model.maxX, 1.0);
    EXPECT_NEAR(extruded.maxY, model.maxY, 1.0);

    const RunResult packets = sandbox.Run({"gcode", gcode.string()});
    ASSERT_EQ(packets.status, 0) << packets.err;
    std::size_t moves = 0;
    for (const std::string& packet : SplitLines(packets.out)) {
        // Start, count, then the command: 01 rapid move, 02 linear move.
        const std::string command = packet.substr(6, 2);
        moves += command == "01" || command == "02" ? 1 : 0;
    }
    EXPECT_EQ(moves, walk.moveLines);
}

TEST(CliSlicerProgram, ModelsOffThePlatformAreNotSlicedUnlessForced) {
    Sandbox sandbox;
    const std::string recorder = sandbox.InstallRecorder();
    const fs::path model = sandbox.Root() / "m.stl";
    const fs::path gcode = sandbox.Root() / "m.gcode";
    // Beyond the 200 mm platform in X.
    const std::vector<std::string> args = {
        "slice",    SamplePath("cube.stl"), "--move", "x=150", "-o", model.string(),
        "--slicer", "prusa-slicer",         "--run"};
    std::vector<std::string> recorded = args;
    recorded.insert(recorded.end(), {"--slicer-path", recorder});
    std::vector<std::string> forced = recorded;
    forced.emplace_back("--force");

    const RunResult real = sandbox.Run(args);
    const bool gcodeWritten = fs::exists(gcode);
    const RunResult refused = sandbox.Run(recorded);
    const bool started = fs::exists(recorder + ".args");
    const RunResult sliced = sandbox.Run(forced);

    for (const RunResult* run : {&real, &refused}) {
        EXPECT_EQ(run->status, 1) << run->err;
        EXPECT_NE(run->err.find("off the platform"), std::string::npos) << run->err;
    }
    EXPECT_FALSE(gcodeWritten);
    EXPECT_FALSE(started);
    EXPECT_EQ(sliced.status, 0) << sliced.err;
    EXPECT_NE(ReadFile(recorder + ".args").find("--export-gcode"), std::string::npos);
    // The recorder writes no G-code, and zemr does not claim it was written.
    EXPECT_EQ(sliced.out.find("wrote " + gcode.string()), std::string::npos) << sliced.out;
    EXPECT_NE(sliced.err.find("wrote no " + gcode.string()), std::string::npos) << sliced.err;
}

// Writes an executable shell script below the sandbox and returns its path.
std::string InstallScript(const Sandbox& sandbox, const std::string& name,
                          const std::string& body) {
    std::string path = sandbox.WriteFile(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

struct ProgramEndCase {
    const char* name;
    const char* body;
    int status;
    const char* message;
};

class CliSlicerProgramEnd : public testing::TestWithParam<ProgramEndCase> {};

TEST_P(CliSlicerProgramEnd, IsReportedWithItsOutputPassedThrough) {
    const ProgramEndCase& c = GetParam();
    Sandbox sandbox;
    const std::string program = InstallScript(sandbox, "slicer.sh", c.body);

    const RunResult run =
        sandbox.Run({"slice", SamplePath("cube.stl"), "-o", (sandbox.Root() / "m.stl").string(),
                     "--slicer", "prusa-slicer", "--run", "--slicer-path", program});

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.out.find("slicer says hello"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Ends, CliSlicerProgramEnd,
                         testing::Values(ProgramEndCase{"Success", "echo slicer says hello", 0, ""},
                                         ProgramEndCase{"Failure", "echo slicer says hello; exit 3",
                                                        1, "the slicer failed with exit status 3"},
                                         ProgramEndCase{"Crash",
                                                        "echo slicer says hello; kill -SEGV $$", 1,
                                                        "was ended by signal 11"}),
                         [](const testing::TestParamInfo<ProgramEndCase>& info) {
                             return std::string(info.param.name);
                         });

struct MissingProgramCase {
    const char* name;
    const char* variable; // ZEMR_PRUSA_SLICER, or null for none
    const char* message;
};

class CliSlicerProgramMissing : public testing::TestWithParam<MissingProgramCase> {};

TEST_P(CliSlicerProgramMissing, IsReportedBeforeAnythingStarts) {
    const MissingProgramCase& c = GetParam();
    Sandbox sandbox;
    const fs::path output = sandbox.Root() / "m.stl";
    // A PATH without prusa-slicer on it.
    const EnvironmentVariable path("PATH", (sandbox.Root() / "empty").string());
    std::optional<EnvironmentVariable> named;
    if (c.variable != nullptr) {
        named.emplace("ZEMR_PRUSA_SLICER", c.variable);
    } else if (std::getenv("ZEMR_PRUSA_SLICER") != nullptr) {
        named.emplace("ZEMR_PRUSA_SLICER", "");
    }

    const RunResult run = sandbox.Run({"slice", SamplePath("cube.stl"), "-o", output.string(),
                                       "--slicer", "prusa-slicer", "--run"});

    EXPECT_EQ(run.status, 1);
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliSlicerProgramMissing,
    testing::Values(MissingProgramCase{"NotInstalled", nullptr,
                                       "install the Debian package prusa-slicer"},
                    MissingProgramCase{"NamedByTheEnvironment", "/no/such/prusa-slicer",
                                       "/no/such/prusa-slicer is missing or not executable "
                                       "(named by ZEMR_PRUSA_SLICER)"}),
    [](const testing::TestParamInfo<MissingProgramCase>& info) {
        return std::string(info.param.name);
    });

TEST(CliSlicerProgram, EnvironmentNamesTheProgramWhenSlicerPathDoesNot) {
    Sandbox sandbox;
    const std::string program = InstallScript(sandbox, "other-slicer", "echo \"$@\" > \"$0.args\"");
    const EnvironmentVariable named("ZEMR_PRUSA_SLICER", program);

    const RunResult run =
        sandbox.Run({"slice", SamplePath("cube.stl"), "-o", (sandbox.Root() / "m.stl").string(),
                     "--slicer", "prusa-slicer", "--run"});

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile(program + ".args").find("--export-gcode"), std::string::npos);
}

} // namespace

namespace {

using namespace clitest;
namespace fs = std::filesystem;

std::string Script(const Sandbox& sandbox, const std::string& name, const std::string& body) {
    std::string path = sandbox.WriteFile(name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// "wrote" means the slicer wrote the G-code file during this run: an old file of that name
// says nothing.
TEST(CliSlicerGcode, WroteIsSaidOnlyForAFileTheSlicerWroteThisRun) {
    struct Case {
        const char* name;
        const char* body; // $2 is the G-code file of --output's value after "--output"
        bool wrote;
    } const cases[] = {
        {"WritesNothing", "exit 0", false},
        {"WritesTheFile",
         "while [ $# -gt 0 ]; do [ \"$1\" = --output ] && printf 'G28\\n' > \"$2\"; shift; done",
         true},
    };
    for (const Case& c : cases) {
        Sandbox sandbox;
        const std::string program = Script(sandbox, "slicer.sh", c.body);
        const std::string gcode = sandbox.WriteFile("m.gcode", "; an old G-code file\n");
        // Older than the run, as a file left from yesterday.
        fs::last_write_time(gcode, fs::last_write_time(gcode) - std::chrono::hours(24));

        const RunResult run =
            sandbox.Run({"slice", SamplePath("cube.stl"), "-o", (sandbox.Root() / "m.stl").string(),
                         "--slicer", "prusa-slicer", "--run", "--slicer-path", program});

        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.out.find("wrote " + gcode) != std::string::npos, c.wrote)
            << c.name << ": " << run.out;
        EXPECT_EQ(run.err.find("wrote no " + gcode) != std::string::npos, !c.wrote)
            << c.name << ": " << run.err;
    }
}

} // namespace

namespace {

using namespace clitest;

// The bounds of the model in an STL file, as the library loads it.
std::pair<ZEMRGePoint3d, ZEMRGePoint3d> BoundsOf(const std::string& path) {
    ZEMRGePrint mesh;
    EXPECT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh), 1) << path;
    ZEMRGePoint3d min, max;
    mesh.GetMinMaxPoint(min, max);
    return {min, max};
}

// prusa-slicer opens a plate zemr writes as 3MF, of models read from STL, 3MF and OBJ, as
// separate objects in zemr's places, moved from the platform's centre to the bed's corner.
TEST(CliSlicer3mf, PrusaSlicerReadsThePlateAsItsObjectsInZemrsPlaces) {
    Sandbox sandbox;
    const std::string obj = sandbox.WriteFile(
        "tetra.obj", "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 0 0 10\nf 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n");
    const std::string box = (sandbox.Root() / "box.3mf").string();
    ASSERT_EQ(sandbox.Run({"plate", SamplePath("bar.stl"), "-o", box}).status, 0);
    const std::string plate3mf = (sandbox.Root() / "plate.3mf").string();
    const std::string plateStl = (sandbox.Root() / "plate.stl").string();
    const std::vector<std::string> models = {SamplePath("cube.stl"), box, obj};
    std::vector<std::string> args = {"plate"};
    args.insert(args.end(), models.begin(), models.end());
    args.insert(args.end(), {"--arrange", "-o"});
    std::vector<std::string> to3mf = args, toStl = args;
    to3mf.push_back(plate3mf);
    toStl.push_back(plateStl);
    ASSERT_EQ(sandbox.Run(to3mf).status, 0);
    ASSERT_EQ(sandbox.Run(toStl).status, 0);
    const std::string info = (sandbox.Root() / "info.txt").string();
    const std::string exported = (sandbox.Root() / "exported.stl").string();
    std::string why;

    const int listed = platform::RunProgram({"/usr/bin/prusa-slicer", "--info", plate3mf},
                                            {info, (sandbox.Root() / "err.txt").string()}, why);
    const int written = platform::RunProgram(
        {"/usr/bin/prusa-slicer", "--export-stl", "--dont-arrange", "--output", exported, plate3mf},
        {(sandbox.Root() / "out.txt").string(), (sandbox.Root() / "err2.txt").string()}, why);

    ASSERT_EQ(listed, 0) << why;
    ASSERT_EQ(written, 0) << why << ReadFile(sandbox.Root() / "err2.txt");
    std::size_t objects = 0;
    for (const std::string& line : SplitLines(ReadFile(info))) {
        objects += line == "[plate.3mf]" ? 1 : 0;
    }
    EXPECT_EQ(objects, 3u) << ReadFile(info);
    const auto [ourMin, ourMax] = BoundsOf(plateStl);
    const auto [theirMin, theirMax] = BoundsOf(exported);
    constexpr double kHalfPlatform = 100.0;
    constexpr double kFloat = 1e-4;
    EXPECT_NEAR(theirMin.x, ourMin.x + kHalfPlatform, kFloat);
    EXPECT_NEAR(theirMin.y, ourMin.y + kHalfPlatform, kFloat);
    EXPECT_NEAR(theirMin.z, ourMin.z, kFloat);
    EXPECT_NEAR(theirMax.x, ourMax.x + kHalfPlatform, kFloat);
    EXPECT_NEAR(theirMax.y, ourMax.y + kHalfPlatform, kFloat);
    EXPECT_NEAR(theirMax.z, ourMax.z, kFloat);
}

} // namespace
