#pragma once

#include "ZipArchive.h"

#include <formats/ModelRead.h>

#include <string>

class ZEMRStlProgress;

namespace formats {

// Reads the opened 3MF archive into result (see Read3mf); progress may be null.
void ReadThreeMfArchive(const ZipArchive& archive, const std::string& name, const BedSize& bed,
                        ZEMRStlProgress* progress, ModelFileRead& result);

} // namespace formats
