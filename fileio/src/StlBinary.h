#pragma once

#include "StlResult.h"

#include <geometry/ZEMRGePrint.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace zemr::stl {

inline constexpr std::size_t kBinaryHeaderSize = 80;
inline constexpr std::size_t kBinaryPreambleSize = 84; // header and facet count
inline constexpr std::size_t kBinaryFacetSize = 50;

//! The size of a binary file holding count facets.
inline std::uint64_t BinaryFileSize(std::int64_t count) {
    return kBinaryPreambleSize + kBinaryFacetSize * static_cast<std::uint64_t>(count);
}

//! The facet count at offset 80; bytes beyond the end of the file count as 0.
std::int32_t BinaryFacetCount(std::string_view bytes);

//! True when the file is exactly 84 + 50 x N bytes for its count N > 0.
bool HasExactBinarySize(std::string_view bytes);

//! Reads a binary STL held in bytes into triangles (replacing their content). Refuses a
//! file shorter than 84 bytes, a count of 0 or below, and a count needing more bytes than
//! the file holds; bytes after the last facet are ignored.
StlResult ReadBinaryStl(std::string_view bytes, std::vector<Triangle>& triangles);

} // namespace zemr::stl
