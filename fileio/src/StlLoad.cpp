#include "StlLoad.h"

#include "StlAscii.h"
#include "StlBinary.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>
#include <utility>

namespace zemr::stl {

namespace {

StlResult OutOfMemory() {
    StlResult result;
    result.failure = StlFailure::OutOfMemory;
    return result;
}

StlResult Unreadable(const StlByteSource& file) {
    StlResult result;
    result.failure = StlFailure::Unreadable;
    result.fileSize = file.Size();
    result.systemError = file.Error();
    return result;
}

// Reads the file's first bytes into head. Fails when they cannot be read, and when they
// are not as many as the file's size says (a special file, whose size is none of its own):
// the readers go by the size.
StlResult ReadHead(StlByteSource& file, char (&prefix)[kFormatCheckBytes], std::string_view& head) {
    if (!file.Rewind()) {
        return Unreadable(file);
    }
    const std::size_t got = file.Read(prefix, sizeof prefix);
    if (got < sizeof prefix && file.Failed()) {
        return Unreadable(file);
    }
    head = std::string_view(prefix, got);
    StlResult result;
    result.fileSize = file.Size();
    if (got != std::min<std::uint64_t>(file.Size(), sizeof prefix)) {
        result.failure = StlFailure::NoTrueSize;
        result.bytesRead = got;
    }
    return result;
}

StlResult ReadAs(StlFormat format, StlByteSource& source, std::vector<Triangle>& triangles,
                 std::size_t chunkSize, StlProgressListener* progress) {
    return format == StlFormat::Ascii ? ReadAsciiStl(source, triangles, chunkSize, progress)
                                      : ReadBinaryStl(source, triangles, chunkSize, progress);
}

// An ASCII reading that found no facet takes the file only when the binary one does not.
bool Takes(const StlResult& result, const std::vector<Triangle>& triangles) {
    return result.Ok() && (result.format == StlFormat::Binary || !triangles.empty());
}

// Reads the source from its first byte as format says, Unknown deciding by the format
// check. A file that reading refuses for what it holds, or reads no facet in, is read the
// other way; when that refuses it too, the result is the first reading's with the other's
// attached, or, when the first was an ASCII reading with no facet, that empty reading.
StlResult LoadOpened(StlByteSource& source, StlFormat format, std::vector<Triangle>& triangles,
                     std::size_t chunkSize, LineEnds lineEnds, StlProgressListener* progress) {
    char prefix[kFormatCheckBytes];
    std::string_view head;
    StlResult headRead = ReadHead(source, prefix, head);
    if (!headRead.Ok()) {
        return headRead;
    }
    if (format == StlFormat::Unknown) {
        format = LooksLikeAscii(head, lineEnds) ? StlFormat::Ascii : StlFormat::Binary;
    }
    StlResult first = ReadAs(format, source, triangles, chunkSize, progress);
    if (Takes(first, triangles) || !(first.Ok() || RefusesContent(first))) {
        return first;
    }
    std::vector<Triangle>().swap(triangles);
    const StlFormat otherFormat = format == StlFormat::Ascii ? StlFormat::Binary : StlFormat::Ascii;
    StlResult other = ReadAs(otherFormat, source, triangles, chunkSize, progress);
    if (Takes(other, triangles)) {
        return other;
    }
    std::vector<Triangle>().swap(triangles);
    if (first.Ok()) {
        // No facet as ASCII: an empty mesh, unless the binary reading ran out of memory or
        // could not read the file.
        return other.Ok() || RefusesContent(other) ? first : other;
    }
    if (other.Ok()) {
        other.failure = StlFailure::NoAsciiFacet;
    }
    if (first.format == StlFormat::Ascii) {
        first.headerCount = other.headerCount;
    }
    first.otherReading = std::make_shared<const StlResult>(std::move(other));
    return first;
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
    StlResult result = ReadHead(source, prefix, head);
    if (result.Ok()) {
        result.format = LooksLikeAscii(head, lineEnds) ? StlFormat::Ascii : StlFormat::Binary;
    }
    return result;
}

StlResult LoadStlSourceAs(StlByteSource& source, StlFormat format, std::vector<Triangle>& triangles,
                          std::size_t chunkSize, StlProgressListener* progress) {
    return LoadSource(source, format, triangles, chunkSize, LineEnds::Native, progress);
}

} // namespace zemr::stl
