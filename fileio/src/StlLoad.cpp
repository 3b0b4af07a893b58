#include "StlLoad.h"

#include "StlAscii.h"
#include "StlBinary.h"

#include <exception>
#include <string_view>

namespace zemr::stl {

namespace {

StlResult LoadOpened(StlFileSource& file, std::vector<Triangle>& triangles, std::size_t chunkSize,
                     LineEnds lineEnds) {
    char prefix[kFormatCheckBytes];
    const std::size_t got = file.Read(prefix, sizeof prefix);
    if (got < sizeof prefix && file.Failed()) {
        StlResult result;
        result.failure = StlFailure::Unreadable;
        result.fileSize = file.Size();
        return result;
    }
    const std::string_view head(prefix, got);
    if (LooksLikeAscii(head, lineEnds)) {
        StlResult ascii = ReadAsciiStl(file, triangles, chunkSize);
        if (!triangles.empty() || !HasExactBinarySize(head, file.Size())) {
            return ascii;
        }
        // A binary file whose header holds the word "facet".
        std::vector<Triangle>().swap(triangles);
    }
    return ReadBinaryStl(file, triangles, chunkSize);
}

} // namespace

StlResult LoadStlFile(const std::string& path, std::vector<Triangle>& triangles,
                      std::size_t chunkSize, LineEnds lineEnds) {
    try {
        StlFileSource file;
        StlResult opened = file.Open(path);
        if (!opened.Ok()) {
            return opened;
        }
        return LoadOpened(file, triangles, chunkSize, lineEnds);
    } catch (const std::exception&) {
        // Memory for a failure's text or the like: every large request is handled where
        // it is made, with its size.
        std::vector<Triangle>().swap(triangles);
        StlResult result;
        result.failure = StlFailure::OutOfMemory;
        return result;
    }
}

} // namespace zemr::stl
