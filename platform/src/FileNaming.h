#pragma once

// Internal to the platform library: how its file functions name the files they open.

#include <string>
#include <string_view>

namespace platform::detail {

#ifdef _WIN32

// A path in the ANSI code page as the system's wide functions take it.
std::wstring WidePath(std::string_view path);

#else

// The path that opens a file again through its open descriptor.
std::string DescriptorPath(int descriptor);

// True when open with O_TMPFILE failed with error only because no unnamed file can be made
// there, so that a named one is made instead: EOPNOTSUPP, the file system makes no such
// files; EISDIR, EINVAL, the kernel does not know the flag.
bool MakesNoUnnamedFiles(int error);

#endif

} // namespace platform::detail
