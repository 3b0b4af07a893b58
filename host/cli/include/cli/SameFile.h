#pragma once

#include <string>

namespace zemrcli {

// True when the two paths name one file: the same existing file (hard links
// included), or paths that lead to one place once symbolic links, "." and
// ".." are resolved (a file not made yet, a dangling link's target); on
// Windows, such paths that differ only in case.
bool IsSameFile(const std::string& a, const std::string& b);

} // namespace zemrcli
