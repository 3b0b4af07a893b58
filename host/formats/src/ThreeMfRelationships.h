#pragma once

#include "ZipArchive.h"

#include <string>

namespace formats {

// Finds the start part of the 3MF archive: the target of the 3D model relationship in
// _rels/.rels, as an entry name that exists in the archive. false with failure set otherwise.
bool FindStartPart(const ZipArchive& archive, std::string& entry, Failure& failure);

} // namespace formats
