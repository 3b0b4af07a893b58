#include <formats/ModelReaders.h>

#include "ObjReader.h"
#include "ThreeMfReader.h"
#include "ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace formats {

namespace {

void Refuse(ModelFileRead& result, ReadProblem problem, std::string why) {
    result.models.clear();
    result.problem = problem;
    result.why = std::move(why);
}

// Only regular files are read: a device or a pipe could block or never end.
bool RegularFile(const std::string& path, ModelFileRead& result) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) {
        Refuse(result, ReadProblem::Unreadable, error.message());
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        Refuse(result, ReadProblem::Unreadable,
               std::filesystem::is_directory(status) ? "it is a directory"
                                                     : "it is not a regular file");
        return false;
    }
    result.fileSize = std::filesystem::file_size(path, error);
    return true;
}

// Reads the 3MF archive that open opens into result.
template <typename Open>
void ReadArchive(const Open& open, const std::string& name, const BedSize& bed,
                 ZEMRStlProgress* progress, ModelFileRead& result) {
    try {
        ZipArchive archive;
        Failure failure;
        if (!open(archive, failure)) {
            failure.Report(result);
            return;
        }
        ReadThreeMfArchive(archive, name, bed, progress, result);
    } catch (const std::bad_alloc&) {
        Refuse(result, ReadProblem::OutOfMemory, "too little memory to read it");
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool ModelFormatsAvailable() {
    return true;
}

ModelFileRead Read3mf(const std::string& path, const std::string& name, const BedSize& bed,
                      ZEMRStlProgress* progress) {
    ModelFileRead result;
    result.format = ModelFormat::ThreeMf;
    if (!RegularFile(path, result)) {
        return result;
    }
    ReadArchive(
        [&path](ZipArchive& archive, Failure& failure) { return archive.OpenFile(path, failure); },
        name, bed, progress, result);
    return result;
}

ModelFileRead ReadObj(const std::string& path, const std::string& name, ZEMRStlProgress* progress) {
    ModelFileRead result;
    result.format = ModelFormat::Obj;
    if (!RegularFile(path, result)) {
        return result;
    }
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        Refuse(result, ReadProblem::Unreadable, std::strerror(errno));
        return result;
    }
    const auto read = [&file](char* buffer, std::size_t size) -> std::ptrdiff_t {
        const std::size_t got = std::fread(buffer, 1, size, file.get());
        return got == 0 && std::ferror(file.get()) != 0 ? -1 : static_cast<std::ptrdiff_t>(got);
    };
    ReadObjStream(read, result.fileSize, name, progress, result);
    return result;
}

ModelFileRead ReadModelBytes(std::string_view bytes, ModelFormat format, const std::string& name,
                             const BedSize& bed) {
    ModelFileRead result;
    result.format = format;
    result.fileSize = bytes.size();
    if (format == ModelFormat::Obj) {
        const auto read = [&bytes](char* buffer, std::size_t size) -> std::ptrdiff_t {
            const std::size_t got = std::min(size, bytes.size());
            std::memcpy(buffer, bytes.data(), got);
            bytes.remove_prefix(got);
            return static_cast<std::ptrdiff_t>(got);
        };
        ReadObjStream(read, result.fileSize, name, nullptr, result);
        return result;
    }
    ReadArchive([bytes](ZipArchive& archive,
                        Failure& failure) { return archive.OpenBytes(bytes, failure); },
                name, bed, nullptr, result);
    return result;
}

} // namespace formats
