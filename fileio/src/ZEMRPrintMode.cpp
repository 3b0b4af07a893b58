#include <fileio/ZEMRPrintMode.h>

#include "StlBinary.h"
#include "StlBinaryWriter.h"
#include "StlLoad.h"
#include "StlProgressListener.h"

#include <platform/File.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

// Last: where a class is exported, mingw's g++ also exports the type information this file
// emits for each polymorphic class defined after it (std::exception's among them).
#include <fileio/ZEMRStlProgress.h>

ZEMRPrintMode* ZEMRPrintMode::m_loadObject = nullptr;

namespace {

ZEMRPrintMode::LoadReport::Format FormatOf(zemr::stl::StlFormat format) {
    switch (format) {
    case zemr::stl::StlFormat::Ascii:
        return ZEMRPrintMode::LoadReport::Format::Ascii;
    case zemr::stl::StlFormat::Binary:
        return ZEMRPrintMode::LoadReport::Format::Binary;
    case zemr::stl::StlFormat::Unknown:
        break;
    }
    return ZEMRPrintMode::LoadReport::Format::Unknown;
}

// The header's text as stored, less trailing blanks and NULs; empty for a blank header and
// for the one the save writes, which a save writes again.
std::string HeaderText(const std::string& header) {
    unsigned char own[zemr::stl::kBinaryHeaderSize];
    zemr::stl::FillBinaryHeader(own);
    if (header.size() == sizeof own && std::memcmp(header.data(), own, sizeof own) == 0) {
        return {};
    }
    const std::size_t end = header.find_last_not_of(std::string(" \t\r\n\0", 5));
    return end == std::string::npos ? std::string() : header.substr(0, end + 1);
}

// Hands what the reader found out to report; on failure with its reason.
void Fill(const zemr::stl::StlResult& result, ZEMRPrintMode::LoadReport& report) {
    report.format = FormatOf(result.format);
    report.headerFacetCount = result.headerCount;
    report.ignoredTrailingBytes = result.trailingBytes;
    report.headerText = HeaderText(result.header);
    report.attributeFacets = result.attributeFacets;
    report.fileSize = result.fileSize;
    report.why.clear();
    if (!result.Ok()) {
        try {
            report.why = zemr::stl::Describe(result);
        } catch (const std::exception&) {
            report.why.clear(); // no memory even for the reason
        }
    }
}

// The reader's outcome: the triangles go to the mesh on success only.
int Deliver(const zemr::stl::StlResult& result, std::vector<Triangle>&& triangles,
            ZEMRGePrint& mesh, ZEMRPrintMode::LoadReport& report) {
    Fill(result, report);
    if (!result.Ok()) {
        return 0;
    }
    mesh.SetGePrint(std::move(triangles));
    return 1;
}

// Hands the steps of a reader or the writer to a sink as done of total: each call with
// more done than the one before, total itself only from Finish, once the whole load or
// save has succeeded.
class ProgressRelay final : public zemr::stl::StlProgressListener {
public:
    using Call = void (ZEMRStlProgress::*)(std::uint64_t done, std::uint64_t total);

    ProgressRelay(ZEMRStlProgress& sink, Call call)
        : m_sink(sink)
        , m_call(call) {}

    // The work of total steps begins: done 0, unless there is nothing to do.
    void Start(std::uint64_t total) {
        m_total = total;
        m_done = 0;
        if (total > 0) {
            (m_sink.*m_call)(0, total);
        }
    }

    void Reached(std::uint64_t done) override {
        if (done > m_done && done < m_total) {
            m_done = done;
            (m_sink.*m_call)(done, m_total);
        }
    }

    // The work has succeeded.
    void Finish() {
        m_done = m_total;
        (m_sink.*m_call)(m_total, m_total);
    }

private:
    ZEMRStlProgress& m_sink;
    Call m_call;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
};

} // namespace

struct ZEMRPrintMode::OpenedStl {
    explicit OpenedStl(ZEMRStlProgress& sink)
        : progress(sink, &ZEMRStlProgress::Read) {}

    // Opens path and starts the progress on its size; on failure report holds the reason
    // and no format.
    bool Open(const std::string& path, LoadReport& report) {
        const zemr::stl::StlResult opened = zemr::stl::OpenStlFile(path, source);
        if (!opened.Ok()) {
            Fill(opened, report);
            return false;
        }
        progress.Start(source.Size());
        return true;
    }

    zemr::stl::StlFileSource source;
    ProgressRelay progress;
};

ZEMRPrintMode::ZEMRPrintMode() = default;

ZEMRPrintMode::~ZEMRPrintMode() = default;

ZEMRPrintMode& ZEMRPrintMode::operator=(const ZEMRPrintMode&) = default;

ZEMRPrintMode* ZEMRPrintMode::GetLoadModeObject() {
    static std::once_flag created;
    std::call_once(created, [] { m_loadObject = new ZEMRPrintMode(); });
    return m_loadObject;
}

int ZEMRPrintMode::LoadStl(std::string path, ZEMRGePrint& mesh) {
    LoadReport report;
    return LoadStl(std::move(path), mesh, report);
}

int ZEMRPrintMode::LoadStl(std::string path, ZEMRGePrint& mesh, std::string& why) {
    LoadReport report;
    const int loaded = LoadStl(std::move(path), mesh, report);
    why = std::move(report.why);
    return loaded;
}

int ZEMRPrintMode::LoadStl(std::string path, ZEMRGePrint& mesh, LoadReport& report) {
    ZEMRStlProgress none;
    return LoadStl(std::move(path), mesh, report, none);
}

int ZEMRPrintMode::LoadStl(std::string path, ZEMRGePrint& mesh, LoadReport& report,
                           ZEMRStlProgress& progress) {
    report = LoadReport{};
    OpenedStl file(progress);
    if (!file.Open(path, report)) {
        return 0;
    }
    const int ascii = IsASSCIIFile(file, report);
    if (report.format == LoadReport::Format::Unknown) {
        return 0;
    }
    const int loaded =
        ascii == 1 ? LoadASCII_STLFile(file, mesh, report) : LoadBINFile(file, mesh, report);
    if (loaded == 1) {
        file.progress.Finish();
    }
    return loaded;
}

int ZEMRPrintMode::IsASSCIIFile(const std::string& path, LoadReport& report) {
    ZEMRStlProgress none;
    OpenedStl file(none);
    return file.Open(path, report) ? IsASSCIIFile(file, report) : 0;
}

int ZEMRPrintMode::IsASSCIIFile(OpenedStl& file, LoadReport& report) {
    const zemr::stl::StlResult result = zemr::stl::CheckStlFormat(file.source);
    Fill(result, report);
    return result.Ok() && result.format == zemr::stl::StlFormat::Ascii ? 1 : 0;
}

int ZEMRPrintMode::LoadBINFile(std::string path, ZEMRGePrint& mesh, LoadReport& report) {
    ZEMRStlProgress none;
    OpenedStl file(none);
    return file.Open(path, report) ? LoadBINFile(file, mesh, report) : 0;
}

int ZEMRPrintMode::LoadBINFile(OpenedStl& file, ZEMRGePrint& mesh, LoadReport& report) {
    std::vector<Triangle> triangles;
    return Deliver(zemr::stl::LoadStlSourceAs(file.source, zemr::stl::StlFormat::Binary, triangles,
                                              zemr::stl::kDefaultChunkSize, &file.progress),
                   std::move(triangles), mesh, report);
}

int ZEMRPrintMode::LoadASCII_STLFile(std::string path, ZEMRGePrint& mesh, LoadReport& report) {
    ZEMRStlProgress none;
    OpenedStl file(none);
    return file.Open(path, report) ? LoadASCII_STLFile(file, mesh, report) : 0;
}

int ZEMRPrintMode::LoadASCII_STLFile(OpenedStl& file, ZEMRGePrint& mesh, LoadReport& report) {
    std::vector<Triangle> triangles;
    return Deliver(zemr::stl::LoadStlSourceAs(file.source, zemr::stl::StlFormat::Ascii, triangles,
                                              zemr::stl::kDefaultChunkSize, &file.progress),
                   std::move(triangles), mesh, report);
}

int ZEMRPrintMode::SaveStl(std::string path, const ZEMRGePrint& mesh) {
    std::string why;
    return SaveStl(std::move(path), mesh, why);
}

int ZEMRPrintMode::SaveStl(std::string path, const ZEMRGePrint& mesh, std::string& why) {
    return WriteBINFile(std::move(path), mesh, why);
}

int ZEMRPrintMode::SaveStl(std::string path, const ZEMRGePrint& mesh, std::string& why,
                           ZEMRStlProgress& progress) {
    return WriteBINFile(std::move(path), mesh, why, progress);
}

int ZEMRPrintMode::WriteBINFile(std::string path, const ZEMRGePrint& mesh, std::string& why) {
    ZEMRStlProgress none;
    return WriteBINFile(std::move(path), mesh, why, none);
}

int ZEMRPrintMode::WriteBINFile(std::string path, const ZEMRGePrint& mesh, std::string& why,
                                ZEMRStlProgress& progress) {
    why.clear();
    ProgressRelay relay(progress, &ZEMRStlProgress::Written);
    try {
        if (path.empty()) {
            why = "no file name was given";
            return 0;
        }
        why = zemr::stl::WhyNotWritable(mesh.GetGePrint());
        if (!why.empty()) {
            return 0;
        }
        // The triangles are only read here.
        const std::vector<Triangle>& triangles = mesh.GetGePrint();
        const platform::FileResult saved =
            platform::SafeReplace(path, [&triangles, &relay](std::FILE* file) {
                relay.Start(triangles.size());
                return zemr::stl::WriteBinaryStl(file, triangles, &relay);
            });
        if (!saved.Ok()) {
            why = "the file cannot be written: " + saved.reason;
            return 0;
        }
        for (const std::string& note : saved.notes) {
            progress.Noted(note);
        }
    } catch (const std::exception&) {
        why = "there is not enough memory to write the file";
        return 0;
    }
    relay.Finish();
    return 1;
}
