#pragma once

#include <string>

namespace zemr::fileio {

//! path with each separator of the other platform turned into the native one.
std::string WithNativeSeparators(std::string path);

} // namespace zemr::fileio
