#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <ctime>

namespace platform {

// Converts a calendar time to local time, safely from any thread. False on failure.
ZEMRPLATFORM_EXPORT bool LocalTime(std::time_t time, std::tm& local);

} // namespace platform
