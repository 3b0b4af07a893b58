#include <fileio/ZEMRPrintMode.h>

#include "StlAscii.h"
#include "StlBinary.h"
#include "StlBinaryWriter.h"
#include "StlFileBytes.h"
#include "StlFormatCheck.h"

#include <platform/File.h>

#include <cstdio>
#include <utility>

ZEMRPrintMode* ZEMRPrintMode::m_loadObject = nullptr;

namespace {

// The outcome of one reader: 1 with the facets handed to the mesh, or 0 with why set.
int Deliver(const zemr::stl::StlResult& result, std::vector<Triangle>&& triangles,
            ZEMRGePrint& mesh, std::string& why) {
    if (!result.Ok()) {
        why = zemr::stl::Describe(result);
        return 0;
    }
    mesh.SetGePrint(std::move(triangles));
    return 1;
}

} // namespace

ZEMRPrintMode::ZEMRPrintMode() = default;

ZEMRPrintMode::~ZEMRPrintMode() = default;

ZEMRPrintMode& ZEMRPrintMode::operator=(const ZEMRPrintMode&) = default;

ZEMRPrintMode* ZEMRPrintMode::GetLoadModeObject() {
    if (m_loadObject == nullptr) {
        m_loadObject = new ZEMRPrintMode;
    }
    return m_loadObject;
}

int ZEMRPrintMode::LoadStl(std::string path, ZEMRGePrint& mesh) {
    std::string why;
    return LoadStl(std::move(path), mesh, why);
}

int ZEMRPrintMode::LoadStl(std::string path, ZEMRGePrint& mesh, std::string& why) {
    zemr::stl::FileBytes bytes;
    const zemr::stl::StlResult opened = zemr::stl::ReadFileBytes(path, bytes);
    if (!opened.Ok()) {
        why = zemr::stl::Describe(opened);
        return 0;
    }
    const char* data = bytes.data.get();
    const std::size_t size = bytes.size;
    int loaded = 0;
    if (IsASSCIIFile(data, size) == 1) {
        loaded = LoadASCII_STLFile(data, size, mesh, why);
    } else {
        loaded = LoadBINFile(data, size, mesh, why);
    }
    if (loaded == 1) {
        why.clear();
    }
    return loaded;
}

int ZEMRPrintMode::SaveStl(std::string path, const ZEMRGePrint& mesh) {
    if (path.empty()) {
        return 0;
    }
    // The triangles are only read here.
    const std::vector<Triangle>& triangles = mesh.GetGePrint();
    const platform::FileResult saved = platform::SafeReplace(
        path, [&triangles](std::FILE* file) { return zemr::stl::WriteBinaryStl(file, triangles); });
    return saved.Ok() ? 1 : 0;
}

int ZEMRPrintMode::IsASSCIIFile(const char* data, std::size_t size) {
    return zemr::stl::LooksLikeAscii(std::string_view(data, size)) ? 1 : 0;
}

int ZEMRPrintMode::LoadBINFile(const char* data, std::size_t size, ZEMRGePrint& mesh,
                               std::string& why) {
    std::vector<Triangle> triangles;
    const zemr::stl::StlResult result =
        zemr::stl::ReadBinaryStl(std::string_view(data, size), triangles);
    return Deliver(result, std::move(triangles), mesh, why);
}

int ZEMRPrintMode::LoadASCII_STLFile(const char* data, std::size_t size, ZEMRGePrint& mesh,
                                     std::string& why) {
    const std::string_view bytes(data, size);
    std::vector<Triangle> triangles;
    const zemr::stl::StlResult result = zemr::stl::ReadAsciiStl(bytes, triangles);
    if (triangles.empty() && zemr::stl::HasExactBinarySize(bytes)) {
        // A binary file whose header holds the word "facet".
        std::vector<Triangle>().swap(triangles);
        return LoadBINFile(data, size, mesh, why);
    }
    return Deliver(result, std::move(triangles), mesh, why);
}

int ZEMRPrintMode::WriteBINFile(std::string path, const ZEMRGePrint& mesh) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    // The triangles are only read here.
    const std::vector<Triangle>& triangles = mesh.GetGePrint();
    const bool written = zemr::stl::WriteBinaryStl(file, triangles);
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}
