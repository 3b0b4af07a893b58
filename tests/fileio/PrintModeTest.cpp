#include "BoundSocket.h"
#include "StlFixtures.h"
#include "TempDirectory.h"

#include <fileio/ZEMRPrintMode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

class PrintMode : public testing::Test {
protected:
    void SetUp() override { m_kept.SetGePrint(m_original); }

    // The mesh a failed load must leave alone.
    bool MeshKept() { return stlfixture::Same(m_kept.GetGePrint(), m_original); }

    int Load(const std::string& name, const std::string& bytes, std::string& why) {
        const std::string path = m_dir.File(name);
        TempDirectory::Write(path, bytes);
        return m_stl->LoadStl(path, m_kept, why);
    }

    ZEMRPrintMode* m_stl = ZEMRPrintMode::GetLoadModeObject();
    TempDirectory m_dir;
    const std::vector<Triangle> m_original = {stlfixture::MakeTriangle(42.0)};
    ZEMRGePrint m_kept;
};

TEST_F(PrintMode, AccessorGivesOneInstance) {
    EXPECT_NE(m_stl, nullptr);
    EXPECT_EQ(m_stl, ZEMRPrintMode::GetLoadModeObject());
}

TEST_F(PrintMode, SaveThenLoadGivesNearestFloatsInOrder) {
    std::vector<Triangle> triangles;
    for (int i = 0; i < 5; ++i) {
        triangles.push_back(stlfixture::MakeTriangle(0.1 * i - 3.3));
    }
    triangles[2].normal.x = 0; // a normal that does not fit its vertices is kept as it is
    triangles[2].normal.y = 0;
    triangles[2].normal.z = 0;
    triangles[3].vertex[1] = triangles[3].vertex[0]; // a degenerate facet too
    ZEMRGePrint mesh;
    mesh.SetGePrint(triangles);
    const std::string path = m_dir.File("round_trip.stl");

    ASSERT_EQ(m_stl->SaveStl(path, mesh), 1);
    ZEMRGePrint loaded;
    ASSERT_EQ(m_stl->LoadStl(path, loaded), 1);

    std::vector<Triangle> expected;
    for (const Triangle& t : triangles) {
        expected.push_back(stlfixture::Narrowed(t));
    }
    EXPECT_TRUE(stlfixture::Same(loaded.GetGePrint(), expected));
}

TEST_F(PrintMode, SavedFileIsBinaryWithCleanHeader) {
    ZEMRGePrint mesh;
    mesh.SetGePrint({stlfixture::MakeTriangle(1.0), stlfixture::MakeTriangle(2.0)});
    const std::string path = m_dir.File("saved.stl");
    ASSERT_EQ(m_stl->SaveStl(path, mesh), 1);

    const std::string bytes = TempDirectory::Read(path);
    ASSERT_EQ(bytes.size(), 84u + 2 * 50);
    std::string header = bytes.substr(0, 80);
    std::transform(header.begin(), header.end(), header.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(header.find("facet"), std::string::npos);
    EXPECT_EQ(bytes.substr(80, 4), std::string("\x02\0\0\0", 4));
    EXPECT_EQ(bytes.substr(84 + 48, 2), std::string(2, '\0'));
    EXPECT_EQ(bytes.substr(84 + 50 + 48, 2), std::string(2, '\0'));
    // Nothing but the target is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(PrintMode, EmptyMeshSavesCountZeroThatDoesNotLoad) {
    const std::string path = m_dir.File("empty.stl");
    ASSERT_EQ(m_stl->SaveStl(path, ZEMRGePrint()), 1);
    EXPECT_EQ(std::filesystem::file_size(path), 84u);
    EXPECT_EQ(m_stl->LoadStl(path, m_kept), 0);
    EXPECT_TRUE(MeshKept());
}

TEST_F(PrintMode, FailedSaveLeavesExistingFileAndNoTemporary) {
    // A read-only file cannot be written, so it is not replaced either.
    const std::string path = m_dir.File("locked.stl");
    TempDirectory::Write(path, "old model");
    const auto writable = std::filesystem::perms::owner_write |
                          std::filesystem::perms::group_write |
                          std::filesystem::perms::others_write;
    std::filesystem::permissions(path, writable, std::filesystem::perm_options::remove);
    ZEMRGePrint mesh;
    mesh.SetGePrint(m_original);

    EXPECT_EQ(m_stl->SaveStl(path, mesh), 0);
    EXPECT_EQ(TempDirectory::Read(path), "old model");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("")),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::permissions(path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

TEST_F(PrintMode, NameAsLongAsTheFileSystemAllowsSaves) {
    const std::string path = m_dir.File(std::string(251, 'm') + ".stl");
    TempDirectory::Write(path, "old model");
    ZEMRGePrint mesh;
    mesh.SetGePrint(m_original);

    ASSERT_EQ(m_stl->SaveStl(path, mesh), 1);
    ZEMRGePrint loaded;
    EXPECT_EQ(m_stl->LoadStl(path, loaded), 1);
    EXPECT_EQ(loaded.GetGePrint().size(), m_original.size());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(PrintMode, SaveReplacesAnExistingFile) {
    const std::string path = m_dir.File("replace.stl");
    TempDirectory::Write(path, std::string(10000, 'x'));
    ZEMRGePrint mesh;
    mesh.SetGePrint(m_original);
    ASSERT_EQ(m_stl->SaveStl(path, mesh), 1);
    EXPECT_EQ(std::filesystem::file_size(path), 84u + 50);
}

TEST_F(PrintMode, SaveToUnusablePlacesFailsAndWritesNothing) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(m_original);
    const std::string directory = m_dir.File("folder");
    std::filesystem::create_directory(directory);

    EXPECT_EQ(m_stl->SaveStl("", mesh), 0);
    EXPECT_EQ(m_stl->SaveStl(m_dir.File("no/such/dir/model.stl"), mesh), 0);
    EXPECT_EQ(m_stl->SaveStl(directory, mesh), 0);
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("")),
                            std::filesystem::directory_iterator()),
              1);
}

struct RefusedCase {
    const char* name; // also the fixture's file name
    std::string bytes;
    std::string reasonPart;
};

class RefusedFiles : public PrintMode, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFiles, LoadFailsWithReasonAndMeshKept) {
    std::string why;
    EXPECT_EQ(Load(std::string(GetParam().name) + ".stl", GetParam().bytes, why), 0);
    EXPECT_TRUE(MeshKept());
    EXPECT_NE(why.find(GetParam().reasonPart), std::string::npos) << why;
}

const std::vector<Triangle> kThree = {stlfixture::MakeTriangle(1.0), stlfixture::MakeTriangle(2.0),
                                      stlfixture::MakeTriangle(3.0)};

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFiles,
    testing::Values(
        // 3 facets counted, 2 present: 84 + 100 bytes, 84 + 150 needed.
        RefusedCase{"truncated_binary", stlfixture::Binary({kThree[0], kThree[1]}, 3),
                    "holds 184 bytes but its 3 facets need 234"},
        RefusedCase{"huge_count", stlfixture::Binary(kThree, 0x7FFFFFFF), "2147483647 facets"},
        RefusedCase{"zero_count", stlfixture::Binary({}, 0), "count is 0"},
        RefusedCase{"negative_count", stlfixture::Binary(kThree, 0xFFFFFFFF),
                    "count is 4294967295"},
        RefusedCase{"shorter_than_header", std::string(50, 'x'), "holds 50 bytes"},
        RefusedCase{"solid_without_facet_word", "solid x\nendsolid x\n", "holds 19 bytes"},
        RefusedCase{"malformed_number",
                    "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 4 five 6\n",
                    "line 5"},
        RefusedCase{"end_inside_facet", "solid a\nfacet normal 0 0 1\nouter loop\n", "line 2"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_F(PrintMode, MissingEmptyAndDirectoryPathsFailWithReason) {
    struct PathCase {
        std::string path;
        std::string reasonPart;
    };
    std::filesystem::create_directory(m_dir.File("folder"));
    for (const PathCase& c :
         {PathCase{"", "no file name"}, PathCase{m_dir.File("absent.stl"), "does not exist"},
          PathCase{m_dir.File("folder"), "directory"}}) {
        std::string why;
        EXPECT_EQ(m_stl->LoadStl(c.path, m_kept, why), 0) << c.path;
        EXPECT_NE(why.find(c.reasonPart), std::string::npos) << why;
        EXPECT_EQ(m_stl->LoadStl(c.path, m_kept), 0);
        EXPECT_TRUE(MeshKept());
    }
}

TEST_F(PrintMode, BinaryWithFacetInHeaderLoadsAsBinary) {
    std::string why = "stale";
    ASSERT_EQ(Load("facet_in_header.stl", stlfixture::Binary(kThree, 3, "solid facet normal"), why),
              1);
    EXPECT_TRUE(why.empty());
    ASSERT_EQ(m_kept.GetGePrint().size(), 3u);
    EXPECT_TRUE(stlfixture::Same(m_kept.GetGePrint()[2], stlfixture::Narrowed(kThree[2])));
}

TEST_F(PrintMode, BinaryKeepsStoredNormalsAndAllowsTrailingBytes) {
    std::vector<Triangle> odd = kThree;
    odd[1].normal.x = 5.0; // does not match the vertices
    std::string why;
    ASSERT_EQ(Load("trailing_bytes.stl", stlfixture::Binary(odd) + "trailing", why), 1);
    ASSERT_EQ(m_kept.GetGePrint().size(), 3u);
    EXPECT_EQ(m_kept.GetGePrint()[1].normal.x, 5.0);
}

TEST_F(PrintMode, AsciiInUpperCaseLoadsItsFacets) {
    std::string text = stlfixture::Ascii(kThree);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::string why;
    ASSERT_EQ(Load("upper_case_keywords.stl", text, why), 1) << why;
    EXPECT_TRUE(stlfixture::Same(m_kept.GetGePrint(), kThree));
}

TEST_F(PrintMode, AsciiWithoutFacetsLoadsEmptyMesh) {
    std::string why;
    ASSERT_EQ(Load("no_facets.stl", "solid nofacets\nendsolid nofacets\n", why), 1);
    EXPECT_TRUE(m_kept.GetGePrint().empty());
}

TEST_F(PrintMode, AsciiFacetOnEleventhLineIsTakenForBinary) {
    std::string text = "solid late\n";
    for (int i = 0; i < 9; ++i) {
        text += "comment\n";
    }
    text += stlfixture::AsciiFacet(kThree[0]) + "endsolid late\n";
    std::string why;
    EXPECT_EQ(Load("facet_on_line_11.stl", text, why), 0);
    EXPECT_TRUE(MeshKept());
}

using Format = ZEMRPrintMode::LoadReport::Format;

struct ReportCase {
    const char* name;
    std::string bytes;
    int loaded;
    Format format;
    std::uint32_t headerCount;
    std::uint64_t trailing;
};

class LoadReports : public PrintMode, public testing::WithParamInterface<ReportCase> {};

TEST_P(LoadReports, SayWhatWasRead) {
    const ReportCase& c = GetParam();
    const std::string path = m_dir.File(std::string(c.name) + ".stl");
    TempDirectory::Write(path, c.bytes);
    ZEMRPrintMode::LoadReport report;
    report.why = "stale";
    EXPECT_EQ(m_stl->LoadStl(path, m_kept, report), c.loaded) << report.why;
    EXPECT_EQ(report.format, c.format);
    EXPECT_EQ(report.headerFacetCount, c.headerCount);
    EXPECT_EQ(report.ignoredTrailingBytes, c.trailing);
    EXPECT_EQ(report.fileSize, c.bytes.size());
    EXPECT_EQ(report.why.empty(), c.loaded == 1) << report.why;
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadReports,
    testing::Values(
        ReportCase{"ascii", stlfixture::Ascii(kThree), 1, Format::Ascii, 0, 0},
        ReportCase{"binary", stlfixture::Binary(kThree), 1, Format::Binary, 3, 0},
        ReportCase{"trailing", stlfixture::Binary(kThree) + "12345678", 1, Format::Binary, 3, 8},
        // Two facets counted, three stored: the third is trailing.
        ReportCase{"fewer_counted", stlfixture::Binary(kThree, 2), 1, Format::Binary, 2, 50},
        ReportCase{"facet_in_header", stlfixture::Binary(kThree, 3, "solid facet"), 1,
                   Format::Binary, 3, 0},
        ReportCase{"truncated", stlfixture::Binary({kThree[0]}, 3), 0, Format::Binary, 3, 0},
        ReportCase{"count_above_signed", stlfixture::Binary(kThree, 0xFFFFFFFF), 0, Format::Binary,
                   0xFFFFFFFF, 0},
        ReportCase{"ascii_malformed", "solid a\nfacet normal 0 0 x\n", 0, Format::Ascii, 0, 0}),
    [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST_F(PrintMode, ReportOfAFileNotOpenedHasNoFormat) {
    ZEMRPrintMode::LoadReport report;
    EXPECT_EQ(m_stl->LoadStl(m_dir.File("absent.stl"), m_kept, report), 0);
    EXPECT_EQ(report.format, Format::Unknown);
    EXPECT_NE(report.why.find("does not exist"), std::string::npos) << report.why;
    EXPECT_TRUE(MeshKept());
}

#ifndef _WIN32
TEST_F(PrintMode, FifoDeviceAndSocketAreNamedAndNeverRead) {
    // A FIFO without a writer would block an open for reading: it must not be opened.
    const std::string fifo = m_dir.File("pipe.stl");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = m_dir.File("sock.stl");
    const BoundSocket sock(socketPath);
    ASSERT_TRUE(sock.Valid());
    const std::string link = m_dir.File("zero.stl");
    std::filesystem::create_symlink("/dev/zero", link);

    struct KindCase {
        std::string path;
        const char* reason;
    };
    for (const KindCase& c :
         {KindCase{fifo, "names a FIFO (named pipe), not a regular file"},
          KindCase{"/dev/null", "names a character device"},
          KindCase{link, "names a character device"}, KindCase{socketPath, "names a socket"},
          KindCase{m_dir.File(""), "names a directory"}}) {
        std::string why;
        EXPECT_EQ(m_stl->LoadStl(c.path, m_kept, why), 0) << c.path;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
        EXPECT_TRUE(MeshKept());
    }
}
#endif

// Sanitizers end the process where an allocation fails instead of throwing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocationFailureEndsTheProcess = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kAllocationFailureEndsTheProcess = true;
#else
constexpr bool kAllocationFailureEndsTheProcess = false;
#endif
#else
constexpr bool kAllocationFailureEndsTheProcess = false;
#endif

#ifndef _WIN32
// Sparse files of that size are sure only on Linux.
TEST_F(PrintMode, FacetsBeyondMemoryFailWithTheSizeTheyNeed) {
    if (kAllocationFailureEndsTheProcess) {
        GTEST_SKIP() << "a failed allocation ends a sanitized process";
    }
    if (TempDirectory::Read("/proc/sys/vm/overcommit_memory").starts_with("1")) {
        GTEST_SKIP() << "the system grants any allocation and would fill memory instead";
    }
    // Sparse files: a binary one with the largest count and the size that count needs, and
    // an ASCII one of a terabyte whose first facets make room for billions.
    const std::string binary = m_dir.File("huge_binary.stl");
    TempDirectory::Write(binary, stlfixture::Binary(kThree, 0x7FFFFFFF));
    std::filesystem::resize_file(binary, 84 + 50 * std::uint64_t(0x7FFFFFFF));
    const std::string ascii = m_dir.File("huge_ascii.stl");
    std::string facets = "solid huge\n";
    for (int i = 0; i < 10000; ++i) {
        facets += stlfixture::AsciiFacet(kThree[0]);
    }
    TempDirectory::Write(ascii, facets + "\n");
    std::filesystem::resize_file(ascii, std::uint64_t(1) << 40);

    struct HugeCase {
        std::string path;
        std::string reason;
    };
    for (const HugeCase& c :
         {HugeCase{binary, "not enough memory for the 2147483647 facets of the file: they need " +
                               std::to_string(std::uint64_t(0x7FFFFFFF) * sizeof(Triangle)) +
                               " bytes"},
          HugeCase{ascii, "not enough memory for the facets of the file: they need "}}) {
        ZEMRPrintMode::LoadReport report;
        EXPECT_EQ(m_stl->LoadStl(c.path, m_kept, report), 0);
        EXPECT_NE(report.why.find(c.reason), std::string::npos) << report.why;
        EXPECT_TRUE(MeshKept());
    }
}
#endif

TEST_F(PrintMode, SaveRefusesCoordinatesAFloatCannotHoldAndKeepsTheOldFile) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const std::string path = m_dir.File("kept.stl");
    TempDirectory::Write(path, "old model");
    for (const double bad : {kNaN, kInfinity, -kInfinity, 3.5e38, -1e300}) {
        for (int place = 0; place < 4; ++place) {
            std::vector<Triangle> triangles = kThree;
            double& target = place == 0 ? triangles[1].normal.z : triangles[1].vertex[place - 1].y;
            target = bad;
            ZEMRGePrint mesh;
            mesh.SetGePrint(triangles);
            std::string why;
            EXPECT_EQ(m_stl->SaveStl(path, mesh, why), 0) << bad;
            EXPECT_NE(why.find("facet 2"), std::string::npos) << why;
            EXPECT_NE(why.find("32-bit float"), std::string::npos) << why;
            EXPECT_EQ(m_stl->SaveStl(path, mesh), 0);
            EXPECT_EQ(TempDirectory::Read(path), "old model");
        }
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(PrintMode, SaveTakesTheLargestFloatsAndClearsTheReason) {
    std::vector<Triangle> triangles = kThree;
    triangles[0].vertex[0].x = FLT_MAX;
    triangles[0].vertex[1].y = -FLT_MAX;
    triangles[0].vertex[2].z = FLT_TRUE_MIN;
    ZEMRGePrint mesh;
    mesh.SetGePrint(triangles);
    const std::string path = m_dir.File("extremes.stl");
    std::string why = "stale";
    ASSERT_EQ(m_stl->SaveStl(path, mesh, why), 1) << why;
    EXPECT_TRUE(why.empty());
    ZEMRGePrint loaded;
    ASSERT_EQ(m_stl->LoadStl(path, loaded), 1);
    EXPECT_EQ(loaded.GetGePrint()[0].vertex[0].x, static_cast<double>(FLT_MAX));
    EXPECT_EQ(loaded.GetGePrint()[0].vertex[1].y, -static_cast<double>(FLT_MAX));
    EXPECT_EQ(loaded.GetGePrint()[0].vertex[2].z, static_cast<double>(FLT_TRUE_MIN));
}

TEST_F(PrintMode, SaveNamesWhyAPathCannotBeWritten) {
    ZEMRGePrint mesh;
    mesh.SetGePrint(m_original);
    struct SaveCase {
        std::string path;
        const char* reason;
    };
    for (const SaveCase& c : {SaveCase{"", "no file name"}, SaveCase{m_dir.File(""), "directory"},
                              SaveCase{m_dir.File("no/such/dir/model.stl"), "cannot"}}) {
        std::string why;
        EXPECT_EQ(m_stl->SaveStl(c.path, mesh, why), 0) << c.path;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.path << ": " << why;
    }
}

} // namespace
