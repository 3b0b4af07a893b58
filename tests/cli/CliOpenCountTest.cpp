// What zemr opens, as the system traces it: each model file once, the print-parameter file
// once for the host and once for the arrangement, which reads its settings at every call.
// Linux only (the test label "linux"): strace is the Debian package strace.
#include "CliTestSupport.h"
#include "ScopedEnvironment.h"

#include <platform/Process.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace clitest;
namespace fs = std::filesystem;

// How many traced openat calls name the file (whether they succeeded or not).
int Opens(const std::string& trace, const std::string& file) {
    int count = 0;
    for (const std::string& line : SplitLines(trace)) {
        if (line.find("openat(") != std::string::npos &&
            line.find("\"" + file + "\"") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

TEST(CliOpenCount, PlateOpensEachModelOnceAndTheSettingsOnceAndOnceForTheArrangement) {
    ASSERT_TRUE(fs::exists("/usr/bin/strace")) << "strace is missing: install the package strace";
    Sandbox sandbox;
    const std::string settings = (sandbox.ProgramDir() / "ini" / "PrintParameter.ini").string();
    sandbox.WriteFile("program/ini/PrintParameter.ini", ReadFile(SamplePath("PrintParameter.ini")));
    const std::string cube = sandbox.WriteFile("cube.stl", ReadFile(SamplePath("cube.stl")));
    const std::string bracket =
        sandbox.WriteFile("bracket.stl", ReadFile(SamplePath("bracket.stl")));
    const std::string trace = (sandbox.Root() / "trace.txt").string();
    const std::string out = (sandbox.Root() / "out.stl").string();
    const std::string svg = (sandbox.Root() / "out.svg").string();
    std::string why;
    // A sanitizer build's leak check cannot run under a tracer: the trace is what counts here.
    ScopedEnvironment environment;
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.Set("ASAN_OPTIONS",
                    std::string(asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0");

    const int status = platform::RunProgram(
        {"/usr/bin/strace", "-f", "-qq", "-e", "trace=openat", "-o", trace,
         (sandbox.ProgramDir() / "zemr").string(), "plate", cube, bracket, "--arrange", "-o", out,
         "--preview", svg},
        {(sandbox.Root() / "stdout.txt").string(), (sandbox.Root() / "stderr.txt").string()}, why);

    const std::string traced = ReadFile(trace);
    if (status != 0 && traced.empty()) {
        GTEST_SKIP() << "strace cannot trace here: " << ReadFile(sandbox.Root() / "stderr.txt");
    }
    ASSERT_EQ(status, 0) << why << ReadFile(sandbox.Root() / "stderr.txt");
    EXPECT_EQ(Opens(traced, cube), 1) << traced;
    EXPECT_EQ(Opens(traced, bracket), 1) << traced;
    EXPECT_EQ(Opens(traced, settings), 2) << traced;
}

} // namespace
