#pragma once

#include "StlResult.h"

#include <cstddef>
#include <memory>
#include <string>

namespace zemr::stl {

//! A whole file in memory, read with one read.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

//! Reads the file at path into bytes; failures are EmptyPath, Missing, NotAFile, Unreadable.
StlResult ReadFileBytes(const std::string& path, FileBytes& bytes);

} // namespace zemr::stl
