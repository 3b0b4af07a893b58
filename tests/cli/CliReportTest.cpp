// zemr says what is wrong and why: the system's reason for a file it cannot
// write, the way a model is off the platform, every file info cannot read,
// the print settings it cannot use, and the print-parameter names it refuses.
#include "CliTestSupport.h"

#include <platform/Process.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using namespace clitest;

namespace fs = std::filesystem;

constexpr int kFailure = 1;
constexpr int kUsage = 2;

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct FileReasonCase {
    const char* name;
    std::vector<std::string> args; // "@dir" the sandbox, "@locked" a read-only file
    const char* file;              // the file the line names ("@dir" and "@locked" stand)
    const char* reason;            // the system's text on Linux
};

class CliFileReason : public testing::TestWithParam<FileReasonCase> {};

TEST_P(CliFileReason, ErrorNamesTheFileAndTheSystemsReason) {
    const FileReasonCase& c = GetParam();
    Sandbox sandbox;
    const std::string locked = sandbox.WriteFile("locked.svg", "keep\n");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto substitute = [&](std::string text) {
        for (const auto& [mark, path] : {std::pair{std::string("@dir"), sandbox.Root().string()},
                                         std::pair{std::string("@locked"), locked}}) {
            if (const auto at = text.find(mark); at != std::string::npos) {
                text.replace(at, mark.size(), path);
            }
        }
        return text;
    };
    std::vector<std::string> args = {"plate", SamplePath("cube.stl")};
    for (const std::string& arg : c.args) {
        args.push_back(substitute(arg));
    }
    if (std::string(c.file) == "/dev/full" && !fs::exists("/dev/full")) {
        GTEST_SKIP() << "no device that is always full";
    }

    const RunResult run = sandbox.Run(args);

    EXPECT_EQ(run.status, kFailure) << run.err;
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_TRUE(Holds(lines[0], substitute(c.file))) << lines[0];
#ifndef _WIN32
    EXPECT_TRUE(Holds(lines[0], c.reason)) << lines[0];
#endif
    EXPECT_EQ(ReadFile(locked), "keep\n");
    fs::permissions(locked, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliFileReason,
    testing::Values(
        FileReasonCase{"ModelInAMissingFolder",
                       {"-o", "@dir/missing/m.stl"},
                       "@dir/missing/m.stl",
                       "No such file or directory"},
        FileReasonCase{"ReadOnlyModel", {"-o", "@locked"}, "@locked", "Permission denied"},
        FileReasonCase{"FullDevice", {"-o", "/dev/full"}, "/dev/full", "No space left on device"},
        FileReasonCase{"PreviewInAMissingFolder",
                       {"-o", "@dir/m.stl", "--preview", "@dir/missing/v.svg"},
                       "@dir/missing/v.svg",
                       "No such file or directory"},
        FileReasonCase{"ReadOnlyPreview",
                       {"-o", "@dir/m.stl", "--preview", "@locked"},
                       "@locked",
                       "Permission denied"}),
    [](const testing::TestParamInfo<FileReasonCase>& info) {
        return std::string(info.param.name);
    });

// The cube (20 x 20 x 20, on Z = 0) placed so that it leaves the 200 x 200 x
// 200 platform the way the case says.
struct OffPlatformCase {
    const char* name;
    std::vector<std::string> edits;
    std::vector<std::string> reasons; // what its warning and JSON say
};

class CliOffPlatform : public testing::TestWithParam<OffPlatformCase> {};

TEST_P(CliOffPlatform, PlateWarnsOncePerModelAndWrites) {
    const OffPlatformCase& c = GetParam();
    Sandbox sandbox;
    const std::string out = (sandbox.Root() / "m.stl").string();
    // The second model stays on the platform and is not reported.
    std::vector<std::string> args = {"plate", SamplePath("cube.stl"), SamplePath("bar.stl"),
                                     "--select", "1"};
    args.insert(args.end(), c.edits.begin(), c.edits.end());
    args.insert(args.end(), {"-o", out, "--json"});

    const RunResult run = sandbox.Run(args);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(out));
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_TRUE(Holds(lines[0], "off the platform")) << lines[0];
    EXPECT_TRUE(Holds(lines[0], "model 1")) << lines[0];
    Json json;
    ASSERT_TRUE(ParseJson(run.out, json)) << run.out;
    const Json& off = json.at("models").at(0).at("off_platform");
    ASSERT_EQ(off.size(), c.reasons.size()) << off.dump();
    for (std::size_t i = 0; i < c.reasons.size(); ++i) {
        EXPECT_TRUE(Holds(lines[0], c.reasons[i])) << lines[0];
        EXPECT_TRUE(Holds(off.at(i).get<std::string>(), c.reasons[i])) << off.dump();
    }
    EXPECT_FALSE(json.at("models").at(0).at("in_platform").get<bool>());
    EXPECT_TRUE(json.at("models").at(1).at("off_platform").empty());
}

TEST_P(CliOffPlatform, SliceRefusesUnlessForced) {
    const OffPlatformCase& c = GetParam();
    Sandbox sandbox;
    // The slicer's script where the program looks for it, and a stand-in interpreter.
    sandbox.WriteFile("program/skein_engines/skeinforge-50/skeinforge_application/skeinforge.py",
                      "# slicer\n");
    const std::string recorder = sandbox.InstallRecorder();
    const std::string out = (sandbox.Root() / "m.stl").string();
    std::vector<std::string> args = {"slice", SamplePath("cube.stl")};
    args.insert(args.end(), c.edits.begin(), c.edits.end());
    args.insert(args.end(), {"-o", out, "--run", "--python", recorder});
    std::vector<std::string> forced = args;
    forced.emplace_back("--force");

    const RunResult refused = sandbox.Run(args);
    const bool written = fs::exists(out);
    const bool started = fs::exists(recorder + ".args");
    const RunResult sliced = sandbox.Run(forced);

    EXPECT_EQ(refused.status, kFailure) << refused.err;
    EXPECT_TRUE(Holds(refused.err, "off the platform")) << refused.err;
    EXPECT_TRUE(Holds(refused.err, c.reasons.front())) << refused.err;
    EXPECT_FALSE(written);
    EXPECT_FALSE(started);
    EXPECT_EQ(sliced.status, 0) << sliced.err;
    EXPECT_TRUE(fs::exists(out));
    EXPECT_TRUE(fs::exists(recorder + ".args"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CliOffPlatform,
    testing::Values(OffPlatformCase{"BeyondX", {"--move", "x=150"}, {"beyond the platform in X"}},
                    OffPlatformCase{"BeyondY", {"--move", "y=-95"}, {"beyond the platform in Y"}},
                    OffPlatformCase{"Taller",
                                    {"--scale", "z=12", "--drop"},
                                    {"taller than the platform's height 200.000"}},
                    OffPlatformCase{"BelowZero", {"--move", "z=0"}, {"below Z = 0"}},
                    OffPlatformCase{"BeyondXAndBelowZero",
                                    {"--move", "x=-120", "--move", "z=-40"},
                                    {"beyond the platform in X", "below Z = 0"}}),
    [](const testing::TestParamInfo<OffPlatformCase>& info) {
        return std::string(info.param.name);
    });

TEST(CliInfoReport, ReportsEveryFileAndFailsAtTheEnd) {
    Sandbox sandbox;
    const std::string missing = (sandbox.Root() / "missing.stl").string();
    const std::string text = sandbox.WriteFile("notes.stl", "solid x\nno facets here\nendsolid\n");
    const std::vector<std::string> files = {SamplePath("cube.stl"), missing, text,
                                            SamplePath("cylinder.stl")};
    std::vector<std::string> plain = {"info"}, json = {"info", "--json"};
    plain.insert(plain.end(), files.begin(), files.end());
    json.insert(json.end(), files.begin(), files.end());

    const RunResult run = sandbox.Run(plain);
    const RunResult asJson = sandbox.Run(json);

    EXPECT_EQ(run.status, kFailure);
    EXPECT_EQ(asJson.status, kFailure);
    for (const RunResult* r : {&run, &asJson}) {
        const auto errors = SplitLines(r->err);
        ASSERT_EQ(errors.size(), 2u) << r->err;
        EXPECT_TRUE(Holds(errors[0], missing)) << errors[0];
        EXPECT_TRUE(Holds(errors[1], text)) << errors[1];
    }
    // The readable files are reported in full, in order.
    const auto lines = SplitLines(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), files[0]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), files[3]), lines.end()) << run.out;
    Json document;
    ASSERT_TRUE(ParseJson(asJson.out, document)) << asJson.out;
    const Json& entries = document.at("files");
    ASSERT_EQ(entries.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(entries.at(i).at("path"), files[i]);
        const bool readable = i == 0 || i == 3;
        EXPECT_EQ(entries.at(i).contains("error"), !readable) << entries.at(i).dump();
        EXPECT_EQ(entries.at(i).contains("facets"), readable) << entries.at(i).dump();
    }
    EXPECT_TRUE(Holds(entries.at(1).at("error").get<std::string>(), missing));
}

// A binary STL file of one facet per header given, after the header text.
std::string BinaryWithHeader(const std::string& header, const std::string& trailing) {
    std::string bytes = header;
    bytes.resize(80, '\0');
    bytes += std::string("\x01\0\0\0", 4);
    const float facet[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    bytes.append(reinterpret_cast<const char*>(facet), sizeof facet);
    return bytes + std::string(2, '\0') + trailing;
}

const std::string kAsciiFacet =
    "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n"
    "endfacet\n";

struct ReadingCase {
    const char* name;
    std::string bytes;
    int status;
    std::vector<std::string> lines; // of standard output, or the error line
};

void PrintTo(const ReadingCase& c, std::ostream* out) {
    *out << c.name;
}

class CliBothReadings : public testing::TestWithParam<ReadingCase> {};

// A file the format check's reading refuses is read the other way; one both refuse says
// why for each.
TEST_P(CliBothReadings, InfoTellsTheReadingThatTookTheFileOrBothReasons) {
    const ReadingCase& c = GetParam();
    Sandbox sandbox;
    const std::string path = sandbox.WriteFile(std::string(c.name) + ".stl", c.bytes);

    const RunResult run = sandbox.Run({"info", path});

    EXPECT_EQ(run.status, c.status) << run.err;
    const auto out = SplitLines(run.out);
    const auto err = SplitLines(run.err);
    for (const std::string& line : c.lines) {
        if (c.status == 0) {
            EXPECT_NE(std::find(out.begin(), out.end(), line), out.end())
                << run.out << "lacks " << line;
        } else {
            ASSERT_EQ(err.size(), 1u) << run.err;
            EXPECT_EQ(err[0], "zemr info: cannot load " + path + ": " + line);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliBothReadings,
    testing::Values(
        ReadingCase{"FacetInBinaryHeaderWithTrailingBytes",
                    BinaryWithHeader("solid facet", "tail"),
                    0,
                    {"  format               binary",
                     "  trailing             4 bytes after the last facet, ignored",
                     "  facets               1"}},
        ReadingCase{"FacetNormalInBinaryHeaderWithTrailingBytes",
                    BinaryWithHeader("solid facet normal", "tail"),
                    0,
                    {"  format               binary", "  facets               1"}},
        ReadingCase{"AsciiFirstLineOver255Characters",
                    "solid " + std::string(300, 'x') + "\n" + kAsciiFacet + "endsolid\n",
                    0,
                    {"  format               ascii", "  facets               1"}},
        ReadingCase{"AsciiSolidNamedFacetNormal",
                    "solid facet normal\n" + kAsciiFacet + "endsolid facet normal\n",
                    0,
                    {"  format               ascii", "  facets               1"}},
        ReadingCase{"SolidWithoutFacets",
                    "solid x\nendsolid x\n",
                    kFailure,
                    {"read as binary: the file holds 19 bytes, fewer than the 84 of a binary STL "
                     "header; read as ASCII: it holds no facet"}},
        ReadingCase{"MalformedAscii",
                    "solid x\nfacet normal 0 0 one\n",
                    kFailure,
                    {"read as ASCII: malformed facet at line 2: 'one' is not a number; read as "
                     "binary: the file holds 29 bytes, fewer than the 84 of a binary STL header"}}),
    [](const testing::TestParamInfo<ReadingCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32
struct UnreadableCase {
    const char* name;
    std::string path; // "@loop" a link to itself, "@locked" a file no one may read
    std::string reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) {
    *out << c.name;
}

class CliUnreadableModel : public testing::TestWithParam<UnreadableCase> {};

TEST_P(CliUnreadableModel, IsNamedWithTheSystemsReason) {
    const UnreadableCase& c = GetParam();
    Sandbox sandbox;
    const std::string loop = (sandbox.Root() / "loop.stl").string();
    fs::create_symlink(loop, loop);
    const std::string locked = sandbox.WriteFile("locked.stl", ReadFile(SamplePath("cube.stl")));
    fs::permissions(locked, fs::perms::none);
    const std::string path = c.path == "@loop" ? loop : c.path == "@locked" ? locked : c.path;
    if (c.path.front() == '/' && !fs::exists(path)) {
        GTEST_SKIP() << "no " << path << " here";
    }

    for (const char* command : {"info", "plate"}) {
        RunResult run;
        if (!RunUnprivileged(sandbox, {command, path}, run)) {
            GTEST_SKIP() << "no way to run as an unprivileged user";
        }
        EXPECT_EQ(run.status, kFailure) << run.err;
        const auto lines = SplitLines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind(std::string("zemr ") + command + ": cannot load " + path + ": " +
                                     c.reason,
                                 0),
                  0u)
            << lines[0];
    }
    fs::permissions(locked, fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliUnreadableModel,
    testing::Values(
        UnreadableCase{"LinkLoop", "@loop",
                       "the file cannot be read: Too many levels of symbolic links"},
        UnreadableCase{"NoReadPermission", "@locked", "the file cannot be read: Permission denied"},
        // Reading it at offset 0 fails: nothing is mapped there.
        UnreadableCase{"ReadFails", "/proc/self/mem",
                       "the file cannot be read: Input/output error"},
        UnreadableCase{"ProcFile", "/proc/self/status",
                       "the file reports 0 bytes but gives more: a special file (as those of "
                       "/proc and /sys) has no size, and is not read as a model"},
        UnreadableCase{"SysFile", "/sys/devices/system/cpu/online", "the file ends after "}),
    [](const testing::TestParamInfo<UnreadableCase>& info) {
        return std::string(info.param.name);
    });
#endif

// A platform side the program cannot use is named with the value it takes
// instead; Spacing has its own cases with the arrangement.
struct SettingCase {
    const char* key;
    const char* value;
    const char* used;
};

class CliPlatformSetting : public testing::TestWithParam<SettingCase> {};

TEST_P(CliPlatformSetting, UnusableValueGivesOneWarningWithTheValueUsed) {
    const SettingCase& c = GetParam();
    Sandbox sandbox;
    // As edited by hand: param set refuses what cannot be used.
    sandbox.WriteFile("program/ini/PrintParameter.ini",
                      std::string("[PLATFORM]\n") + c.key + "=" + c.value + "\n");

    const RunResult run =
        sandbox.Run({"plate", SamplePath("cube.stl"), "-o", (sandbox.Root() / "m.stl").string()});

    EXPECT_EQ(run.status, 0) << run.err;
    const auto lines = SplitLines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    const std::string file = (sandbox.ProgramDir() / "ini" / "PrintParameter.ini").string();
    for (const std::string& part : {file, std::string("[PLATFORM] ") + c.key + "=" + c.value,
                                    std::string("using ") + c.used}) {
        EXPECT_TRUE(Holds(lines[0], part)) << lines[0] << " lacks " << part;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, CliPlatformSetting,
    testing::Values(SettingCase{"Width", "abc", "200"}, SettingCase{"Width", "-50", "200"},
                    SettingCase{"Depth", "0", "200"}, SettingCase{"Height", "150mm", "150"},
                    SettingCase{"Width", "1e22", "200"}, SettingCase{"Depth", "1e999", "200"},
                    SettingCase{"Height", "10001", "200"}));

TEST(CliPlatformSetting, SpacingWiderThanThePlatformIsNamed) {
    Sandbox sandbox;
    ASSERT_EQ(sandbox.Run({"param", "set", "PLATFORM", "Spacing", "1e308"}).status, 0);
    const std::string cube = SamplePath("cube.stl");
    const RunResult run =
        sandbox.Run({"plate", cube, cube, "--arrange", "-o", (sandbox.Root() / "m.stl").string()});
    const auto lines = SplitLines(run.err);
    ASSERT_FALSE(lines.empty()) << run.err;
    EXPECT_TRUE(Holds(lines[0], "[PLATFORM] Spacing=1e308")) << lines[0];
    EXPECT_TRUE(Holds(lines[0], "more than the platform is wide")) << lines[0];
}

struct NameCase {
    const char* name;
    const char* section;
    const char* key;
};

class CliParamName : public testing::TestWithParam<NameCase> {};

TEST_P(CliParamName, NameTheFileCannotHoldIsAUsageErrorAndChangesNothing) {
    const NameCase& c = GetParam();
    Sandbox sandbox;
    ASSERT_EQ(sandbox.Run({"param", "set", "PLATFORM", "Width", "180"}).status, 0);
    const fs::path ini = sandbox.ProgramDir() / "ini" / "PrintParameter.ini";
    const std::string before = ReadFile(ini);

    const RunResult set = sandbox.Run({"param", "set", c.section, c.key, "1"});
    const RunResult again = sandbox.Run({"param", "set", c.section, c.key, "1"});

    EXPECT_EQ(set.status, kUsage) << set.err;
    EXPECT_EQ(SplitLines(set.err).size(), 1u) << set.err;
    EXPECT_TRUE(Holds(set.err, "cannot hold")) << set.err;
    EXPECT_EQ(again.status, kUsage);
    EXPECT_EQ(ReadFile(ini), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliParamName,
    testing::Values(NameCase{"KeyStartsAComment", "PLATFORM", ";key"},
                    NameCase{"SectionStartsAComment", ";PLATFORM", "Width"},
                    NameCase{"KeyWithEquals", "PLATFORM", "a=b"},
                    NameCase{"KeyWithBracket", "PLATFORM", "[x"},
                    NameCase{"SectionWithClosingBracket", "PLAT]FORM", "Width"},
                    NameCase{"KeyWithLineBreak", "PLATFORM", "a\nb"},
                    NameCase{"EmptyKey", "PLATFORM", ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(CliParam, ValueWithQuotesIsStored) {
    Sandbox sandbox;
    const RunResult set = sandbox.Run({"param", "set", "PLATFORM", "Label", "\"x\""});
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(set.err.empty()) << set.err;
    const std::string ini = ReadFile(sandbox.ProgramDir() / "ini" / "PrintParameter.ini");
    EXPECT_TRUE(Holds(ini, "Label=\"x\"")) << ini;
}

TEST(CliParam, WriteTheFileRefusesIsAFailureWithTheReason) {
#ifdef _WIN32
    GTEST_SKIP() << "the print-parameter file's write on Windows does not yet refuse a "
                    "read-only file";
#endif
    Sandbox sandbox;
    ASSERT_EQ(sandbox.Run({"param", "set", "PLATFORM", "Width", "180"}).status, 0);
    const fs::path ini = sandbox.ProgramDir() / "ini" / "PrintParameter.ini";
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const RunResult set = sandbox.Run({"param", "set", "PLATFORM", "Width", "100"});

    EXPECT_EQ(set.status, kFailure);
    EXPECT_TRUE(Holds(set.err, ini.string())) << set.err;
#ifndef _WIN32
    EXPECT_TRUE(Holds(set.err, "Permission denied")) << set.err;
#endif
    fs::permissions(ini, fs::perms::owner_all);
    EXPECT_TRUE(Holds(ReadFile(ini), "Width=180"));
}

struct UnsetCase {
    const char* key;
    const char* value; // what get prints
};

class CliParamUnset : public testing::TestWithParam<UnsetCase> {};

TEST_P(CliParamUnset, GetPrintsTheValueUsedAndSaysItIsTheDefault) {
    Sandbox sandbox;
    const RunResult get = sandbox.Run({"param", "get", "PLATFORM", GetParam().key});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(SplitLines(get.out), std::vector<std::string>{GetParam().value});
    EXPECT_EQ(SplitLines(get.err).size(), 1u) << get.err;
    EXPECT_TRUE(Holds(get.err, "default")) << get.err;
}

INSTANTIATE_TEST_SUITE_P(Keys, CliParamUnset,
                         testing::Values(UnsetCase{"Width", "200"}, UnsetCase{"depth", "200"},
                                         UnsetCase{"Spacing", "5"}, UnsetCase{"Colour", ""}));

} // namespace

namespace {

using namespace clitest;

#ifndef _WIN32
// True when the text holds a control character a terminal would act on, but the line feeds
// that end lines and tabs.
bool HoldsRawControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F ||
            (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
             static_cast<unsigned char>(text[i + 1]) >= 0x80)) {
            return true;
        }
    }
    return false;
}

// A file name holding a line break, an escape sequence or a C1 control reaches the terminal
// written out, never acted on: in rows, warnings and errors alike.
TEST(CliPrintableNames, ControlCharactersInNamesAreWrittenOut) {
    Sandbox sandbox;
    const std::string cube = ReadFile(SamplePath("cube.stl"));
    const std::string odd = sandbox.WriteFile("a\nb\x1b[31m\xc2\x9b.stl", cube);
    const std::string missing = (sandbox.Root() / "x\ry\x7f.stl").string();
    const std::string out = (sandbox.Root() / "o\tut.stl").string();

    const std::vector<RunResult> runs = {
        sandbox.Run({"info", odd, missing}),
        sandbox.Run({"plate", odd, "--move", "x=500", "-o", out}),
        sandbox.Run({"plate", missing}),
        sandbox.Run({"slice", odd, "-o", (sandbox.Root() / "o\nut.stl").string(), "--args"}),
    };

    for (const RunResult& run : runs) {
        EXPECT_FALSE(HoldsRawControl(run.out)) << run.out;
        EXPECT_FALSE(HoldsRawControl(run.err)) << run.err;
    }
    EXPECT_NE(runs[0].out.find("a\\nb\\x1b[31m\\u009b.stl"), std::string::npos) << runs[0].out;
    EXPECT_NE(runs[0].err.find("x\\ry\\x7f.stl"), std::string::npos) << runs[0].err;
    EXPECT_NE(
        runs[1].err.find("(" + sandbox.Root().string() + "/a\\nb\\x1b[31m\\u009b.stl) is off"),
        std::string::npos)
        << runs[1].err;
    EXPECT_NE(runs[1].out.find("o\\tut.stl"), std::string::npos) << runs[1].out;
    EXPECT_EQ(runs[3].status, 2) << runs[3].err;
    EXPECT_NE(runs[3].err.find("holds a line break"), std::string::npos) << runs[3].err;
}
#endif

} // namespace
