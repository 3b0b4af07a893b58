#pragma once

#include <string>

namespace zemr::fileio {

//! The platform's program directory (ending in the native separator) as ANSI text.
std::string ProgramDirectory();

//! path with each separator of the other platform turned into the native one.
std::string WithNativeSeparators(std::string path);

} // namespace zemr::fileio
