// Loads each input as an STL file, ASCII or binary, and checks what a load promises (a file
// both readings refuse gives both reasons); then loads it again in chunks of a few bytes,
// and once more with a progress sink, which must give the same outcome, the sink hearing a
// rising count that reaches the file size only on success.
#include "FuzzFile.h"

#include "StlLoad.h"

#include <fileio/ZEMRPrintMode.h>
#include <fileio/ZEMRStlProgress.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Small and not a divisor of a binary facet's 50 bytes: chunk edges fall everywhere.
constexpr std::size_t kFuzzChunkSize = 16;

bool SameBits(const std::vector<Triangle>& a, const std::vector<Triangle>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Triangle)) == 0);
}

// Aborts on a call that breaks the promise of a load's progress.
class CheckedProgress : public ZEMRStlProgress {
public:
    explicit CheckedProgress(std::uint64_t size)
        : m_size(size) {}

    void Read(std::uint64_t done, std::uint64_t total) override {
        if (total != m_size || done > total || (m_calls == 0 ? done != 0 : done <= m_done)) {
            std::abort();
        }
        m_done = done;
        ++m_calls;
    }
    void Written(std::uint64_t /*done*/, std::uint64_t /*total*/) override { std::abort(); }

    bool ReachedTotal() const { return m_calls > 0 && m_done == m_size; }

private:
    std::uint64_t m_size;
    std::uint64_t m_done = 0;
    int m_calls = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = FuzzFilePath("zemr-fuzz-stl");
    if (!WriteFuzzFile(path, data, size)) {
        return 0;
    }
    ZEMRPrintMode* stl = ZEMRPrintMode::GetLoadModeObject();

    ZEMRGePrint mesh;
    Triangle marker{};
    marker.normal.x = 12345.0;
    mesh.SetGePrint(std::vector<Triangle>{marker});
    ZEMRPrintMode::LoadReport report;
    const int loaded = stl->LoadStl(path, mesh, report);
    if (loaded != 0 && loaded != 1) {
        std::abort();
    }
    if (report.fileSize != size ||
        (report.format == ZEMRPrintMode::LoadReport::Format::Binary && loaded == 1 &&
         report.ignoredTrailingBytes + 84 + 50 * std::uint64_t(report.headerFacetCount) != size)) {
        std::abort();
    }
    std::vector<Triangle> chunked;
    const zemr::stl::StlResult small = zemr::stl::LoadStlFile(path, chunked, kFuzzChunkSize);
    if (small.Ok() != (loaded == 1) || zemr::stl::Describe(small) != report.why) {
        std::abort();
    }
    ZEMRGePrint tracked;
    tracked.SetGePrint(std::vector<Triangle>{marker});
    ZEMRPrintMode::LoadReport trackedReport;
    CheckedProgress progress(size);
    if (stl->LoadStl(path, tracked, trackedReport, progress) != loaded ||
        trackedReport.why != report.why || trackedReport.format != report.format ||
        progress.ReachedTotal() != (loaded == 1) ||
        !SameBits(tracked.GetGePrint(), mesh.GetGePrint())) {
        std::abort();
    }
    if (loaded == 0) {
        // A failure names its reason and leaves the mesh alone.
        if (report.why.empty() || mesh.GetGePrint().size() != 1 ||
            mesh.GetGePrint()[0].normal.x != 12345.0) {
            std::abort();
        }
        // After both readings, each gives its reason, the format check's first.
        const bool asciiFirst = report.why.rfind("read as ASCII: ", 0) == 0;
        const bool binaryFirst = report.why.rfind("read as binary: ", 0) == 0;
        if ((asciiFirst && (report.format != ZEMRPrintMode::LoadReport::Format::Ascii ||
                            report.why.find("; read as binary: ") == std::string::npos)) ||
            (binaryFirst && (report.format != ZEMRPrintMode::LoadReport::Format::Binary ||
                             report.why.find("; read as ASCII: ") == std::string::npos))) {
            std::abort();
        }
        return 0;
    }
    if (!report.why.empty() || !SameBits(chunked, mesh.GetGePrint())) {
        std::abort();
    }
    // A binary load never yields more facets than the file has room for.
    if (mesh.GetGePrint().size() > size / 50 + 1) {
        std::abort();
    }
    return 0;
}
