#include <fileio/ZEMRPrintMode.h>

#include "StlBinaryWriter.h"
#include "StlLoad.h"

#include <platform/File.h>

#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>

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

// Hands what the reader found out to report; on failure with its reason.
void Fill(const zemr::stl::StlResult& result, ZEMRPrintMode::LoadReport& report) {
    report.format = FormatOf(result.format);
    report.headerFacetCount = result.headerCount;
    report.ignoredTrailingBytes = result.trailingBytes;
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

} // namespace

struct ZEMRPrintMode::OpenedStl {
    // Opens path; on failure report holds the reason and no format.
    bool Open(const std::string& path, LoadReport& report) {
        const zemr::stl::StlResult opened = zemr::stl::OpenStlFile(path, source);
        if (!opened.Ok()) {
            Fill(opened, report);
            return false;
        }
        return true;
    }

    zemr::stl::StlFileSource source;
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
    report = LoadReport{};
    OpenedStl file;
    if (!file.Open(path, report)) {
        return 0;
    }
    const int ascii = IsASSCIIFile(file, report);
    if (report.format == LoadReport::Format::Unknown) {
        return 0;
    }
    return ascii == 1 ? LoadASCII_STLFile(file, mesh, report) : LoadBINFile(file, mesh, report);
}

int ZEMRPrintMode::IsASSCIIFile(const std::string& path, LoadReport& report) {
    OpenedStl file;
    return file.Open(path, report) ? IsASSCIIFile(file, report) : 0;
}

int ZEMRPrintMode::IsASSCIIFile(OpenedStl& file, LoadReport& report) {
    const zemr::stl::StlResult result = zemr::stl::CheckStlFormat(file.source);
    Fill(result, report);
    return result.Ok() && result.format == zemr::stl::StlFormat::Ascii ? 1 : 0;
}

int ZEMRPrintMode::LoadBINFile(std::string path, ZEMRGePrint& mesh, LoadReport& report) {
    OpenedStl file;
    return file.Open(path, report) ? LoadBINFile(file, mesh, report) : 0;
}

int ZEMRPrintMode::LoadBINFile(OpenedStl& file, ZEMRGePrint& mesh, LoadReport& report) {
    std::vector<Triangle> triangles;
    return Deliver(zemr::stl::LoadStlSourceAs(file.source, zemr::stl::StlFormat::Binary, triangles),
                   std::move(triangles), mesh, report);
}

int ZEMRPrintMode::LoadASCII_STLFile(std::string path, ZEMRGePrint& mesh, LoadReport& report) {
    OpenedStl file;
    return file.Open(path, report) ? LoadASCII_STLFile(file, mesh, report) : 0;
}

int ZEMRPrintMode::LoadASCII_STLFile(OpenedStl& file, ZEMRGePrint& mesh, LoadReport& report) {
    std::vector<Triangle> triangles;
    return Deliver(zemr::stl::LoadStlSourceAs(file.source, zemr::stl::StlFormat::Ascii, triangles),
                   std::move(triangles), mesh, report);
}

int ZEMRPrintMode::SaveStl(std::string path, const ZEMRGePrint& mesh) {
    std::string why;
    return SaveStl(std::move(path), mesh, why);
}

int ZEMRPrintMode::SaveStl(std::string path, const ZEMRGePrint& mesh, std::string& why) {
    return WriteBINFile(std::move(path), mesh, why);
}

int ZEMRPrintMode::WriteBINFile(std::string path, const ZEMRGePrint& mesh, std::string& why) {
    why.clear();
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
            platform::SafeReplace(path, [&triangles](std::FILE* file) {
                return zemr::stl::WriteBinaryStl(file, triangles);
            });
        if (!saved.Ok()) {
            why = "the file cannot be written: " + saved.reason;
            return 0;
        }
        return 1;
    } catch (const std::exception&) {
        why = "there is not enough memory to write the file";
        return 0;
    }
}
