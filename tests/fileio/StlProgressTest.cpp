#include "StlFixtures.h"
#include "TempDirectory.h"

#include "StlAscii.h"
#include "StlBinary.h"
#include "StlBinaryWriter.h"
#include "StlByteSource.h"
#include "StlProgressListener.h"

#include <fileio/ZEMRPrintMode.h>
#include <fileio/ZEMRStlProgress.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// A mesh of count facets, no two alike.
std::vector<Triangle> ManyTriangles(std::size_t count) {
    std::vector<Triangle> triangles;
    triangles.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        triangles.push_back(stlfixture::MakeTriangle(0.001 * static_cast<double>(i) - 50.0));
    }
    return triangles;
}

// An ASCII file of at least size bytes, its facets cycling through a few.
std::string AsciiOfAtLeast(std::size_t size, const std::string& lastFacet = {}) {
    std::vector<std::string> facets;
    for (int i = 0; i < 16; ++i) {
        facets.push_back(stlfixture::AsciiFacet(stlfixture::MakeTriangle(0.37 * i - 2.0)));
    }
    std::string text = "solid cycle\n";
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += facets[i % facets.size()];
    }
    return text + lastFacet + "endsolid cycle\n";
}

// Bytes a file of the test holds: two and a half chunks of the reader.
constexpr std::size_t kOverTwoChunks = zemr::stl::kDefaultChunkSize * 5 / 2;

std::size_t ChunksOf(std::uint64_t size, std::size_t chunk) {
    return static_cast<std::size_t>((size + chunk - 1) / chunk);
}

// ---- The pieces: what the readers and the writer tell a listener ----

class RecordingListener : public zemr::stl::StlProgressListener {
public:
    void Reached(std::uint64_t done) override { steps.push_back(done); }
    std::vector<std::uint64_t> steps;
};

struct ReaderCase {
    const char* name;
    std::string bytes;
    bool ascii;
    std::size_t start;    // where the reader's chunks begin
    std::size_t trailing; // bytes after the last facet, which a binary read leaves unread
};

class ReaderProgress : public testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderProgress, TellsBeforeEachFurtherChunkHowFarItIsWhereverAChunkEnds) {
    const ReaderCase& c = GetParam();
    for (const std::size_t chunk :
         {std::size_t(7), std::size_t(50), std::size_t(64), std::size_t(333), std::size_t(4096)}) {
        zemr::stl::StlTextSource source(c.bytes);
        RecordingListener listener;
        std::vector<Triangle> read;
        const zemr::stl::StlResult result =
            c.ascii ? zemr::stl::ReadAsciiStl(source, read, chunk, &listener)
                    : zemr::stl::ReadBinaryStl(source, read, chunk, &listener);
        ASSERT_TRUE(result.Ok()) << chunk << ": " << zemr::stl::Describe(result);
        const std::size_t chunks = ChunksOf(c.bytes.size() - c.trailing - c.start, chunk);
        // One before each chunk but the first; an ASCII read may ask once more at the end.
        ASSERT_GE(listener.steps.size() + 1, chunks) << chunk;
        EXPECT_LE(listener.steps.size(), chunks) << chunk;
        EXPECT_TRUE(std::is_sorted(listener.steps.begin(), listener.steps.end())) << chunk;
        EXPECT_GE(listener.steps.front(), c.start) << chunk;
        // Short of the end by no more than the last chunk and a facet cut by it.
        EXPECT_LT(listener.steps.back(), c.bytes.size()) << chunk;
        EXPECT_GE(listener.steps.back() + chunk + 1024, c.bytes.size()) << chunk;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ReaderProgress,
    testing::Values(ReaderCase{"Ascii", AsciiOfAtLeast(20000), true, 0, 0},
                    ReaderCase{"Binary", stlfixture::Binary(ManyTriangles(400)), false, 84, 0},
                    ReaderCase{"BinaryWithTrailingBytes",
                               stlfixture::Binary(ManyTriangles(400)) + "trailing", false, 84, 8}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.name; });

TEST(WriterProgress, TellsTheFacetsWrittenAfterEachChunk) {
    const std::size_t count = 2 * zemr::stl::kFacetsPerWrite + 5;
    struct WriteCase {
        std::size_t facets;
        std::vector<std::uint64_t> steps;
    };
    for (const WriteCase& c :
         {WriteCase{count, {zemr::stl::kFacetsPerWrite, 2 * zemr::stl::kFacetsPerWrite, count}},
          WriteCase{3, {3}}, WriteCase{0, {}}}) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        RecordingListener listener;
        EXPECT_TRUE(zemr::stl::WriteBinaryStl(file, ManyTriangles(c.facets), &listener));
        std::fclose(file);
        EXPECT_EQ(listener.steps, c.steps) << c.facets;
    }
}

// ---- The public sink of ZEMRPrintMode ----

struct Call {
    std::uint64_t done;
    std::uint64_t total;
    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* out) {
    *out << "(" << call.done << ", " << call.total << ")";
}

class RecordingProgress : public ZEMRStlProgress {
public:
    void Read(std::uint64_t done, std::uint64_t total) override { reads.push_back({done, total}); }
    void Written(std::uint64_t done, std::uint64_t total) override {
        writes.push_back({done, total});
    }
    std::vector<Call> reads;
    std::vector<Call> writes;
};

// The calls begin at done 0, each has more done than the one before, all of total.
testing::AssertionResult Rising(const std::vector<Call>& calls, std::uint64_t total) {
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].total != total) {
            return testing::AssertionFailure() << "call " << i << " has total " << calls[i].total;
        }
        if (i == 0 ? calls[i].done != 0 : calls[i].done <= calls[i - 1].done) {
            return testing::AssertionFailure() << "call " << i << " has done " << calls[i].done
                                               << " after " << (i == 0 ? 0 : calls[i - 1].done);
        }
    }
    return testing::AssertionSuccess();
}

bool SameReport(const ZEMRPrintMode::LoadReport& a, const ZEMRPrintMode::LoadReport& b) {
    return a.format == b.format && a.headerFacetCount == b.headerFacetCount &&
           a.ignoredTrailingBytes == b.ignoredTrailingBytes && a.fileSize == b.fileSize &&
           a.why == b.why;
}

// The large files, written once for the whole program.
const std::string& LargeFile(const std::string& name) {
    static TempDirectory folder("zemr-stl-progress-");
    static std::map<std::string, std::string> paths;
    const auto found = paths.find(name);
    if (found != paths.end()) {
        return found->second;
    }
    const std::vector<Triangle> triangles = ManyTriangles(kOverTwoChunks / 50);
    std::string bytes;
    if (name == "ascii") {
        bytes = AsciiOfAtLeast(kOverTwoChunks);
    } else if (name == "binary") {
        bytes = stlfixture::Binary(triangles);
    } else if (name == "binary_with_facet_in_header") {
        bytes = stlfixture::Binary(triangles, static_cast<std::uint32_t>(triangles.size()),
                                   "solid facet normal");
    } else if (name == "ascii_malformed_at_the_end") {
        bytes = AsciiOfAtLeast(kOverTwoChunks, "facet normal 0 0 x\n");
    }
    const std::string path = folder.File(name + ".stl");
    TempDirectory::Write(path, bytes);
    return paths.emplace(name, path).first->second;
}

class LargeLoads : public testing::TestWithParam<const char*> {
protected:
    ZEMRPrintMode* m_stl = ZEMRPrintMode::GetLoadModeObject();
};

TEST_P(LargeLoads, TellEachChunkInOrderUpToTheFileSize) {
    const std::string& path = LargeFile(GetParam());
    const std::uint64_t size = std::filesystem::file_size(path);
    ZEMRGePrint mesh;
    ZEMRPrintMode::LoadReport report;
    RecordingProgress progress;
    ASSERT_EQ(m_stl->LoadStl(path, mesh, report, progress), 1) << report.why;

    EXPECT_TRUE(Rising(progress.reads, size));
    ASSERT_FALSE(progress.reads.empty());
    EXPECT_EQ(progress.reads.back(), (Call{size, size}));
    // The start, one call for each chunk but the last, the end.
    const std::size_t chunks = ChunksOf(size, zemr::stl::kDefaultChunkSize);
    EXPECT_GE(progress.reads.size(), chunks);
    EXPECT_LE(progress.reads.size(), chunks + 2);
    EXPECT_TRUE(progress.writes.empty());
}

TEST_P(LargeLoads, GiveTheMeshAndReportOfALoadWithoutASink) {
    const std::string& path = LargeFile(GetParam());
    ZEMRGePrint withSink;
    ZEMRPrintMode::LoadReport reportWithSink;
    RecordingProgress progress;
    ASSERT_EQ(m_stl->LoadStl(path, withSink, reportWithSink, progress), 1);
    ZEMRGePrint without;
    ZEMRPrintMode::LoadReport reportWithout;
    ASSERT_EQ(m_stl->LoadStl(path, without, reportWithout), 1);

    EXPECT_FALSE(without.GetGePrint().empty());
    EXPECT_TRUE(stlfixture::Same(withSink.GetGePrint(), without.GetGePrint()));
    EXPECT_TRUE(SameReport(reportWithSink, reportWithout));
}

INSTANTIATE_TEST_SUITE_P(Files, LargeLoads,
                         testing::Values("ascii", "binary", "binary_with_facet_in_header"));

struct FailedLoadCase {
    const char* name;
    std::string bytes; // the file's content; no file for "missing"
    std::size_t fewestCalls;
    std::size_t mostCalls;
};

class FailedLoads : public testing::TestWithParam<FailedLoadCase> {
protected:
    ZEMRPrintMode* m_stl = ZEMRPrintMode::GetLoadModeObject();
    TempDirectory m_dir;
};

TEST_P(FailedLoads, NeverReachTheirTotalAndFailAsWithoutASink) {
    const FailedLoadCase& c = GetParam();
    std::string path = m_dir.File(std::string(c.name) + ".stl");
    if (c.name == std::string("ascii_malformed_at_the_end")) {
        path = LargeFile(c.name);
    } else if (c.name != std::string("missing")) {
        TempDirectory::Write(path, c.bytes);
    }
    const std::vector<Triangle> kept = {stlfixture::MakeTriangle(42.0)};
    ZEMRGePrint mesh;
    mesh.SetGePrint(kept);
    ZEMRPrintMode::LoadReport report;
    RecordingProgress progress;
    EXPECT_EQ(m_stl->LoadStl(path, mesh, report, progress), 0);
    EXPECT_TRUE(stlfixture::Same(mesh.GetGePrint(), kept));

    ZEMRPrintMode::LoadReport without;
    EXPECT_EQ(m_stl->LoadStl(path, mesh, without), 0);
    EXPECT_TRUE(SameReport(report, without)) << report.why << " / " << without.why;

    EXPECT_GE(progress.reads.size(), c.fewestCalls);
    EXPECT_LE(progress.reads.size(), c.mostCalls);
    EXPECT_TRUE(Rising(progress.reads, report.fileSize));
    for (const Call& call : progress.reads) {
        EXPECT_LT(call.done, call.total);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedLoads,
    testing::Values(
        FailedLoadCase{"missing", "", 0, 0}, FailedLoadCase{"empty", "", 0, 0},
        // Refused from its count before any facet is read.
        FailedLoadCase{"truncated_binary",
                       stlfixture::Binary(ManyTriangles(3), std::uint32_t(1) << 20), 1, 1},
        FailedLoadCase{"end_inside_facet", "solid a\nfacet normal 0 0 1\nouter loop\n", 1, 1},
        // Fails in its last chunk, after telling the first two.
        FailedLoadCase{"ascii_malformed_at_the_end", "", 3, 4}),
    [](const testing::TestParamInfo<FailedLoadCase>& info) { return info.param.name; });

class SaveProgress : public testing::Test {
protected:
    ZEMRPrintMode* m_stl = ZEMRPrintMode::GetLoadModeObject();
    TempDirectory m_dir;
};

TEST_F(SaveProgress, TellsEachChunkUpToTheFacetCountAndWritesTheSameFile) {
    const std::size_t count = 2 * zemr::stl::kFacetsPerWrite + 123;
    ZEMRGePrint mesh;
    mesh.SetGePrint(ManyTriangles(count));
    const std::string withSink = m_dir.File("with_sink.stl");
    std::string why = "stale";
    RecordingProgress progress;
    ASSERT_EQ(m_stl->SaveStl(withSink, mesh, why, progress), 1) << why;
    EXPECT_TRUE(why.empty());

    const std::uint64_t chunk = zemr::stl::kFacetsPerWrite;
    const std::vector<Call> expected = {
        {0, count}, {chunk, count}, {2 * chunk, count}, {count, count}};
    EXPECT_EQ(progress.writes, expected);
    EXPECT_TRUE(progress.reads.empty());

    const std::string without = m_dir.File("without.stl");
    ASSERT_EQ(m_stl->SaveStl(without, mesh), 1);
    const std::string bytes = TempDirectory::Read(withSink);
    EXPECT_EQ(bytes.size(), 84 + 50 * count);
    EXPECT_TRUE(bytes == TempDirectory::Read(without));
}

TEST_F(SaveProgress, EmptyMeshIsToldOnlyItsEnd) {
    ZEMRGePrint mesh;
    std::string why;
    RecordingProgress progress;
    ASSERT_EQ(m_stl->SaveStl(m_dir.File("empty.stl"), mesh, why, progress), 1) << why;
    EXPECT_EQ(progress.writes, (std::vector<Call>{{0, 0}}));
}

TEST_F(SaveProgress, FailedSaveNeverReachesItsTotalAndFailsAsWithoutASink) {
    struct FailedSaveCase {
        std::string path;
        std::vector<Triangle> triangles;
        std::vector<Call> calls;
    };
    std::vector<Triangle> notFinite = ManyTriangles(3);
    notFinite[1].vertex[2].x = std::numeric_limits<double>::infinity();
    const std::size_t count = 2 * zemr::stl::kFacetsPerWrite;
    std::vector<FailedSaveCase> cases = {
        {"", ManyTriangles(3), {}},
        {m_dir.File("not_finite.stl"), notFinite, {}},
        {m_dir.File("no/such/folder/model.stl"), ManyTriangles(3), {}}};
    // A device that takes no byte: the save fails while it writes.
    if (std::filesystem::exists("/dev/full")) {
        cases.push_back({"/dev/full", ManyTriangles(count), {{0, count}}});
    }
    for (const FailedSaveCase& c : cases) {
        ZEMRGePrint mesh;
        mesh.SetGePrint(c.triangles);
        std::string why;
        RecordingProgress progress;
        EXPECT_EQ(m_stl->SaveStl(c.path, mesh, why, progress), 0) << c.path;
        std::string whyWithout;
        EXPECT_EQ(m_stl->SaveStl(c.path, mesh, whyWithout), 0) << c.path;
        EXPECT_FALSE(why.empty()) << c.path;
        EXPECT_EQ(why, whyWithout);
        EXPECT_EQ(progress.writes, c.calls) << c.path;
    }
}

} // namespace
