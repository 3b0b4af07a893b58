#pragma once

#include <formats/ModelRead.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class ZEMRStlProgress;

namespace formats {

// Reads an OBJ whose bytes read fills from the start (returning how many it gave, 0 at the end,
// or -1 on a read error) into result as one model named name; size is the whole byte count,
// for progress, which may be null.
void ReadObjStream(const std::function<std::ptrdiff_t(char*, std::size_t)>& read,
                   std::uint64_t size, const std::string& name, ZEMRStlProgress* progress,
                   ModelFileRead& result);

} // namespace formats
