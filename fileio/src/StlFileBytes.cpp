/*
 * Loads a regular file into a single heap block, checking the path and file type before opening
 * and taking the size afterwards. Failures come back in the result, except that running out of
 * memory throws.
 */
#include "StlFileBytes.h"

#include <platform/Memory.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace zemr::stl {

namespace {

StlResult Failed(StlFailure failure) {
    StlResult result;
    result.failure = failure;
    return result;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

StlResult ReadFileBytes(const std::string& path, FileBytes& bytes) {
    if (path.empty()) {
        return Failed(StlFailure::EmptyPath);
    }
    std::error_code error;
    const std::filesystem::path fsPath(path);
    // Asked before fopen, since opening a FIFO would wait for a writer.
    const std::filesystem::file_status status = std::filesystem::status(fsPath, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return Failed(StlFailure::Missing);
    }
    if (!error && status.type() != std::filesystem::file_type::regular) {
        return Failed(StlFailure::NotAFile);
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return Failed(StlFailure::Unreadable);
    }
    const std::uintmax_t size = std::filesystem::file_size(fsPath, error);
    if (error) {
        return Failed(StlFailure::Unreadable);
    }
    bytes.size = static_cast<std::size_t>(size);
    // Left uninitialised because fread fills it; the spare byte is not written and keeps the block
    // non-empty for an empty file.
    bytes.data = std::make_unique_for_overwrite<char[]>(bytes.size + 1);
    platform::AdviseLargeFill(bytes.data.get(), bytes.size);
    const std::size_t got = std::fread(bytes.data.get(), 1, bytes.size, file.get());
    // A short read without an error means the file has shrunk, and the bytes obtained are
    // accepted. After a failure here bytes has already been replaced, so use it only on success.
    if (got < bytes.size && std::ferror(file.get())) {
        return Failed(StlFailure::Unreadable);
    }
    bytes.size = got;
    return {};
}

} // namespace zemr::stl
