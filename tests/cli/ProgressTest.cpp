// The progress line driven in-process by a real load and save: the figures come from the
// STL library's sink, on every platform.
#include "StlBytes.h"
#include "TempDirectory.h"

#include <cli/Progress.h>

#include <fileio/ZEMRPrintMode.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using clitest::LargeModel;
using zemrcli::Progress;

// The lines the terminal showed one after another, the erase-line sequences taken out.
std::vector<std::string> Shown(std::FILE* stream) {
    std::rewind(stream);
    std::string text;
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        text.push_back(static_cast<char>(c));
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t next = text.find("\r\033[K", start);
        if (next != start) {
            pieces.push_back(text.substr(start, next - start));
        }
        if (next == std::string::npos) {
            break;
        }
        start = next + 4;
    }
    return pieces;
}

// The number in the piece just before the marker ("42% read" gives 42).
int NumberBefore(const std::string& piece, const std::string& marker) {
    const std::size_t at = piece.rfind(marker);
    std::size_t begin = at;
    while (begin > 0 && piece[begin - 1] >= '0' && piece[begin - 1] <= '9') {
        --begin;
    }
    return std::stoi(piece.substr(begin, at - begin));
}

TEST(Progress, LoadAndSaveShowTheLibrarysFiguresRisingToTheWhole) {
    TempDirectory dir;
    const std::string model = dir.File("big.stl");
    const std::uint32_t facets = 300000; // 15 MB: several chunks of the reader
    TempDirectory::Write(model, LargeModel(facets));
    std::FILE* screen = std::tmpfile();
    ASSERT_NE(screen, nullptr);

    {
        Progress progress(screen, 200, std::chrono::milliseconds(0));
        ZEMRGePrint mesh;
        ZEMRPrintMode::LoadReport report;
        ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(
                      model, mesh, report, progress.Reading("loading big.stl", 1, 2)),
                  1);
        std::string why;
        ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->SaveStl(dir.File("out.stl"), mesh, why,
                                                              progress.Saving("saving out.stl")),
                  1)
            << why;
    }

    std::vector<int> read, written;
    for (const std::string& piece : Shown(screen)) {
        if (piece.rfind("loading big.stl (1 of 2): ", 0) == 0) {
            read.push_back(NumberBefore(piece, "% read"));
        } else if (piece.rfind("saving out.stl: ", 0) == 0) {
            EXPECT_NE(piece.find(" of 300000 facets ("), std::string::npos) << piece;
            written.push_back(NumberBefore(piece, " of 300000 facets"));
        }
    }
    std::fclose(screen);
    ASSERT_GE(read.size(), 3u);
    ASSERT_GE(written.size(), 3u);
    for (const std::vector<int>* figures : {&read, &written}) {
        for (std::size_t i = 1; i < figures->size(); ++i) {
            EXPECT_LT((*figures)[i - 1], (*figures)[i]);
        }
    }
    EXPECT_EQ(read.front(), 0);
    EXPECT_EQ(read.back(), 100);
    EXPECT_EQ(written.back(), 300000);
}

TEST(Progress, LineIsCutToTheWidthKeepingItsEnd) {
    std::FILE* screen = std::tmpfile();
    ASSERT_NE(screen, nullptr);
    {
        Progress progress(screen, 30, std::chrono::milliseconds(0));
        progress.Step("loading a-model-with-a-name-far-longer-than-the-line.stl", 3, 12);
    }
    const std::vector<std::string> shown = Shown(screen);
    std::fclose(screen);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().size(), 29u) << shown.front();
    EXPECT_EQ(shown.front().substr(shown.front().size() - 9), "(3 of 12)") << shown.front();
    EXPECT_NE(shown.front().find("..."), std::string::npos);
}

} // namespace
