// A build without the 3MF and OBJ libraries says plainly that it reads and writes STL only.
#include <formats/FileKind.h>
#include <formats/ModelReaders.h>
#include <formats/ThreeMfWriter.h>

#include "ThreeMfFixtures.h"

#include <TempDirectory.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ModelFormatsUnavailable, EveryReadAndWriteSaysThisBuildHandlesStlOnly) {
    EXPECT_FALSE(formats::ModelFormatsAvailable());
    EXPECT_STREQ(formats::kStlOnlyReason, "this build reads and writes STL only");
    TempDirectory folder;
    const std::string path = folder.File("plate.3mf");
    const std::string archive = threemf::Archive(
        threemf::Model(threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1), threemf::Item(1)));
    TempDirectory::Write(path, archive);
    const formats::ModelFileRead reads[] = {
        formats::Read3mf(path, "plate.3mf", {200, 200}), formats::ReadObj(path, "plate.obj"),
        formats::ReadModelBytes(archive, formats::ModelFormat::ThreeMf, "plate.3mf", {200, 200})};
    for (const formats::ModelFileRead& read : reads) {
        EXPECT_EQ(read.problem, formats::ReadProblem::Unavailable);
        EXPECT_EQ(read.why, "this build reads and writes STL only");
        EXPECT_TRUE(read.models.empty());
    }
    const std::vector<Triangle> mesh(1);
    std::string why;
    EXPECT_FALSE(formats::Write3mf(folder.File("out.3mf"), {{"m", &mesh}}, {200, 200}, why));
    EXPECT_EQ(why, "this build reads and writes STL only");
    EXPECT_FALSE(std::filesystem::exists(folder.File("out.3mf")));
}

TEST(ModelFormatsUnavailable, TheSnifferStillTellsA3mfFromItsContent) {
    TempDirectory folder;
    const std::string path = folder.File("plate.stl");
    TempDirectory::Write(path, threemf::Archive(threemf::Model(
                                   threemf::BoxObject(1, "", 0, 0, 0, 1, 1, 1), threemf::Item(1))));
    platform::FileResult result;
    EXPECT_EQ(formats::SniffFile(path, result), formats::FileKind::ThreeMf);
    EXPECT_STREQ(formats::FileKindName(formats::FileKind::ThreeMf), "a 3MF file");
}

} // namespace
