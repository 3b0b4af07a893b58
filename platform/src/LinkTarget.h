#pragma once

// Internal to the platform library, Linux only: where a write of a path goes.

#include <platform/File.h>

#include <string>

namespace platform::detail {

// Follows symbolic links in the last component of path until a name that is not a link (or
// that names nothing yet: the target a dangling link creates), as SafeReplace follows them;
// target is that name. Fails with ELOOP after 40 links, or with readlink's error.
FileResult FollowLinks(const std::string& path, std::string& target);

} // namespace platform::detail
