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

// Full path of the running executable (not of a library); empty when it cannot be read.
ZEMRPLATFORM_EXPORT CString ProgramFilePath();

// The program directory of the running executable: ProgramDirectoryFor(ProgramFilePath()).
ZEMRPLATFORM_EXPORT CString ProgramDirectory();

// The program directory of an executable at programFile, ending in kPathSeparator: the
// folder below which ini/, log/, PrintModel/, language/ and the slicer folder lie.
// On Windows it is the executable's folder. On Linux it is the first that applies of:
// - the environment variable ZEMR_HOME, when set and not empty (made absolute against
//   the current directory);
// - for an executable in PREFIX/bin with a folder PREFIX/share/zemr, the user's folder
//   ${XDG_DATA_HOME:-$HOME/.local/share}/zemr, made (mode 0700) when missing, its
//   ini/PrintParameter.ini copied from PREFIX/share/zemr/PrintParameter.ini when
//   missing; a relative XDG_DATA_HOME or HOME is ignored, and without HOME the user's
//   home folder comes from the user database (with no home folder at all, the next
//   rule applies);
// - the executable's folder.
// When programFile holds no separator: the current directory, or "." when that is
// unknown, with a separator added.
ZEMRPLATFORM_EXPORT CString ProgramDirectoryFor(const CString& programFile);

// The fixed files below the program directory.
enum class FixedFile {
    PrintParameters, // ini/PrintParameter.ini
    PrintModel       // PrintModel/PrintModel.stl
};

// The file's path relative to the program directory, with kPathSeparator.
ZEMRPLATFORM_EXPORT CString FixedFileName(FixedFile file);

// The file's full path: ProgramDirectory() followed by FixedFileName(file).
ZEMRPLATFORM_EXPORT CString FixedFilePath(FixedFile file);

// The process's current directory, without a trailing separator.
ZEMRPLATFORM_EXPORT CString CurrentDirectory();

} // namespace platform
