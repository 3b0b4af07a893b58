#pragma once

#include <platform/File.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

// What a file holds, told from its content alone.
enum class FileKind {
    Empty,     // no bytes at all
    StlAscii,  // "solid" followed by facets
    StlBinary, // an 80-byte header and a facet count that the size agrees with
    ThreeMf,   // a ZIP archive holding a 3MF start part
    Obj,       // OBJ lines: v, f and their kin
    Png,
    Jpeg,
    Pdf,
    Zip,   // a ZIP archive that is not told to be a 3MF
    Gcode, // G-code lines and comments
    Svg,
    Unknown
};

// The sniffer looks at no more than this many bytes of a file's start.
inline constexpr std::size_t kSniffHeadBytes = 64 * 1024;
// Nor at more than this many bytes of its end, where a ZIP keeps its directory.
inline constexpr std::size_t kSniffTailBytes = 64 * 1024;

// Tells the kind from the file's first bytes (up to kSniffHeadBytes), its size, and its last
// bytes (up to kSniffTailBytes; empty when not read). Without the tail, a ZIP is a 3MF only
// when its first entries say so; otherwise it is a Zip.
FileKind SniffFileKind(std::string_view head, std::uint64_t size, std::string_view tail = {});

// Reads the start and end of the regular file at path and tells its kind. A file that cannot
// be read is Unknown, with result saying why (a directory, a device or a FIFO is not opened).
FileKind SniffFile(const std::string& path, platform::FileResult& result);

// The kind as a message names it: "a PNG image", "a 3MF file", "an empty file".
const char* FileKindName(FileKind kind);

// True for the kinds a model is read from: both STL forms, 3MF and OBJ.
bool IsModelKind(FileKind kind);

} // namespace formats
