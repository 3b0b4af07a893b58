// Where zemr keeps its print-parameter file, merged model and slicer folder: the
// program directory, for a program run from its own folder, an installed one and one
// given ZEMR_HOME.
#include "CliTestSupport.h"
#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

namespace {

using namespace clitest;

namespace fs = std::filesystem;

// Every file and folder below the folder, as paths relative to it.
std::set<fs::path> Listing(const fs::path& folder) {
    std::set<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        paths.insert(fs::relative(entry.path(), folder));
    }
    return paths;
}

bool AnyStartsWith(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// Runs param set and get, plate of two models without -o and slice --args, and checks
// that each finds or writes its file below expected.
void ExpectEveryUseBelow(const Sandbox& sandbox, const fs::path& expected) {
    const std::string first = sandbox.WriteFile("models/a.stl", ReadFile(SamplePath("cube.stl")));
    const std::string second = sandbox.WriteFile("models/b.stl", ReadFile(SamplePath("bar.stl")));

    const RunResult set = sandbox.Run({"param", "set", "PLATFORM", "Spacing", "7"});
    const RunResult get = sandbox.Run({"param", "get", "PLATFORM", "Spacing"});
    const RunResult plate = sandbox.Run({"plate", first, second, "--arrange"});
    const RunResult slice =
        sandbox.Run({"slice", first, second, "--args", "--slicer", "skeinforge"});

    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(SplitLines(get.out), std::vector<std::string>{"7"}) << get.err;
    EXPECT_NE(ReadFile(expected / "ini" / "PrintParameter.ini").find("Spacing=7"),
              std::string::npos);
    ASSERT_EQ(plate.status, 0) << plate.err;
    EXPECT_TRUE(fs::is_regular_file(expected / "PrintModel" / "PrintModel.stl"));
    ASSERT_EQ(slice.status, 0) << slice.err;
    EXPECT_TRUE(AnyStartsWith(SplitLines(slice.out), (expected / "skein_engines").string()))
        << slice.out;
}

TEST(CliProgramDirectory, ProgramInItsOwnFolderKeepsItsFilesThere) {
    ScopedEnvironment environment;
    environment.Set("ZEMR_HOME", std::nullopt);
    Sandbox sandbox;

    ExpectEveryUseBelow(sandbox, sandbox.ProgramDir());
}

TEST(CliProgramDirectory, ZemrHomeHoldsTheFilesOnLinuxOnly) {
    Sandbox sandbox;
    const fs::path home = sandbox.Root() / "zemr home";
    fs::create_directories(home);
    ScopedEnvironment environment;
    environment.Set("ZEMR_HOME", home.string());
#ifdef _WIN32
    const fs::path& used = sandbox.ProgramDir();
    const fs::path& untouched = home;
#else
    const fs::path& used = home;
    const fs::path& untouched = sandbox.ProgramDir();
#endif
    const std::set<fs::path> before = Listing(untouched);

    ExpectEveryUseBelow(sandbox, used);
    EXPECT_EQ(Listing(untouched), before) << "nothing written in " << untouched;
}

#ifndef _WIN32

// A data folder that cannot be made is named with the system's reason for it.
TEST(CliProgramDirectory, FolderThatCannotBeMadeIsNamedWithTheRealReason) {
    Sandbox sandbox;
    const std::string file = sandbox.WriteFile("a-file", "not a folder\n");
    ScopedEnvironment environment;
    environment.Set("ZEMR_HOME", file + "/home");

    const RunResult set = sandbox.Run({"param", "set", "PLATFORM", "Width", "150"});
    const RunResult plate = sandbox.Run({"plate", SamplePath("cube.stl")});

    for (const RunResult* run : {&set, &plate}) {
        EXPECT_EQ(run->status, 1) << run->err;
        EXPECT_NE(run->err.find("cannot make the folder " + file + "/home/"), std::string::npos)
            << run->err;
        EXPECT_NE(run->err.find("Not a directory"), std::string::npos) << run->err;
    }
}

// An installed program, as a package unpacks it: PREFIX/bin/zemr and the sample
// print-parameter file in PREFIX/share/zemr/, run by a user with a home of their own.
TEST(CliProgramDirectory, InstalledProgramKeepsTheUsersFilesBelowTheirHome) {
    Sandbox sandbox("usr/bin");
    const fs::path prefix = sandbox.Root() / "usr";
    fs::create_directories(prefix / "share" / "zemr");
    fs::copy_file(SamplePath("PrintParameter.ini"),
                  prefix / "share" / "zemr" / "PrintParameter.ini");
    const fs::path home = sandbox.Root() / "home";
    fs::create_directories(home);
    ScopedEnvironment environment;
    environment.Set("ZEMR_HOME", std::nullopt)
        .Set("XDG_DATA_HOME", std::nullopt)
        .Set("HOME", home.string());
    const std::set<fs::path> installed = Listing(prefix);
    const fs::path user = home / ".local" / "share" / "zemr";

    const RunResult sample = sandbox.Run({"param", "get", "PLATFORM", "Width"});

    EXPECT_EQ(SplitLines(sample.out), std::vector<std::string>{"200"})
        << "the sample file is copied on first use: " << sample.err;
    ExpectEveryUseBelow(sandbox, user);
    EXPECT_EQ(Listing(prefix), installed) << "nothing written below the prefix";
    EXPECT_EQ(ReadFile(prefix / "share" / "zemr" / "PrintParameter.ini"),
              ReadFile(SamplePath("PrintParameter.ini")));
}

#endif

} // namespace
