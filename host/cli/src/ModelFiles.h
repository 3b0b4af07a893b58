#pragma once

#include <geometry/ZEMRGePrint.h>

#include <string>

namespace zemrcli {

// Loads the STL file through the library; a Failure naming the file and the
// reason when it does not load.
void LoadModelFile(const std::string& command, const std::string& path, ZEMRGePrint& mesh);

// "ascii" or "binary": the form the loader read the file in, by the loader's
// own rules (the word "facet" in the first ten lines means ASCII, unless the
// file is exactly a binary file of its header's facet count and loaded that many).
std::string StlFormatOf(const std::string& path, std::size_t facetCount);

// Width, depth and the angle (degrees, 0 to 180) of the first edge of the
// model's smallest footprint.
struct FootprintBox {
    double width = 0;
    double depth = 0;
    double angle = 0;
};
FootprintBox SmallestFootprint(const ZEMRGePrint& mesh);

} // namespace zemrcli
