#pragma once

#include <cstddef>
#include <string_view>

namespace zemr::stl {

//! How the check's text stream reads a line end.
enum class LineEnds {
    AsStored, //!< every byte is a character, carriage returns too
    TextMode, //!< a carriage return right before a line feed is not a character (Windows)
#ifdef _WIN32
    Native = TextMode
#else
    Native = AsStored
#endif
};

//! The check never looks past this many bytes of a file.
inline constexpr std::size_t kFormatCheckBytes = 4096;

//! The format check: true (ASCII) when "facet", in any case, stands in the text of one of
//! the first ten lines. Each line is taken as a 256-byte line buffer would take it: at
//! most 255 characters, counted up to its first NUL; after a longer line, and after the
//! end of the file, every further line is empty. bytes may be cut after the first
//! kFormatCheckBytes of the file.
bool LooksLikeAscii(std::string_view bytes, LineEnds lineEnds = LineEnds::Native);

} // namespace zemr::stl
