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

//! Opens path into file for a load, refusing what LoadStlFile refuses; when Ok(), fileSize
//! is the file's size. Throws nothing.
StlResult OpenStlFile(const std::string& path, StlFileSource& file);

//! The format check of LoadStlFile alone, on the first bytes of an opened source. When
//! Ok(), format is Ascii or Binary. Throws nothing.
StlResult CheckStlFormat(StlByteSource& source, LineEnds lineEnds = LineEnds::Native);

//! LoadStlFile on an opened source with the format already decided (Ascii or Binary); an
//! ASCII read keeps the binary fallback for a binary file whose header holds "facet".
//! progress, when given, is told what the reader tells (in the fallback both readers, each
//! from the source's start).
StlResult LoadStlSourceAs(StlByteSource& source, StlFormat format, std::vector<Triangle>& triangles,
                          std::size_t chunkSize = kDefaultChunkSize,
                          StlProgressListener* progress = nullptr);

} // namespace zemr::stl
