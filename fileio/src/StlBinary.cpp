#include "StlBinary.h"

#include <platform/Memory.h>

#include <bit>
#include <cstring>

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

} // namespace

std::int32_t BinaryFacetCount(std::string_view bytes) {
    unsigned char count[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && kBinaryHeaderSize + i < bytes.size(); ++i) {
        count[i] = static_cast<unsigned char>(bytes[kBinaryHeaderSize + i]);
    }
    return static_cast<std::int32_t>(LittleEndian32(count));
}

bool HasExactBinarySize(std::string_view bytes) {
    const std::int32_t count = BinaryFacetCount(bytes);
    return count > 0 && bytes.size() == BinaryFileSize(count);
}

StlResult ReadBinaryStl(std::string_view bytes, std::vector<Triangle>& triangles) {
    StlResult result;
    result.fileSize = bytes.size();
    if (bytes.size() < kBinaryPreambleSize) {
        result.failure = StlFailure::TooShortForHeader;
        return result;
    }
    const std::int32_t count = BinaryFacetCount(bytes);
    result.facetCount = count;
    if (count <= 0) {
        result.failure = StlFailure::NoFacetsCounted;
        return result;
    }
    if (BinaryFileSize(count) > bytes.size()) {
        result.failure = StlFailure::TooShortForCount;
        return result;
    }
    triangles.clear();
    triangles.reserve(static_cast<std::size_t>(count));
    platform::AdviseLargeFill(triangles.data(), triangles.capacity() * sizeof(Triangle));
    const auto* facet = reinterpret_cast<const unsigned char*>(bytes.data()) + kBinaryPreambleSize;
    for (std::int32_t k = 0; k < count; ++k) {
        Triangle triangle;
        triangle.normal.x = FloatAt(facet);
        triangle.normal.y = FloatAt(facet + 4);
        triangle.normal.z = FloatAt(facet + 8);
        for (int v = 0; v < 3; ++v) {
            const unsigned char* corner = facet + 12 + 12 * v;
            triangle.vertex[v].x = FloatAt(corner);
            triangle.vertex[v].y = FloatAt(corner + 4);
            triangle.vertex[v].z = FloatAt(corner + 8);
        }
        triangles.push_back(triangle);
        facet += kBinaryFacetSize;
    }
    return result;
}

} // namespace zemr::stl
