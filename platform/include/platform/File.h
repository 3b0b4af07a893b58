#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <string>

namespace platform {

//! Renames from over to in one step, replacing an existing file. True on success.
ZEMRPLATFORM_EXPORT bool ReplaceFile(const std::string& from, const std::string& to);

} // namespace platform
