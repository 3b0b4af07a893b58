#pragma once

#include <platform/CString.h>
#include <platform/Module.h>

namespace ZEMRCAD::detail {

// The directory of the program's path, up to and with its last separator.
// When the path holds no separator (or is empty): the current directory with
// one separator at its end, or "." and the separator when that is unknown too.
inline CString ProgramDirectoryOf(const CString& program, const CString& current) {
    const char16_t* units = program.GetString();
    int end = program.GetLength();
    while (end > 0 && units[end - 1] != platform::kPathSeparator) {
        --end;
    }
    if (end > 0) {
        return CString(units, end);
    }
    CString directory = current.IsEmpty() ? CString(u".") : current;
    // A root directory ("/", "C:\") already ends in its separator.
    if (directory.GetString()[directory.GetLength() - 1] != platform::kPathSeparator) {
        directory += platform::kPathSeparator;
    }
    return directory;
}

} // namespace ZEMRCAD::detail
