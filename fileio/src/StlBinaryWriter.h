#pragma once

#include <geometry/ZEMRGePrint.h>

#include <cstdio>
#include <vector>

namespace zemr::stl {

//! Fills the 80 header bytes every written file starts with; they never hold "facet".
void FillBinaryHeader(unsigned char* out);

//! Writes triangles as a binary STL to an open file: header, count, facets with each
//! double rounded to the nearest float and a zero attribute word. False when a write
//! fails or there are more triangles than the count can hold.
bool WriteBinaryStl(std::FILE* file, const std::vector<Triangle>& triangles);

} // namespace zemr::stl
