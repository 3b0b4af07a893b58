// zemr never harms a file it was not told to write: outputs never clash with
// each other or with the models read, models that are no models are refused,
// edits that leave no savable model write nothing, and an interrupted save
// leaves no temporary file.
#include "CliTestSupport.h"
#include "StlBytes.h"

#include <fileio/ZEMRPrintMode.h>
#include <geometry/ZEMRGePrint.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

namespace {

using namespace clitest;

namespace fs = std::filesystem;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

// Gives 0 for a file that does not load as well as for one without facets, so comparing with a
// positive count also checks that the file can be read.
std::size_t FacetCount(const std::string& path) {
    ZEMRGePrint mesh;
    if (ZEMRPrintMode::GetLoadModeObject()->LoadStl(path, mesh) != 1) {
        return 0;
    }
    return mesh.GetGePrint().size();
}

// A binary STL file of the facets given, each as nine vertex coordinates.
std::string BinaryStl(const std::vector<std::vector<float>>& facets) {
    std::string bytes(80, ' ');
    const auto count = static_cast<std::uint32_t>(facets.size());
    // The facet count is written lowest byte first, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>((count >> (8 * i)) & 0xFF));
    }
    for (const std::vector<float>& vertices : facets) {
        // The first three floats are the normal (0, 0, 1), the same for each facet whatever its
        // vertices; the other nine are filled below.
        float values[12] = {0, 0, 1};
        // Reads exactly nine floats, so each inner vector must hold at least nine.
        std::memcpy(values + 3, vertices.data(), sizeof(float) * 9);
        bytes.append(reinterpret_cast<const char*>(values), sizeof values);
        // Two attribute bytes end the record: 12 floats of 4 bytes plus 2 make 50 bytes per facet.
        bytes.append(2, '\0');
    }
    return bytes;
}

// An ASCII STL file of the facets given, each as its nine vertex coordinates' text, with
// the normal given.
std::string AsciiStl(const std::vector<std::string>& facets, const std::string& normal = "0 0 1") {
    std::string text = "solid model\n";
    for (const std::string& vertices : facets) {
        text += AsciiFacet(normal, vertices);
    }
    return text + "endsolid model\n";
}

// The files of a case: "@m" the model (a copy of the cube), "@link" a
// symbolic link to it, "@view" another link to it, named as a preview is,
// "@hard" a hard link to it, "@out" a new file (named so that it may be the
// preview too), "@out2" the same new file spelled another way, "@printmodel"
// the print-model file, "@M" and "@OUT" the model and the new file in capitals.
struct Files {
    std::string model, link, view, hard, out, outOtherSpelling, printModel;
};

Files MakeFiles(const Sandbox& sandbox) {
    Files f;
    f.model = sandbox.WriteFile("m.stl", ReadFile(SamplePath("cube.stl")));
    f.link = (sandbox.Root() / "link.stl").string();
    f.hard = (sandbox.Root() / "hard.stl").string();
    std::error_code error;
    fs::create_symlink(f.model, f.link, error);
    f.view = (sandbox.Root() / "view.svg").string();
    fs::create_symlink(f.model, f.view, error);
    fs::create_hard_link(f.model, f.hard, error);
    fs::create_directories(sandbox.Root() / "sub");
    f.out = (sandbox.Root() / "out.svg").string();
    f.outOtherSpelling = (sandbox.Root() / "sub" / ".." / "out.svg").string();
    f.printModel = (sandbox.ProgramDir() / "PrintModel" / "PrintModel.stl").string();
    return f;
}

std::vector<std::string> Substitute(const std::vector<std::string>& args, const Files& f) {
    std::vector<std::string> out;
    for (const std::string& arg : args) {
        out.push_back(arg == "@m"            ? f.model
                      : arg == "@link"       ? f.link
                      : arg == "@view"       ? f.view
                      : arg == "@hard"       ? f.hard
                      : arg == "@out"        ? f.out
                      : arg == "@out2"       ? f.outOtherSpelling
                      : arg == "@printmodel" ? f.printModel
                      : arg == "@M"          ? (fs::path(f.model).parent_path() / "M.STL").string()
                      : arg == "@OUT"        ? (fs::path(f.out).parent_path() / "OUT.SVG").string()
                                             : arg);
    }
    return out;
}

struct ClashCase {
    const char* name;
    std::vector<std::string> args;
    // True for cases that use "@link" or "@hard", so they are skipped where the links could not be
    // made.
    bool needsLinks;
};

class CliOutputClash : public testing::TestWithParam<ClashCase> {};

// Each case names one file in two roles. The run must end as a usage error with one line on
// standard error, nothing on standard output and the model unchanged byte for byte.
TEST_P(CliOutputClash, IsAUsageErrorBeforeAnythingIsWritten) {
    const ClashCase& c = GetParam();
    Sandbox sandbox;
    const Files files = MakeFiles(sandbox);
    if (c.needsLinks && (!fs::is_symlink(files.link) || !fs::exists(files.hard))) {
        GTEST_SKIP() << "no links here";
    }
    // This case gives no -o, so its output is the print-model file by default. A copy of the cube
    // is put there first, which makes the model read and the default output one file.
    if (std::find(c.args.begin(), c.args.end(), "@printmodel") != c.args.end()) {
        fs::create_directories(fs::path(files.printModel).parent_path());
        fs::copy_file(files.model, files.printModel);
    }
    const std::string before = ReadFile(files.model);

    const RunResult run = sandbox.Run(Substitute(c.args, files));

    EXPECT_EQ(run.status, kUsage) << run.out << run.err;
    EXPECT_EQ(SplitLines(run.err).size(), 1u) << run.err;
    // Either of the two wordings will do. A text not found gives npos, and npos + npos wraps round
    // to the same value as 2 * npos, so the sum equals it when both are missing and differs when
    // just one is found.
    EXPECT_NE(run.err.find("same file") + run.err.find("names the model file"),
              2 * std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(files.model), before);
    // Matters for the cases whose output is "@out" and whose preview clashes: the output must not
    // be saved before the clash is found.
    EXPECT_FALSE(fs::exists(files.out));
    EXPECT_TRUE(run.out.empty()) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliOutputClash,
    testing::Values(
        ClashCase{"OutputIsTheModel", {"plate", "@m", "-o", "@m"}, false},
        ClashCase{"OutputIsALinkToTheModel", {"plate", "@m", "-o", "@link"}, true},
        ClashCase{"ModelIsAHardLinkToTheOutput", {"plate", "@hard", "-o", "@m"}, true},
        ClashCase{"PreviewIsTheOutput", {"plate", "@m", "-o", "@out", "--preview", "@out"}, false},
        ClashCase{"PreviewIsTheOutputSpelledOtherwise",
                  {"plate", "@m", "-o", "@out", "--preview", "@out2"},
                  false},
        ClashCase{"PreviewIsTheModel", {"plate", "@m", "-o", "@out", "--preview", "@view"}, true},
        ClashCase{"PreviewIsTheModelWrittenInPlace",
                  {"plate", "@m", "--in-place", "--preview", "@view"},
                  true},
        ClashCase{"PrintModelFileIsTheModel", {"plate", "@printmodel"}, false},
        ClashCase{"SliceOutputIsTheModel", {"slice", "@m", "-o", "@m", "--args"}, false}),
    [](const testing::TestParamInfo<ClashCase>& info) { return std::string(info.param.name); });

#ifdef _WIN32
// Windows takes names that differ only in case for one file, made yet or not.
INSTANTIATE_TEST_SUITE_P(
    CaseBlindNames, CliOutputClash,
    testing::Values(ClashCase{"PreviewIsTheOutputInOtherCase",
                              {"plate", "@m", "-o", "@out", "--preview", "@OUT"},
                              false},
                    ClashCase{"OutputIsTheModelInOtherCase", {"plate", "@m", "-o", "@M"}, false}),
    [](const testing::TestParamInfo<ClashCase>& info) { return std::string(info.param.name); });
#endif

// Without -o the merged model goes to the print-model file, never over a model.
class CliDefaultOutput : public testing::TestWithParam<int> {};

// The parameter is how many times the same model is given. Naming one model twice is allowed, and
// both copies are merged.
TEST_P(CliDefaultOutput, MergedModelGoesToThePrintModelFile) {
    Sandbox sandbox;
    const Files files = MakeFiles(sandbox);
    const std::string before = ReadFile(files.model);
    std::vector<std::string> args = {"plate"};
    // Inserts the same path GetParam() times, so 2 gives "plate m.stl m.stl".
    args.insert(args.end(), static_cast<std::size_t>(GetParam()), files.model);
    args.emplace_back("--drop");

    const RunResult run = sandbox.Run(args);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(files.model), before);
    // Two copies of the 12-facet cube must give 24 facets, so neither copy may be dropped as a
    // duplicate.
    EXPECT_EQ(FacetCount(files.printModel), 12u * static_cast<std::size_t>(GetParam()));
    // The user did not choose the output file, so the program has to say where it went.
    EXPECT_NE(run.out.find(files.printModel), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Models, CliDefaultOutput, testing::Values(1, 2));

// Checks that the edit reaches the model's own file and that no second copy goes to the default
// place.
TEST(CliInPlace, WritesTheSingleModelBackOverItsOwnFile) {
    Sandbox sandbox;
    const Files files = MakeFiles(sandbox);

    const RunResult run = sandbox.Run({"plate", files.model, "--in-place", "--move", "x=0"});

    ASSERT_EQ(run.status, 0) << run.err;
    ZEMRGePrint mesh;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(files.model, mesh), 1);
    EXPECT_EQ(mesh.GetGePrint().size(), 12u);
    ZEMRGePoint3d min, max;
    mesh.GetMinMaxPoint(min, max);
    // After "--move x=0" the centre lies at x = 0, which shows that the file holds the edited
    // model and not just a new copy of the old one.
    EXPECT_NEAR((min.x + max.x) / 2, 0.0, 1e-4);
    // Saved as binary: the ASCII sample is gone from this copy.
    EXPECT_EQ(ReadFile(files.model).size(), 84u + 50u * 12u);
    EXPECT_FALSE(fs::exists(files.printModel));
}

// What a binary STL holds beyond its mesh (header text, colour bytes) is not dropped by
// writing it back in place unless --force says so.
struct InPlaceLossCase {
    const char* name;
    std::string header; // 80 bytes at most
    int colouredFacets; // of the two, from the first
    const char* lost;   // what the refusal names; nullptr: written
};

class CliInPlaceLoss : public testing::TestWithParam<InPlaceLossCase> {};

TEST_P(CliInPlaceLoss, RefusesUnlessForced) {
    const InPlaceLossCase& c = GetParam();
    Sandbox sandbox;
    std::string bytes = BinaryStl({{0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 0, 3, 0, 3, 0}});
    bytes.replace(0, c.header.size(), c.header);
    for (int i = 0; i < c.colouredFacets; ++i) {
        bytes[84 + 50 * static_cast<std::size_t>(i) + 49] = '\x80';
    }
    const std::string model = sandbox.WriteFile("coloured.stl", bytes);

    const RunResult plain = sandbox.Run({"plate", model, "--in-place"});
    if (c.lost == nullptr) {
        EXPECT_EQ(plain.status, 0) << plain.err;
        return;
    }
    EXPECT_EQ(plain.status, kFailure);
    EXPECT_NE(plain.err.find("zemr plate: --in-place would lose what " + model +
                             " holds beyond the mesh: " + c.lost +
                             "; nothing written (write the plate elsewhere with -o, or add "
                             "--force)"),
              std::string::npos)
        << plain.err;
    EXPECT_EQ(ReadFile(model), bytes);

    const RunResult forced = sandbox.Run({"plate", model, "--in-place", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(ReadFile(model), bytes);
    // Written by zemr: nothing more is lost the next time.
    const RunResult again = sandbox.Run({"plate", model, "--in-place"});
    EXPECT_EQ(again.status, 0) << again.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliInPlaceLoss,
    testing::Values(
        InPlaceLossCase{"BlankHeader", std::string(80, ' '), 0, nullptr},
        InPlaceLossCase{"NulHeader", std::string(80, '\0'), 0, nullptr},
        InPlaceLossCase{"HeaderColour", "COLOR=\xff\x10\x80\xff", 0,
                        "the header text \"COLOR=\\xff\\x10\\x80\\xff\""},
        InPlaceLossCase{"FacetColours", "", 2, "the attribute bytes (colours) of 2 facets"},
        InPlaceLossCase{"Both", "made by a CAD program", 1,
                        "the header text \"made by a CAD program\" and the attribute bytes "
                        "(colours) of 1 facet"}),
    [](const testing::TestParamInfo<InPlaceLossCase>& info) { return info.param.name; });

class CliInPlaceMisuse : public testing::TestWithParam<std::vector<std::string>> {};

// Each case is refused as a usage error, with the model unchanged and no output made.
TEST_P(CliInPlaceMisuse, IsAUsageError) {
    Sandbox sandbox;
    const Files files = MakeFiles(sandbox);
    const std::string before = ReadFile(files.model);
    const RunResult run = sandbox.Run(Substitute(GetParam(), files));
    EXPECT_EQ(run.status, kUsage) << run.err;
    EXPECT_EQ(ReadFile(files.model), before);
    EXPECT_FALSE(fs::exists(files.out));
}

// In-place saving needs exactly one model that has a file of its own, and no other output: two
// models, an extra -o and standard input each break one of these conditions.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliInPlaceMisuse,
    testing::Values(std::vector<std::string>{"plate", "@m", "@m", "--in-place"},
                    std::vector<std::string>{"plate", "@m", "--in-place", "-o", "@out"},
                    std::vector<std::string>{"plate", "-", "--in-place"}));

struct NoModelCase {
    const char* name;
    // A std::string and not a C string, because a binary STL holds zero bytes that would end a C
    // string early.
    std::string bytes;
    const char* why; // the reason the error line gives
};

class CliNoModel : public testing::TestWithParam<NoModelCase> {};

// Both plate and info must refuse the file with one line that gives its path and the reason. The
// bad file itself must stay as it was.
TEST_P(CliNoModel, IsRefusedWhenLoadedNamingTheFileAndWhy) {
    const NoModelCase& c = GetParam();
    Sandbox sandbox;
    const std::string path = sandbox.WriteFile("bad.stl", c.bytes);
    const std::string out = (sandbox.Root() / "out.stl").string();

    const RunResult plate = sandbox.Run({"plate", path});
    const RunResult info = sandbox.Run({"info", path});

    for (const RunResult* run : {&plate, &info}) {
        EXPECT_EQ(run->status, kFailure) << run->out << run->err;
        const auto lines = SplitLines(run->err);
        ASSERT_EQ(lines.size(), 1u) << run->err;
        EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    }
    EXPECT_EQ(ReadFile(path), c.bytes);
    // plate ran without -o, so a model saved by mistake would be found at the default place.
    EXPECT_FALSE(fs::exists(sandbox.ProgramDir() / "PrintModel" / "PrintModel.stl"));
}

// Floats, because the coordinates are copied into the STL bytes as floats, bit for bit.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Files, CliNoModel,
    testing::Values(
        NoModelCase{"EmptyAsciiSolid", "solid empty\nendsolid empty\n", "84"},
        NoModelCase{"TextThatMentionsFacets",
                    "solid notes\nThe facets of this design are described below.\nendsolid\n",
                    "no facets"},
        NoModelCase{"BinaryOfNoFacets", BinaryStl({}), "no facet"},
        NoModelCase{"BinaryWithNaN",
                    BinaryStl({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, kNaN, 0, 0, 1, 0}}),
                    "not finite"},
        NoModelCase{"BinaryWithInfinity", BinaryStl({{0, 0, 0, 1, 0, 0, 0, 1, -kInfinity}}),
                    "not finite"},
        // A float cannot hold it: the save would refuse it, so the load does, naming its facet.
        NoModelCase{"AsciiVertexBeyondTheFloats",
                    AsciiStl({"0 0 0 1 0 0 0 1 0", "0 0 0 1e39 0 0 0 1 0"}),
                    "facet 2 has vertex 2 x = 1e+39, beyond the range of a 32-bit float"}),
    [](const testing::TestParamInfo<NoModelCase>& info) { return std::string(info.param.name); });

TEST(CliNoModel, VertexBeyondTheFloatsIsNamedInItsOwnFileAndNothingIsWritten) {
    Sandbox sandbox;
    const std::string bad = sandbox.WriteFile(
        "big.stl", AsciiStl({"0 0 0 1 0 0 0 1 0", "0 0 0 1 0 0 0 1 0", "0 0 0 1 0 0 0 1 5e38"}));
    const std::string out = (sandbox.Root() / "out.stl").string();

    // The cube's 12 facets come first in the merged model.
    const RunResult run = sandbox.Run({"plate", SamplePath("cube.stl"), bad, "-o", out});

    EXPECT_EQ(run.status, kFailure) << run.err;
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0], "zemr plate: cannot load " + bad +
                            ": facet 3 has vertex 3 z = 5e+38, beyond the range of a 32-bit float "
                            "(about 3.4e38) that an STL file holds");
    EXPECT_FALSE(fs::exists(out));
}

// A normal that is not finite, as degenerate facets of real files have, is computed again
// from the facet's winding: the model loads, and it is saved.
TEST(CliNotFiniteNormals, AreComputedFromTheWindingAndCounted) {
    Sandbox sandbox;
    std::string binary = BinaryStl({{0, 0, 0, 2, 0, 0, 0, 2, 0}, {0, 0, 0, 0, 0, 3, 0, 3, 0}});
    const float normals[2][3] = {{kNaN, kNaN, kNaN}, {0, kInfinity, 0}};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(binary.data() + 84 + 50 * i, normals[i], sizeof normals[i]);
    }
    const std::string model = sandbox.WriteFile("nan_normals.stl", binary);
    const std::string ascii = sandbox.WriteFile(
        "inf_normals.stl", AsciiStl({"0 0 0 2 0 0 0 2 0", "0 0 0 0 2 0 2 0 0"}, "inf 0 nan"));
    const std::string out = (sandbox.Root() / "out.stl").string();

    const RunResult plate = sandbox.Run({"plate", model, ascii, "-o", out});
    const RunResult info = sandbox.Run({"info", model, SamplePath("cube.stl")});
    const RunResult json = sandbox.Run({"info", "--json", model, ascii, SamplePath("cube.stl")});

    ASSERT_EQ(plate.status, 0) << plate.err;
    EXPECT_NE(plate.err.find("zemr plate: note: model 1 (" + model +
                             "): 2 normals that were not finite were computed from the winding"),
              std::string::npos)
        << plate.err;
    ZEMRGePrint saved;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(out, saved), 1);
    const std::vector<Triangle>& facets = saved.GetGePrint();
    ASSERT_EQ(facets.size(), 4u);
    // No edit moves or turns them: the normals are the winding's as loaded.
    const double expected[4][3] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (std::size_t i = 0; i < facets.size(); ++i) {
        EXPECT_EQ(facets[i].normal.x, expected[i][0]) << i;
        EXPECT_EQ(facets[i].normal.y, expected[i][1]) << i;
        EXPECT_EQ(facets[i].normal.z, expected[i][2]) << i;
    }

    ASSERT_EQ(info.status, 0) << info.err;
    const auto lines = SplitLines(info.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "  normals recomputed   2 that were not finite, computed from the winding"),
              lines.end())
        << info.out;
    // Only the model that had them says so.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("normals recomputed") != std::string::npos;
                            }),
              1)
        << info.out;
    ASSERT_EQ(json.status, 0) << json.err;
    Json document;
    ASSERT_TRUE(ParseJson(json.out, document)) << json.out;
    EXPECT_EQ(document.at("files").at(0).at("normals_recomputed"), 2);
    EXPECT_EQ(document.at("files").at(1).at("normals_recomputed"), 2);
    EXPECT_EQ(document.at("files").at(2).at("normals_recomputed"), 0);
}

struct UnsavableEditCase {
    const char* name;
    // The last entry must be the value at fault, because the error line is searched for
    // edits.back().
    std::vector<std::string> edits;
};

class CliUnsavableEdit : public testing::TestWithParam<UnsavableEditCase> {};

// The command line is sound, so the status is kFailure and not kUsage: the trouble shows only once
// the edit is applied to the models.
TEST_P(CliUnsavableEdit, IsRefusedAndNothingIsWritten) {
    const UnsavableEditCase& c = GetParam();
    Sandbox sandbox;
    const std::string out = (sandbox.Root() / "out.stl").string();
    const std::string preview = (sandbox.Root() / "view.svg").string();
    // Two models are loaded, so "--select 2" in the edits means the bar.
    std::vector<std::string> args = {"plate", SamplePath("cube.stl"), SamplePath("bar.stl")};
    args.insert(args.end(), c.edits.begin(), c.edits.end());
    args.insert(args.end(), {"-o", out, "--preview", preview});

    const RunResult run = sandbox.Run(args);

    EXPECT_EQ(run.status, kFailure) << run.out << run.err;
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find(c.edits.back()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("nothing written"), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(out));
    // The preview is held back as well; a picture of a model that was not saved would mislead.
    EXPECT_FALSE(fs::exists(preview));
}

// Coordinates are saved as floats, whose largest value is about 3.4e38. 1e308 is still a finite
// double and so passes as a number, but cannot be stored; 3.5e38 lies just past the limit. 1e-308
// goes the other way and shrinks the model to a point.
INSTANTIATE_TEST_SUITE_P(
    Edits, CliUnsavableEdit,
    testing::Values(UnsavableEditCase{"HugeScale", {"--scale", "all=1e308"}},
                    UnsavableEditCase{"HugeMove", {"--select", "2", "--move", "x=1e308"}},
                    UnsavableEditCase{"ScaleToAPoint", {"--scale", "all=1e-308"}},
                    UnsavableEditCase{"MoveJustPastTheFloats", {"--move", "z=3.5e38"}}),
    [](const testing::TestParamInfo<UnsavableEditCase>& info) {
        return std::string(info.param.name);
    });

// The preview goes through the same safe replace as the model: a file that
// may not be written stays as it was.
TEST(CliPreviewSafety, ReadOnlyPreviewIsRefusedAndKept) {
    Sandbox sandbox;
    const std::string preview = sandbox.WriteFile("view.svg", "<svg/>\n");
    // Takes the write right from everyone. On POSIX systems a rename over a file needs rights on
    // the folder only, so replacing the preview that way would succeed unless the file's own
    // rights are looked at.
    fs::permissions(preview,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const RunResult run = sandbox.Run({"plate", SamplePath("cube.stl"), "-o",
                                       (sandbox.Root() / "m.stl").string(), "--preview", preview});

    EXPECT_EQ(run.status, kFailure) << run.err;
    EXPECT_NE(run.err.find(preview), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(preview), "<svg/>\n");
    // Gives the rights back, because some systems, Windows among them, refuse to delete a
    // read-only file.
    fs::permissions(preview, fs::perms::owner_all);
}

#ifndef _WIN32

// A binary STL file of many small facets, so that saving it takes a while.
std::string GridModel(std::size_t facets) {
    std::vector<std::vector<float>> all;
    all.reserve(facets);
    for (std::size_t i = 0; i < facets; ++i) {
        // A grid of 100 x 100 facets per layer.
        const std::size_t column = i % 100;
        const std::size_t row = (i / 100) % 100;
        const std::size_t layer = i / 10000;
        const auto x = static_cast<float>(column) * 0.5f;
        const auto y = static_cast<float>(row) * 0.5f;
        const auto z = static_cast<float>(layer) * 0.5f;
        all.push_back({x, y, z, x + 0.4f, y, z, x, y + 0.4f, z + 0.3f});
    }
    return BinaryStl(all);
}

// True if the folder holds any name but the two expected ones, so the check does not depend on how
// a temporary file is called.
bool HoldsTemporaryFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "big.stl" && name != "out.stl") {
            return true;
        }
    }
    return false;
}

// Interrupts at many moments of the run: whichever moment a signal comes,
// the output folder ends up holding the output or nothing, never a
// temporary file.
TEST(CliInterrupt, SignalDuringTheSaveLeavesNoTemporaryFile) {
    Sandbox sandbox;
    const fs::path folder = sandbox.Root() / "work";
    fs::create_directories(folder);
    const std::string model = (folder / "big.stl").string();
    {
        const std::string bytes = GridModel(200000);
        sandbox.WriteFile("work/big.stl", bytes);
    }
    const std::string out = (folder / "out.stl").string();
    const std::string zemr = (sandbox.ProgramDir() / "zemr").string();

    int interruptedDuringWork = 0;
    for (int attempt = 0; attempt < 24; ++attempt) {
        std::error_code error;
        fs::remove(out, error);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl(zemr.c_str(), zemr.c_str(), "plate", model.c_str(), "-o", out.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        const timespec pause{0, static_cast<long>(attempt) * 15'000'000L};
        nanosleep(&pause, nullptr);
        kill(child, attempt % 2 == 0 ? SIGINT : SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ++interruptedDuringWork;
        }
        EXPECT_FALSE(HoldsTemporaryFile(folder)) << "attempt " << attempt;
        if (fs::exists(out)) {
            EXPECT_EQ(FacetCount(out), 200000u) << "attempt " << attempt;
        }
    }
    // The signals must have met the program at work, not only after it ended.
    EXPECT_GT(interruptedDuringWork, 0);
}

// A file written over whose extended attribute the write cannot carry over (its owner may
// write it but not read it): the write stands, with a warning naming the attribute.
TEST(CliWriteNotes, AnAttributeNotKeptIsAWarningAndTheWriteStands) {
    Sandbox sandbox;
    fs::permissions(sandbox.Root(), fs::perms::all);
    const std::string out = sandbox.WriteFile("out.stl", "old");
    if (setxattr(out.c_str(), "user.origin", "scanner", 7, 0) != 0) {
        GTEST_SKIP() << "no user attributes on this file system";
    }
    ASSERT_EQ(chmod(out.c_str(), 0200), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(out.c_str(), 65534, 65534), 0);
    }

    RunResult plate;
    ASSERT_TRUE(RunUnprivileged(sandbox, {"plate", SamplePath("cube.stl"), "-o", out}, plate));

    EXPECT_EQ(plate.status, 0) << plate.err;
    EXPECT_NE(plate.err.find("zemr plate: warning: " + out +
                             ": the extended attribute user.origin was not kept: Permission "
                             "denied"),
              std::string::npos)
        << plate.err;
    fs::permissions(out, fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(FacetCount(out), 12u);
}

#endif

} // namespace
