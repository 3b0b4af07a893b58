#pragma once

#include <string>

namespace zemr::fileio {

//! The directory of the running executable ending in the native separator, as ANSI text;
//! empty when the executable's path holds no separator or cannot be read.
std::string ProgramDirectory();

//! path with each separator of the other platform turned into the native one.
std::string WithNativeSeparators(std::string path);

} // namespace zemr::fileio
