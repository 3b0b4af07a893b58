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
#include <ostream>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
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

using Format = ZEMRPrintMode::LoadReport::Format;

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

TEST_F(PrintMode, AsciiFacetOnEleventhLineIsTakenForBinaryThenReadAsAscii) {
    std::string text = "solid late\n";
    for (int i = 0; i < 9; ++i) {
        text += "comment\n";
    }
    text += stlfixture::AsciiFacet(kThree[0]) + "endsolid late\n";
    const std::string path = m_dir.File("facet_on_line_11.stl");
    TempDirectory::Write(path, text);
    ZEMRPrintMode::LoadReport report;
    ASSERT_EQ(m_stl->LoadStl(path, m_kept, report), 1) << report.why;
    EXPECT_EQ(report.format, ZEMRPrintMode::LoadReport::Format::Ascii);
    EXPECT_TRUE(stlfixture::Same(m_kept.GetGePrint(), {kThree[0]}));
}

// Binary files whose header holds "facet", so that the format check takes them for ASCII;
// the last is a malformed facet, the others read as no facet at all.
const std::string kFacetHeader = "solid facet";
const std::string kFacetNormalHeader = "solid facet normal";
const std::string kMalformedFacetHeader = "solid x\nfacet normal 1 2 3\nouter loop\n";

std::string LongFirstLine() {
    return "solid " + std::string(300, 'x') + "\n" + stlfixture::AsciiFacet(kThree[0]) +
           stlfixture::AsciiFacet(kThree[1]) + "endsolid\n";
}

struct OtherReadingCase {
    const char* name; // also the fixture's file name
    std::string bytes;
    ZEMRPrintMode::LoadReport::Format format; // of the reading that took the file
    std::vector<Triangle> facets;
    std::uint32_t headerCount;
    std::uint64_t trailing;
};

void PrintTo(const OtherReadingCase& c, std::ostream* out) {
    *out << c.name;
}

class OtherReading : public PrintMode, public testing::WithParamInterface<OtherReadingCase> {};

TEST_P(OtherReading, TakesAFileTheFormatChecksReadingRefuses) {
    const OtherReadingCase& c = GetParam();
    const std::string path = m_dir.File(std::string(c.name) + ".stl");
    TempDirectory::Write(path, c.bytes);
    ZEMRPrintMode::LoadReport report;
    report.why = "stale";
    ASSERT_EQ(m_stl->LoadStl(path, m_kept, report), 1) << report.why;
    EXPECT_TRUE(report.why.empty()) << report.why;
    EXPECT_EQ(report.format, c.format);
    EXPECT_EQ(report.headerFacetCount, c.headerCount);
    EXPECT_EQ(report.ignoredTrailingBytes, c.trailing);
    EXPECT_EQ(report.fileSize, c.bytes.size());
    EXPECT_TRUE(stlfixture::Same(m_kept.GetGePrint(), c.facets));
}

std::vector<Triangle> NarrowedOf(const std::vector<Triangle>& triangles) {
    std::vector<Triangle> narrowed;
    for (const Triangle& t : triangles) {
        narrowed.push_back(stlfixture::Narrowed(t));
    }
    return narrowed;
}

INSTANTIATE_TEST_SUITE_P(
    Files, OtherReading,
    testing::Values(OtherReadingCase{"binary_facet_in_header_trailing_bytes",
                                     stlfixture::Binary(kThree, 3, kFacetHeader) + "trailing",
                                     Format::Binary, NarrowedOf(kThree), 3, 8},
                    OtherReadingCase{"binary_facet_normal_in_header_trailing_bytes",
                                     stlfixture::Binary(kThree, 3, kFacetNormalHeader) + "x",
                                     Format::Binary, NarrowedOf(kThree), 3, 1},
                    // Two counted, three stored: the third is trailing.
                    OtherReadingCase{"binary_facet_in_header_fewer_counted",
                                     stlfixture::Binary(kThree, 2, kFacetHeader), Format::Binary,
                                     NarrowedOf({kThree[0], kThree[1]}), 2, 50},
                    OtherReadingCase{"binary_malformed_facet_in_header_trailing_bytes",
                                     stlfixture::Binary(kThree, 3, kMalformedFacetHeader) +
                                         "trailing",
                                     Format::Binary, NarrowedOf(kThree), 3, 8},
                    OtherReadingCase{"ascii_first_line_over_255_characters",
                                     LongFirstLine(),
                                     Format::Ascii,
                                     {kThree[0], kThree[1]},
                                     0,
                                     0},
                    OtherReadingCase{"ascii_crlf_first_line_over_255_characters",
                                     "solid " + std::string(300, 'y') + "\r\n" +
                                         stlfixture::AsciiFacet(kThree[2]) + "endsolid\r\n",
                                     Format::Ascii,
                                     {kThree[2]},
                                     0,
                                     0}),
    [](const testing::TestParamInfo<OtherReadingCase>& info) { return info.param.name; });

struct BothRefuseCase {
    const char* name; // also the fixture's file name
    std::string bytes;
    ZEMRPrintMode::LoadReport::Format format; // of the format check's reading, tried first
    std::vector<std::string> reasons;         // in the order the why gives them
};

void PrintTo(const BothRefuseCase& c, std::ostream* out) {
    *out << c.name;
}

class BothReadingsRefuse : public PrintMode, public testing::WithParamInterface<BothRefuseCase> {};

TEST_P(BothReadingsRefuse, FailWithBothReasonsInTheOrderTriedAndTheMeshKept) {
    const BothRefuseCase& c = GetParam();
    const std::string path = m_dir.File(std::string(c.name) + ".stl");
    TempDirectory::Write(path, c.bytes);
    ZEMRPrintMode::LoadReport report;
    EXPECT_EQ(m_stl->LoadStl(path, m_kept, report), 0);
    EXPECT_TRUE(MeshKept());
    EXPECT_EQ(report.format, c.format);
    std::size_t at = 0;
    for (const std::string& reason : c.reasons) {
        const std::size_t found = report.why.find(reason, at);
        ASSERT_NE(found, std::string::npos)
            << report.why << "\n lacks after " << at << ": " << reason;
        at = found + reason.size();
    }
    // The overload with a why says the same.
    std::string why;
    EXPECT_EQ(m_stl->LoadStl(path, m_kept, why), 0);
    EXPECT_EQ(why, report.why);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BothReadingsRefuse,
    testing::Values(
        BothRefuseCase{"solid_without_facet_word",
                       "solid x\nendsolid x\n",
                       Format::Binary,
                       {"read as binary: the file holds 19 bytes, fewer than the 84 of a binary "
                        "STL header; read as ASCII: it holds no facet"}},
        BothRefuseCase{"zero_count",
                       stlfixture::Binary({}, 0),
                       Format::Binary,
                       {"read as binary: the binary facet count is 0, so the file holds no facet; "
                        "read as ASCII: it holds no facet"}},
        BothRefuseCase{"malformed_number",
                       "solid a\nfacet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 4 five 6\n",
                       Format::Ascii,
                       {"read as ASCII: malformed facet at line 5: 'five' is not a number; read as "
                        "binary: the file holds 67 bytes, fewer than the 84 of a binary STL "
                        "header"}},
        // The header's facet lacks its vertices; the count promises a facet more than stored.
        BothRefuseCase{"truncated_binary_malformed_facet_in_header",
                       stlfixture::Binary({kThree[0], kThree[1]}, 3, kMalformedFacetHeader),
                       Format::Ascii,
                       {"read as ASCII: malformed facet at line 4: expected 'vertex' but found '",
                        "; read as binary: the file holds 184 bytes but its 3 facets need 234"}}),
    [](const testing::TestParamInfo<BothRefuseCase>& info) { return info.param.name; });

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
        ReportCase{"ascii_malformed", "solid a\nfacet normal 0 0 x\n", 0, Format::Ascii, 0, 0},
        // Read as binary after the ASCII reading: the binary one's count is told.
        ReportCase{"facet_in_header_trailing",
                   stlfixture::Binary(kThree, 3, "solid facet") + "12345", 1, Format::Binary, 3, 5},
        ReportCase{"malformed_facet_in_header_truncated",
                   stlfixture::Binary({kThree[0]}, 3, "solid x\nfacet normal 1 2 3\nouter loop\n"),
                   0, Format::Ascii, 3, 0},
        ReportCase{"ascii_long_first_line",
                   "solid " + std::string(256, 'n') + "\n" + stlfixture::AsciiFacet(kThree[0]), 1,
                   Format::Ascii, 0, 0}),
    [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST_F(PrintMode, ReportKeepsWhatABinaryFileHoldsBeyondTheMesh) {
    std::string bytes = stlfixture::Binary(kThree, 3, "COLOR=\xff\x80\x10\xff");
    bytes[84 + 50 * 0 + 48] = '\x1f'; // a colour on the first and third facets
    bytes[84 + 50 * 2 + 49] = '\x80';
    const std::string path = m_dir.File("colours.stl");
    TempDirectory::Write(path, bytes);
    ZEMRPrintMode::LoadReport report;
    ASSERT_EQ(m_stl->LoadStl(path, m_kept, report), 1) << report.why;
    EXPECT_EQ(report.headerText, "COLOR=\xff\x80\x10\xff");
    EXPECT_EQ(report.attributeFacets, 2u);

    // The header a save writes is no text of the file's own.
    ASSERT_EQ(m_stl->SaveStl(path, m_kept), 1);
    ASSERT_EQ(m_stl->LoadStl(path, m_kept, report), 1) << report.why;
    EXPECT_EQ(report.headerText, "");

    TempDirectory::Write(path, stlfixture::Ascii(kThree));
    ASSERT_EQ(m_stl->LoadStl(path, m_kept, report), 1) << report.why;
    EXPECT_EQ(report.headerText, "");
    EXPECT_EQ(report.attributeFacets, 0u);
}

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

#ifndef _WIN32
// While it lives, files are opened as an unprivileged user's: root reads a file whatever
// its mode says.
class UnprivilegedAccess {
public:
    UnprivilegedAccess()
        : m_switched(geteuid() == 0 && setegid(kNobody) == 0 && seteuid(kNobody) == 0) {}
    ~UnprivilegedAccess() {
        if (m_switched) {
            static_cast<void>(seteuid(0));
            static_cast<void>(setegid(0));
        }
    }
    UnprivilegedAccess(const UnprivilegedAccess&) = delete;
    UnprivilegedAccess& operator=(const UnprivilegedAccess&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool m_switched;
};

std::string SystemText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

TEST_F(PrintMode, PathsThatCannotBeReadGiveTheSystemsReason) {
    const std::string loop = m_dir.File("loop.stl");
    std::filesystem::create_symlink(m_dir.File("loop_back.stl"), loop);
    std::filesystem::create_symlink(loop, m_dir.File("loop_back.stl"));
    const std::string locked = m_dir.File("no_read_permission.stl");
    TempDirectory::Write(locked, stlfixture::Binary(kThree));
    std::filesystem::permissions(locked, std::filesystem::perms::none);

    struct ReasonCase {
        std::string path;
        int error;
        bool unprivileged = false; // opened as an unprivileged user's
    };
    for (const ReasonCase& c :
         {ReasonCase{loop, ELOOP}, ReasonCase{loop + "/model.stl", ELOOP},
          ReasonCase{m_dir.File(std::string(300, 'n') + ".stl"), ENAMETOOLONG},
          ReasonCase{locked, EACCES, true},
          // Reading it at offset 0 fails: nothing is mapped there.
          ReasonCase{"/proc/self/mem", EIO}}) {
        if (c.error == EIO && !std::filesystem::exists(c.path)) {
            continue; // no /proc here
        }
        ZEMRPrintMode::LoadReport report;
        if (c.unprivileged) {
            const UnprivilegedAccess unprivileged;
            EXPECT_EQ(m_stl->LoadStl(c.path, m_kept, report), 0) << c.path;
        } else {
            EXPECT_EQ(m_stl->LoadStl(c.path, m_kept, report), 0) << c.path;
        }
        EXPECT_EQ(report.why, "the file cannot be read: " + SystemText(c.error)) << c.path;
        EXPECT_TRUE(MeshKept());
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

TEST_F(PrintMode, SpecialFilesOfProcAndSysAreRefusedAsHavingNoSize) {
    struct SpecialCase {
        const char* path;
        const char* reason;
    };
    int seen = 0;
    for (const SpecialCase& c :
         {SpecialCase{"/proc/self/status", "the file reports 0 bytes but gives more: "},
          SpecialCase{"/sys/devices/system/cpu/online", "the file ends after "},
          SpecialCase{"/sys/kernel/mm/transparent_hugepage/enabled", "the file ends after "}}) {
        if (!std::filesystem::exists(c.path)) {
            continue;
        }
        ++seen;
        ZEMRPrintMode::LoadReport report;
        EXPECT_EQ(m_stl->LoadStl(c.path, m_kept, report), 0) << c.path;
        EXPECT_EQ(report.why.rfind(c.reason, 0), 0u) << c.path << ": " << report.why;
        EXPECT_NE(report.why.find("a special file (as those of /proc and /sys) has no size"),
                  std::string::npos)
            << report.why;
        EXPECT_TRUE(MeshKept());
    }
    if (seen == 0) {
        GTEST_SKIP() << "neither /proc nor /sys here";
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
        // Memory is no reason to read the file the other way.
        EXPECT_EQ(report.why.find("read as"), std::string::npos) << report.why;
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
