#include <fileio/ZEMRPrintMode.h>

#include "StlAscii.h"
#include "StlBinary.h"
#include "StlBinaryWriter.h"
#include "StlFileBytes.h"
#include "StlFormatCheck.h"

#include <platform/File.h>
#include <platform/Module.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

ZEMRPrintMode* ZEMRPrintMode::m_loadObject = nullptr;

namespace {

// A short name in the target's directory that no file has yet, for the file being written.
// It does not grow with the target's name, so a target whose name is as long as the file
// system allows still has room for it.
std::string TemporaryNameBeside(const std::string& target) {
    const char* const separators = platform::kNativeSeparator == '/' ? "/" : "/\\:";
    const std::size_t separator = target.find_last_of(separators);
    const std::string directory =
        separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
    std::random_device random;
    for (;;) {
        char name[32];
        std::snprintf(name, sizeof name, "~save%08x.tmp", static_cast<unsigned>(random()));
        std::string candidate = directory + name;
        // When the check fails, the write itself will tell whether the place is usable.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::path(candidate), error) || error) {
            return candidate;
        }
    }
}

// True for an existing file marked read-only: such a file is not replaced, as it could not
// be opened for writing either.
bool IsReadOnlyFile(const std::filesystem::file_status& status) {
    constexpr std::filesystem::perms writable = std::filesystem::perms::owner_write |
                                                std::filesystem::perms::group_write |
                                                std::filesystem::perms::others_write;
    return std::filesystem::is_regular_file(status) &&
           (status.permissions() & writable) == std::filesystem::perms::none;
}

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
    std::error_code statusError;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(path), statusError);
    if (!statusError && IsReadOnlyFile(status)) {
        return 0;
    }
    const std::string temporary = TemporaryNameBeside(path);
    std::error_code error;
    if (WriteBINFile(temporary, mesh) != 1) {
        std::filesystem::remove(std::filesystem::path(temporary), error);
        return 0;
    }
    // The new file keeps the permissions of the one it replaces.
    if (!statusError && std::filesystem::is_regular_file(status)) {
        std::filesystem::permissions(std::filesystem::path(temporary), status.permissions(), error);
    }
    if (!platform::ReplaceFile(temporary, path)) {
        std::filesystem::remove(std::filesystem::path(temporary), error);
        return 0;
    }
    return 1;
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
