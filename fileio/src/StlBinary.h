#pragma once

#include "StlByteSource.h"
#include "StlResult.h"

#include <geometry/ZEMRGePrint.h>

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace zemr::stl {

inline constexpr std::size_t kBinaryHeaderSize = 80;
inline constexpr std::size_t kBinaryPreambleSize = 84; // header and facet count
inline constexpr std::size_t kBinaryFacetSize = 50;
//! The largest facet count a binary file holds: its count word read as a signed number.
inline constexpr std::uint32_t kLargestBinaryCount = std::numeric_limits<std::int32_t>::max();

//! The size of a binary file holding count facets.
inline std::uint64_t BinaryFileSize(std::uint64_t count) {
    return kBinaryPreambleSize + kBinaryFacetSize * count;
}

//! The facet count word at offset 80 as stored; bytes beyond the end of bytes count as 0.
std::uint32_t BinaryCountWord(std::string_view bytes);

//! True when a file of fileSize bytes whose first bytes are prefix (at least up to the
//! count) is exactly 84 + 50 x N bytes for its count N, 0 < N < 2^31.
bool HasExactBinarySize(std::string_view prefix, std::uint64_t fileSize);

//! Reads a binary STL from the start of source into triangles (replacing their content),
//! chunkSize bytes a read. Refuses a file shorter than 84 bytes, a count of 0 or of 2^31
//! or more, and a count needing more bytes than the file holds, before reading any facet;
//! bytes after the last facet are counted and ignored. Room for the facets is reserved
//! once, from the count. progress, when given, is told before each chunk after the first
//! the source position the read is done with.
StlResult ReadBinaryStl(StlByteSource& source, std::vector<Triangle>& triangles,
                        std::size_t chunkSize = kDefaultChunkSize,
                        StlProgressListener* progress = nullptr);

//! As above, on bytes held in memory.
StlResult ReadBinaryStl(std::string_view bytes, std::vector<Triangle>& triangles,
                        std::size_t chunkSize = kDefaultChunkSize);

} // namespace zemr::stl
