#include "StlLoad.h"

#include "StlAscii.h"
#include "StlBinary.h"

#include <exception>
#include <string_view>

namespace zemr::stl {

namespace {

StlResult OutOfMemory() {
    StlResult result;
    result.failure = StlFailure::OutOfMemory;
    return result;
}

// Reads the file's first bytes into head; false when they cannot be read.
bool ReadHead(StlByteSource& file, char (&prefix)[kFormatCheckBytes], std::string_view& head) {
    const std::size_t got = file.Read(prefix, sizeof prefix);
    if (got < sizeof prefix && file.Failed()) {
        return false;
    }
    head = std::string_view(prefix, got);
    return true;
}

StlResult Unreadable(const StlByteSource& file) {
    StlResult result;
    result.failure = StlFailure::Unreadable;
    result.fileSize = file.Size();
    return result;
}

// Reads the source from its first byte as format says; Unknown decides by the format check.
StlResult LoadOpened(StlByteSource& source, StlFormat format, std::vector<Triangle>& triangles,
                     std::size_t chunkSize, LineEnds lineEnds, StlProgressListener* progress) {
    char prefix[kFormatCheckBytes];
    std::string_view head;
    if (!source.Rewind() || !ReadHead(source, prefix, head)) {
        return Unreadable(source);
    }
    if (format == StlFormat::Unknown) {
        format = LooksLikeAscii(head, lineEnds) ? StlFormat::Ascii : StlFormat::Binary;
    }
    if (format == StlFormat::Ascii) {
        StlResult ascii = ReadAsciiStl(source, triangles, chunkSize, progress);
        if (!triangles.empty() || !HasExactBinarySize(head, source.Size())) {
            return ascii;
        }
        // A binary file whose header holds the word "facet".
        std::vector<Triangle>().swap(triangles);
    }
    return ReadBinaryStl(source, triangles, chunkSize, progress);
}

StlResult LoadSource(StlByteSource& source, StlFormat format, std::vector<Triangle>& triangles,
                     std::size_t chunkSize, LineEnds lineEnds, StlProgressListener* progress) {
    try {
        return LoadOpened(source, format, triangles, chunkSize, lineEnds, progress);
    } catch (const std::exception&) {
        // Memory for a failure's text or the like: every large request is handled where
        // it is made, with its size.
        std::vector<Triangle>().swap(triangles);
        return OutOfMemory();
    }
}

} // namespace

StlResult LoadStlFile(const std::string& path, std::vector<Triangle>& triangles,
                      std::size_t chunkSize, LineEnds lineEnds) {
    StlFileSource file;
    StlResult opened = OpenStlFile(path, file);
    if (!opened.Ok()) {
        return opened;
    }
    return LoadSource(file, StlFormat::Unknown, triangles, chunkSize, lineEnds, nullptr);
}

StlResult OpenStlFile(const std::string& path, StlFileSource& file) {
    try {
        return file.Open(path);
    } catch (const std::exception&) {
        return OutOfMemory();
    }
}

StlResult CheckStlFormat(StlByteSource& source, LineEnds lineEnds) {
    char prefix[kFormatCheckBytes];
    std::string_view head;
    if (!source.Rewind() || !ReadHead(source, prefix, head)) {
        return Unreadable(source);
    }
    StlResult result;
    result.fileSize = source.Size();
    result.format = LooksLikeAscii(head, lineEnds) ? StlFormat::Ascii : StlFormat::Binary;
    return result;
}

StlResult LoadStlSourceAs(StlByteSource& source, StlFormat format, std::vector<Triangle>& triangles,
                          std::size_t chunkSize, StlProgressListener* progress) {
    return LoadSource(source, format, triangles, chunkSize, LineEnds::Native, progress);
}

} // namespace zemr::stl
