#pragma once

#include <formats/ModelRead.h>

#include <string>
#include <string_view>

class ZEMRStlProgress;

namespace formats {

// The reason a build without the 3MF and OBJ libraries gives for every read and write.
inline constexpr const char* kStlOnlyReason = "this build reads and writes STL only";

// True when this build reads 3MF and OBJ and writes 3MF.
bool ModelFormatsAvailable();

// Reads the 3MF file at path: one model per build item, moved from the bed's corner to the
// platform's centre (see BedSize). name stands for the file in the names of models without one
// of their own. progress, when given, hears the model parts' inflated bytes as ZEMRStlProgress
// describes for a load. Throws nothing.
ModelFileRead Read3mf(const std::string& path, const std::string& name, const BedSize& bed,
                      ZEMRStlProgress* progress = nullptr);

// Reads the OBJ file at path as one model named name, its coordinates as they stand.
ModelFileRead ReadObj(const std::string& path, const std::string& name,
                      ZEMRStlProgress* progress = nullptr);

// Reads a model file of the given format that is already in memory, as the two above do.
ModelFileRead ReadModelBytes(std::string_view bytes, ModelFormat format, const std::string& name,
                             const BedSize& bed);

} // namespace formats
