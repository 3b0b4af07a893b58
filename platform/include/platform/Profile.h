#pragma once

#include <platform/File.h>
#include <platform/ZEMRPlatformExport.h>

#include <string>
#include <vector>

namespace platform {

// Reads a value of a private-profile (INI) file into buffer, cut to size - 1 characters
// and terminated; the default when the file, section or key is missing. Returns the
// characters copied, without the terminator. A read never creates the file. A file that
// starts with a UTF-16 byte-order mark (FF FE, or on Linux also FE FF) is read as UTF-16,
// its names and values given in the ANSI code page, as Windows does.
ZEMRPLATFORM_EXPORT unsigned GetPrivateProfileStringA(const char* section, const char* key,
                                                      const char* defaultValue, char* buffer,
                                                      unsigned size, const char* path);

// The values of several keys of one section, each as GetPrivateProfileStringA gives it
// with the default "" and a buffer of size bytes. On Linux the file is read once for all
// of them.
ZEMRPLATFORM_EXPORT std::vector<std::string>
GetPrivateProfileStrings(const char* section, const std::vector<std::string>& keys, unsigned size,
                         const char* path);

// Sets a key's value, creating file, section and key as needed and changing only that
// line. A null value removes the key, a null key removes the section. True on success. A
// UTF-16 file stays UTF-16, with its byte-order mark; a new file is ANSI.
ZEMRPLATFORM_EXPORT bool WritePrivateProfileStringA(const char* section, const char* key,
                                                    const char* value, const char* path);

// WritePrivateProfileStringA with the system's reason for a failure. On Linux each write
// reads the file, changes it and puts it back with SafeReplace, all under an exclusive
// advisory lock on "<file>.lock" (created beside the file the write goes to, and left in
// place: when path is a symbolic link, beside its target, as SafeReplace follows it, also
// while a dangling link's target is yet to be made), so concurrent
// writers in any process lose nothing and readers only ever see a whole file. A file
// that exists but cannot be read whole (unreadable, not a regular file, over 64 MiB)
// is refused with its reason and left byte for byte, as is every file a write fails on.
ZEMRPLATFORM_EXPORT FileResult WriteProfileEntry(const char* section, const char* key,
                                                 const char* value, const char* path);

} // namespace platform
