#pragma once

#include <formats/ModelRead.h>

#include <geometry/ZEMRGePrint.h>

#include <string>
#include <vector>

class ZEMRStlProgress;

namespace formats {

// One model of a plate to write: its name and its facets in platform coordinates (mm).
struct ModelToWrite {
    std::string name;
    const std::vector<Triangle>* facets = nullptr;
};

// Writes the models as one 3MF through the platform's safe replace: an object with its mesh and
// a build item for each, in millimetres, the item moved from the platform's centre to the bed's
// corner (see BedSize). Vertices are rounded to 32-bit floats, as an STL file holds them, and
// written with enough digits to read back as the same floats; vertices equal as floats are
// one vertex. Returns true when written; otherwise false with why, and the target untouched.
// A model without facets, or with a coordinate that is not finite or lies beyond the range
// of a 32-bit float, is not written. progress, when given, hears the facets written as
// ZEMRStlProgress describes for a save.
bool Write3mf(const std::string& path, const std::vector<ModelToWrite>& models, const BedSize& bed,
              std::string& why, ZEMRStlProgress* progress = nullptr);

// The same 3MF as bytes, for a caller that writes it itself; false with why as above.
bool Build3mf(const std::vector<ModelToWrite>& models, const BedSize& bed, std::string& bytes,
              std::string& why);

} // namespace formats
