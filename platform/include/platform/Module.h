#pragma once

#include <platform/CString.h>
#include <platform/ZEMRPlatformExport.h>

namespace platform {

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
inline constexpr char kNativeSeparator = '/';
#endif

//! Full path of the running executable (not of a library); empty when it cannot be read.
ZEMRPLATFORM_EXPORT CString ProgramFilePath();

//! The directory of the running executable, ending in kPathSeparator; empty when the
//! executable's path cannot be read or holds no separator.
ZEMRPLATFORM_EXPORT CString ProgramDirectory();

//! The process's current directory, without a trailing separator.
ZEMRPLATFORM_EXPORT CString CurrentDirectory();

} // namespace platform
