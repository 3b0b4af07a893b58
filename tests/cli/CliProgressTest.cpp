// On a terminal, zemr shows how far the current file has been read and how
// far the save has got, on one line that fits the terminal's width. Where
// script(1) gives it a terminal: not on Windows, whose console tells no
// progress of a file.
#include "CliTestSupport.h"
#include "StlBytes.h"

#include <platform/Process.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#ifndef _WIN32

namespace {

using namespace clitest;

namespace fs = std::filesystem;

// The pieces the terminal shows one after another: the text between
// carriage returns, with the erase-line sequence taken out.
std::vector<std::string> ShownPieces(std::string text) {
    const std::string erase = "\033[K";
    for (auto at = text.find(erase); at != std::string::npos; at = text.find(erase)) {
        text.erase(at, erase.size());
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

class CliProgress : public testing::TestWithParam<int> {};

TEST_P(CliProgress, ShowsReadingAndSavingWithinTheTerminalsWidth) {
    if (!fs::exists("/usr/bin/script")) {
        GTEST_SKIP() << "no script(1) to give zemr a terminal";
    }
    const int width = GetParam();
    Sandbox sandbox;
    const std::string model = sandbox.WriteFile("big.stl", LargeModel(600000));
    // A long name, so that the lines must be cut to fit.
    const std::string out =
        (sandbox.Root() / "a-merged-model-with-a-name-longer-than-any-terminal-line.stl").string();
    const std::string typescript = (sandbox.Root() / "typescript.txt").string();
    const std::string command = "stty cols " + std::to_string(width) + " rows 24; exec " +
                                (sandbox.ProgramDir() / "zemr").string() + " plate " + model +
                                " -o " + out;
    std::string why;

    const int status =
        platform::RunProgram({"/usr/bin/script", "-qec", command, "/dev/null"},
                             {typescript, (sandbox.Root() / "err.txt").string()}, why);

    ASSERT_EQ(status, 0) << why << ReadFile(typescript);
    bool read = false, saved = false;
    for (const std::string& piece : ShownPieces(ReadFile(typescript))) {
        const bool progress = piece.rfind("loading ", 0) == 0 || piece.rfind("saving ", 0) == 0;
        if (progress) {
            EXPECT_LT(piece.size(), static_cast<std::size_t>(width)) << piece;
        }
        read = read || (progress && piece.find("% read") != std::string::npos);
        saved = saved || (progress && piece.find(" of 600000 facets (") != std::string::npos);
    }
    EXPECT_TRUE(read) << ReadFile(typescript);
    EXPECT_TRUE(saved) << ReadFile(typescript);
}

INSTANTIATE_TEST_SUITE_P(Widths, CliProgress, testing::Values(40, 72));

} // namespace

#endif
