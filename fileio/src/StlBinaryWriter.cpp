#include "StlBinaryWriter.h"

#include "StlBinary.h"

#include <geometry/ZEMRGeFloat.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zemr::stl {

namespace {

constexpr char kHeaderText[] = "ZEMR binary solid";

void PutLittleEndian32(unsigned char* out, std::uint32_t value) {
    out[0] = static_cast<unsigned char>(value);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value >> 16);
    out[3] = static_cast<unsigned char>(value >> 24);
}

void PutFloat(unsigned char* out, double value) {
    const float narrow = ZEMRCAD::NearestFloat(value);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &narrow, sizeof narrow);
    } else {
        PutLittleEndian32(out, std::bit_cast<std::uint32_t>(narrow));
    }
}

std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string WhyNotWritable(const std::vector<Triangle>& triangles) {
    if (triangles.size() > kLargestBinaryCount) {
        return "the mesh has " + std::to_string(triangles.size()) + " facets, more than the " +
               std::to_string(kLargestBinaryCount) + " a binary STL can count";
    }
    static const char* const kAxes[] = {"x", "y", "z"};
    for (std::size_t k = 0; k < triangles.size(); ++k) {
        const Triangle& t = triangles[k];
        const double* values[4][3] = {{&t.normal.x, &t.normal.y, &t.normal.z},
                                      {&t.vertex[0].x, &t.vertex[0].y, &t.vertex[0].z},
                                      {&t.vertex[1].x, &t.vertex[1].y, &t.vertex[1].z},
                                      {&t.vertex[2].x, &t.vertex[2].y, &t.vertex[2].z}};
        for (int part = 0; part < 4; ++part) {
            for (int axis = 0; axis < 3; ++axis) {
                const double value = *values[part][axis];
                if (ZEMRCAD::FitsFloat(value)) {
                    continue;
                }
                const std::string where =
                    part == 0 ? std::string("normal ") : "vertex " + std::to_string(part) + " ";
                return "facet " + std::to_string(k + 1) + " has " + where + kAxes[axis] + " = " +
                       Shown(value) +
                       ": a binary STL holds only finite numbers within the range of a 32-bit "
                       "float (about 3.4e38)";
            }
        }
    }
    return {};
}

void FillBinaryHeader(unsigned char* out) {
    std::memset(out, ' ', kBinaryHeaderSize);
    std::memcpy(out, kHeaderText, sizeof kHeaderText - 1);
}

bool WriteBinaryStl(std::FILE* file, const std::vector<Triangle>& triangles,
                    StlProgressListener* progress) {
    if (triangles.size() > kLargestBinaryCount) {
        return false;
    }
    unsigned char preamble[kBinaryPreambleSize];
    FillBinaryHeader(preamble);
    PutLittleEndian32(preamble + kBinaryHeaderSize, static_cast<std::uint32_t>(triangles.size()));
    if (std::fwrite(preamble, 1, sizeof preamble, file) != sizeof preamble) {
        return false;
    }
    const std::size_t chunkFacets = std::min(kFacetsPerWrite, triangles.size());
    auto chunk = std::make_unique<unsigned char[]>(chunkFacets * kBinaryFacetSize + 1);
    std::size_t done = 0;
    while (done < triangles.size()) {
        const std::size_t count = std::min(chunkFacets, triangles.size() - done);
        unsigned char* out = chunk.get();
        for (std::size_t i = 0; i < count; ++i) {
            const Triangle& triangle = triangles[done + i];
            PutFloat(out, triangle.normal.x);
            PutFloat(out + 4, triangle.normal.y);
            PutFloat(out + 8, triangle.normal.z);
            for (int v = 0; v < 3; ++v) {
                unsigned char* corner = out + 12 + 12 * v;
                PutFloat(corner, triangle.vertex[v].x);
                PutFloat(corner + 4, triangle.vertex[v].y);
                PutFloat(corner + 8, triangle.vertex[v].z);
            }
            out[48] = 0;
            out[49] = 0;
            out += kBinaryFacetSize;
        }
        const std::size_t bytes = count * kBinaryFacetSize;
        if (std::fwrite(chunk.get(), 1, bytes, file) != bytes) {
            return false;
        }
        done += count;
        if (progress != nullptr) {
            progress->Reached(done);
        }
    }
    return true;
}

} // namespace zemr::stl
