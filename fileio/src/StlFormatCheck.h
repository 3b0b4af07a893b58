#pragma once

#include <string_view>

namespace zemr::stl {

//! The format check: true (ASCII) when "facet", in any case, stands in the text of one of
//! the first ten lines. Each line is taken as a 256-byte line buffer would take it: at
//! most 255 characters, counted up to its first NUL; after a longer line, and after the
//! end of the file, every further line is empty.
bool LooksLikeAscii(std::string_view bytes);

} // namespace zemr::stl
