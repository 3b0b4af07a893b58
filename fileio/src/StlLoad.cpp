/*
 * Opens an STL file, decides between text and binary, and passes it to the matching reader. The
 * decision rests on the first 4096 bytes, unless the caller names the format. A file taken for
 * text that yields no facet gets a second chance as binary if its size fits its count word
 * exactly. Standard exceptions end here as an OutOfMemory result, so callers have just the result
 * to look at.
 */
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
bool ReadHead(StlFileSource& file, char (&prefix)[kFormatCheckBytes], std::string_view& head) {
    const std::size_t got = file.Read(prefix, sizeof prefix);
    // A file shorter than the prefix is normal, so a short read counts as an error only when the
    // source reports one.
    if (got < sizeof prefix && file.Failed()) {
        return false;
    }
    head = std::string_view(prefix, got);
    return true;
}

StlResult Unreadable(const StlFileSource& file) {
    StlResult result;
    result.failure = StlFailure::Unreadable;
    result.fileSize = file.Size();
    return result;
}

// Reads the opened file as format says; Unknown decides by the format check.
StlResult LoadOpened(StlFileSource& file, StlFormat format, std::vector<Triangle>& triangles,
                     std::size_t chunkSize, LineEnds lineEnds) {
    char prefix[kFormatCheckBytes];
    std::string_view head;
    if (!ReadHead(file, prefix, head)) {
        return Unreadable(file);
    }
    // Done once, on the bytes at the file's start; a format given by the caller skips the check.
    if (format == StlFormat::Unknown) {
        format = LooksLikeAscii(head, lineEnds) ? StlFormat::Ascii : StlFormat::Binary;
    }
    if (format == StlFormat::Ascii) {
        StlResult ascii = ReadAsciiStl(file, triangles, chunkSize);
        // Both conditions are needed for the retry. Once a facet was read as text, that result
        // stands, failed or not. With no facets, a 184-byte file whose count word is 2 is read
        // again as binary. This holds for a requested Ascii format too.
        if (!triangles.empty() || !HasExactBinarySize(head, file.Size())) {
            return ascii;
        }
        // A binary file whose header holds the word "facet".
        std::vector<Triangle>().swap(triangles);
    }
    // The bytes taken for the head are not lost, as this reader rewinds the source first.
    return ReadBinaryStl(file, triangles, chunkSize);
}

StlResult Load(const std::string& path, StlFormat format, std::vector<Triangle>& triangles,
               std::size_t chunkSize, LineEnds lineEnds) {
    try {
        StlFileSource file;
        StlResult opened = file.Open(path);
        if (!opened.Ok()) {
            return opened;
        }
        return LoadOpened(file, format, triangles, chunkSize, lineEnds);
    } catch (const std::exception&) {
        // Memory for a failure's text or the like: every large request is handled where
        // it is made, with its size.
        std::vector<Triangle>().swap(triangles);
        // Triangles read before the exception are released above, and the result carries no needed
        // size.
        return OutOfMemory();
    }
}

} // namespace

StlResult LoadStlFile(const std::string& path, std::vector<Triangle>& triangles,
                      std::size_t chunkSize, LineEnds lineEnds) {
    return Load(path, StlFormat::Unknown, triangles, chunkSize, lineEnds);
}

StlResult LoadStlFileAs(const std::string& path, StlFormat format, std::vector<Triangle>& triangles,
                        std::size_t chunkSize) {
    // The line end mode matters only when format is Unknown, as nothing but the format check uses
    // it.
    return Load(path, format, triangles, chunkSize, LineEnds::Native);
}

// Reports the word check alone, without the retry that loading makes: a binary file with "facet"
// in its header is Ascii here even if LoadStlFile then reads it as binary. An empty file gives
// Binary, since it holds no such word.
StlResult CheckStlFormat(const std::string& path, LineEnds lineEnds) {
    try {
        StlFileSource file;
        StlResult result = file.Open(path);
        if (!result.Ok()) {
            return result;
        }
        char prefix[kFormatCheckBytes];
        std::string_view head;
        if (!ReadHead(file, prefix, head)) {
            return Unreadable(file);
        }
        result.fileSize = file.Size();
        result.format = LooksLikeAscii(head, lineEnds) ? StlFormat::Ascii : StlFormat::Binary;
        return result;
    } catch (const std::exception&) {
        return OutOfMemory();
    }
}

} // namespace zemr::stl
