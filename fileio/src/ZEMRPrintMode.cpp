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

} // namespace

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
    std::vector<Triangle> triangles;
    const zemr::stl::StlResult result = zemr::stl::LoadStlFile(path, triangles);
    report.format = FormatOf(result.format);
    report.headerFacetCount = result.headerCount;
    report.ignoredTrailingBytes = result.trailingBytes;
    report.fileSize = result.fileSize;
    if (!result.Ok()) {
        try {
            report.why = zemr::stl::Describe(result);
        } catch (const std::exception&) {
            report.why.clear(); // no memory even for the reason
        }
        return 0;
    }
    mesh.SetGePrint(std::move(triangles));
    return 1;
}

int ZEMRPrintMode::SaveStl(std::string path, const ZEMRGePrint& mesh) {
    std::string why;
    return SaveStl(std::move(path), mesh, why);
}

int ZEMRPrintMode::SaveStl(std::string path, const ZEMRGePrint& mesh, std::string& why) {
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
