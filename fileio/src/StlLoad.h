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
//! A file that reader refuses for what it holds (not for a failed read or want of memory),
//! or an ASCII reading finds no facet in, is read by the other reader, which takes it when
//! it reads at least one facet (a binary file whose header holds "facet", an ASCII file
//! whose first line is too long for the check). When both refuse it, the result is the
//! first refusal with the other attached (otherReading), or the first reading's empty mesh
//! when that was ASCII. A file that gives more or fewer of its first bytes than its size
//! says (a special file) is refused before either reading. Throws nothing: running out of
//! memory is a failure like any other.
StlResult LoadStlFile(const std::string& path, std::vector<Triangle>& triangles,
                      std::size_t chunkSize = kDefaultChunkSize,
                      LineEnds lineEnds = LineEnds::Native);

//! Opens path into file for a load, refusing what LoadStlFile refuses; when Ok(), fileSize
//! is the file's size. Throws nothing.
StlResult OpenStlFile(const std::string& path, StlFileSource& file);

//! The format check of LoadStlFile alone, on the first bytes of an opened source. When
//! Ok(), format is Ascii or Binary. Throws nothing.
StlResult CheckStlFormat(StlByteSource& source, LineEnds lineEnds = LineEnds::Native);

//! LoadStlFile on an opened source with the format already decided (Ascii or Binary), and
//! the other reading after it as there. progress, when given, is told what the readers tell
//! (after a refusal both readers, each from the source's start).
StlResult LoadStlSourceAs(StlByteSource& source, StlFormat format, std::vector<Triangle>& triangles,
                          std::size_t chunkSize = kDefaultChunkSize,
                          StlProgressListener* progress = nullptr);

} // namespace zemr::stl
