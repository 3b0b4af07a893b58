#pragma once

// Internal to the platform library, Linux only: what a replaced file hands on to the file
// that replaces it.

#include <platform/File.h>

#include <string>
#include <sys/stat.h>

namespace platform::detail {

// Gives the new file open as descriptor the owner, group, extended attributes and mode of
// the old file at oldPath (whose status is old). An owner or group the new file cannot
// have is a failure (EPERM) whose reason says which: the file would belong to someone else.
// The user's extended attributes (user.*) and the ACLs (system.posix_acl_*) are copied, and
// an ACL the new file inherited from its folder, which the old file did not have, is
// removed; each attribute that could not be kept, and a mode that could not, is a note of
// the result.
FileResult KeepOwnerAttributesAndMode(int descriptor, const std::string& oldPath,
                                      const struct stat& old);

} // namespace platform::detail
