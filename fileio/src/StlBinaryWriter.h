#pragma once

#include "StlProgressListener.h"

#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace zemr::stl {

//! Facets the writer encodes and writes at a time: about 800 KiB.
inline constexpr std::size_t kFacetsPerWrite = 16384;

//! Fills the 80 header bytes every written file starts with; they never hold "facet".
void FillBinaryHeader(unsigned char* out);

//! Why triangles cannot be written as a binary STL: more of them than the count can hold,
//! or a coordinate or normal component that is not finite or beyond the range of a float
//! (the first one is named). Empty when they can.
std::string WhyNotWritable(const std::vector<Triangle>& triangles);

//! Writes triangles as a binary STL to an open file: header, count, facets with each
//! double rounded to the nearest float and a zero attribute word. The caller asks
//! WhyNotWritable first; false when a write fails or the count does not fit. progress, when
//! given, is told after each chunk of kFacetsPerWrite facets how many are written.
bool WriteBinaryStl(std::FILE* file, const std::vector<Triangle>& triangles,
                    StlProgressListener* progress = nullptr);

} // namespace zemr::stl
