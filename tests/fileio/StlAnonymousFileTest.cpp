// A model in a file with no name of its own (a copy of standard input) loads by the path
// that opens it again.

#include "StlFixtures.h"
#include "TempDirectory.h"

#include <fileio/ZEMRPrintMode.h>
#include <platform/AnonymousFile.h>
#include <platform/File.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(StlAnonymousFile, ModelInAFileOpenedToBeDeletedOnCloseLoadsByItsPath) {
    // Values a 32-bit float holds exactly.
    const std::vector<Triangle> facets = {stlfixture::MakeTriangle(3.0),
                                          stlfixture::MakeTriangle(6.0)};
    const std::string bytes = stlfixture::Binary(facets);
    const platform::AnonymousFile copy("zemr-", ".stl");
    ASSERT_TRUE(copy.Result().Ok()) << copy.Result().reason;
    platform::FileResult opened;
    std::FILE* out = platform::OpenExistingFile(copy.Path(), platform::FileAccess::Write, opened);
    ASSERT_NE(out, nullptr) << opened.reason;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    ASSERT_EQ(std::fclose(out), 0);

    ZEMRGePrint mesh;
    std::string why;
    ASSERT_EQ(ZEMRPrintMode::GetLoadModeObject()->LoadStl(copy.Path(), mesh, why), 1) << why;
    EXPECT_TRUE(stlfixture::Same(mesh.GetGePrint(), facets));
}

} // namespace
