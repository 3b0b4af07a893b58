#pragma once

#include <cstddef>
#include <cstdint>

namespace formats {

// A 3MF part may inflate to at most this many bytes (4 GiB), as stated and as read.
inline constexpr std::uint64_t kMaxPartBytes = std::uint64_t{4} << 30;
// Nor to more than this many times its packed size; real 3MF parts pack far less well.
inline constexpr std::uint64_t kMaxInflationRatio = 200;
// Parts whose packed size is below this are not held to the ratio.
inline constexpr std::uint64_t kRatioFreeBytes = 1 << 20;
// The relationships part, which holds a few lines, may inflate to at most this.
inline constexpr std::uint64_t kMaxRelationshipsBytes = 1 << 20;
// No XML element is nested deeper than this.
inline constexpr int kMaxElementDepth = 32;
// No single XML token (a tag, a comment) is longer than this.
inline constexpr std::uint64_t kMaxTokenBytes = 4 << 20;
// Components within components go at most this deep.
inline constexpr int kMaxComponentDepth = 32;
// A file gives at most this many facets, every component and build item counted.
inline constexpr std::uint64_t kMaxFacets = 50'000'000;
// A coordinate in the file, in its own unit, is at most this in magnitude.
inline constexpr double kMaxFileCoordinate = 1e9;
// A vertex on the platform, in millimetres, is at most this far from it on any axis.
inline constexpr double kMaxCoordinate = 1e6;
// A transform's linear part with a determinant of smaller magnitude is singular.
inline constexpr double kMinTransformDeterminant = 1e-12;
// OBJ lines longer than this are refused.
inline constexpr std::size_t kMaxObjLineBytes = 1 << 20;

} // namespace formats
