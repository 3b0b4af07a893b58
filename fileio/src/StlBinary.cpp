#include "StlBinary.h"

#include <platform/Memory.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace zemr::stl {

namespace {

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

double FloatAt(const unsigned char* bytes) {
    float value;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, bytes, sizeof value);
    } else {
        value = std::bit_cast<float>(LittleEndian32(bytes));
    }
    return static_cast<double>(value);
}

void ReadFacet(const unsigned char* facet, Triangle& triangle) {
    triangle.normal.x = FloatAt(facet);
    triangle.normal.y = FloatAt(facet + 4);
    triangle.normal.z = FloatAt(facet + 8);
    for (int v = 0; v < 3; ++v) {
        const unsigned char* corner = facet + 12 + 12 * v;
        triangle.vertex[v].x = FloatAt(corner);
        triangle.vertex[v].y = FloatAt(corner + 4);
        triangle.vertex[v].z = FloatAt(corner + 8);
    }
}

} // namespace

std::uint32_t BinaryCountWord(std::string_view bytes) {
    unsigned char count[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && kBinaryHeaderSize + i < bytes.size(); ++i) {
        count[i] = static_cast<unsigned char>(bytes[kBinaryHeaderSize + i]);
    }
    return LittleEndian32(count);
}

bool HasExactBinarySize(std::string_view prefix, std::uint64_t fileSize) {
    const std::uint32_t count = BinaryCountWord(prefix);
    return count > 0 && count <= kLargestBinaryCount && fileSize == BinaryFileSize(count);
}

StlResult ReadBinaryStl(StlByteSource& source, std::vector<Triangle>& triangles,
                        std::size_t chunkSize, StlProgressListener* progress) {
    StlResult result;
    result.format = StlFormat::Binary;
    result.fileSize = source.Size();
    if (result.fileSize < kBinaryPreambleSize) {
        result.failure = StlFailure::TooShortForHeader;
        return result;
    }
    char preamble[kBinaryPreambleSize];
    if (!source.Rewind() || source.Read(preamble, sizeof preamble) != sizeof preamble) {
        result.failure = StlFailure::Unreadable;
        result.systemError = source.Error();
        return result;
    }
    const std::uint32_t count = BinaryCountWord(std::string_view(preamble, sizeof preamble));
    result.headerCount = count;
    result.header.assign(preamble, kBinaryHeaderSize);
    if (count == 0 || count > kLargestBinaryCount) {
        result.failure = StlFailure::NoFacetsCounted;
        return result;
    }
    if (BinaryFileSize(count) > result.fileSize) {
        result.failure = StlFailure::TooShortForCount;
        return result;
    }
    result.trailingBytes = result.fileSize - BinaryFileSize(count);

    triangles.clear();
    try {
        triangles.reserve(count);
    } catch (const std::bad_alloc&) {
        result.failure = StlFailure::OutOfMemory;
        result.neededBytes = static_cast<std::uint64_t>(count) * sizeof(Triangle);
        return result;
    }
    platform::AdviseLargeFill(triangles.data(), triangles.capacity() * sizeof(Triangle));

    StlChunkWindow window(source, chunkSize, kBinaryPreambleSize, progress);
    std::size_t keep = 0;
    std::size_t left = count;
    while (left > 0) {
        const StlChunkWindow::Read read = window.Advance(keep);
        if (read != StlChunkWindow::Read::Ok) {
            if (read == StlChunkWindow::Read::Failed) {
                result.failure = StlFailure::Unreadable;
                result.systemError = source.Error();
            } else {
                result.failure = StlFailure::OutOfMemory;
                result.neededBytes = window.NeededBytes();
            }
            return result;
        }
        const std::string_view bytes = window.Bytes();
        const std::size_t whole = std::min(bytes.size() / kBinaryFacetSize, left);
        if (whole == 0 && window.AtEnd()) {
            // The file became shorter since its size was taken.
            result.fileSize = window.Offset() + bytes.size();
            result.trailingBytes = 0;
            result.failure = StlFailure::TooShortForCount;
            return result;
        }
        const auto* facet = reinterpret_cast<const unsigned char*>(bytes.data());
        for (std::size_t k = 0; k < whole; ++k) {
            Triangle triangle;
            ReadFacet(facet, triangle);
            triangles.push_back(triangle);
            // The two bytes after the vertices: colour in some writers' files.
            result.attributeFacets += (facet[48] | facet[49]) != 0 ? 1 : 0;
            facet += kBinaryFacetSize;
        }
        keep = whole * kBinaryFacetSize;
        left -= whole;
    }
    return result;
}

StlResult ReadBinaryStl(std::string_view bytes, std::vector<Triangle>& triangles,
                        std::size_t chunkSize) {
    StlTextSource source(bytes);
    return ReadBinaryStl(source, triangles, chunkSize);
}

} // namespace zemr::stl
