#pragma once

#include "StlByteSource.h"
#include "StlFormatCheck.h"
#include "StlResult.h"

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zemr::stl {

//! Loads the STL file at path into triangles (replacing their content): the format check
//! on the file's first bytes, then the ASCII or the binary reader, chunkSize bytes a read.
//! A file taken for ASCII in which no facet was read is read as binary when it has exactly
//! the size its binary count gives (a binary file whose header holds "facet"). Throws
//! nothing: running out of memory is a failure like any other.
StlResult LoadStlFile(const std::string& path, std::vector<Triangle>& triangles,
                      std::size_t chunkSize = kDefaultChunkSize,
                      LineEnds lineEnds = LineEnds::Native);

//! The format check of LoadStlFile alone: opens the file (refusing what LoadStlFile
//! refuses) and looks at its first bytes. When Ok(), format is Ascii or Binary.
StlResult CheckStlFormat(const std::string& path, LineEnds lineEnds = LineEnds::Native);

//! LoadStlFile with the format already decided (Ascii or Binary); an ASCII read keeps the
//! binary fallback for a binary file whose header holds "facet".
StlResult LoadStlFileAs(const std::string& path, StlFormat format, std::vector<Triangle>& triangles,
                        std::size_t chunkSize = kDefaultChunkSize);

} // namespace zemr::stl
