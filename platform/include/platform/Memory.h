#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <cstddef>

namespace platform {

// Hints that a large block just allocated is about to be filled from start to end, so the
// system may back it with large pages and take fewer page faults. Changes no content;
// does nothing where there is no such hint.
ZEMRPLATFORM_EXPORT void AdviseLargeFill(void* data, std::size_t size);

} // namespace platform
