#include "NativeSeparators.h"

#include <platform/Module.h>

#include <algorithm>

namespace zemr::fileio {

std::string WithNativeSeparators(std::string path) {
    const char foreign = platform::kNativeSeparator == '/' ? '\\' : '/';
    std::replace(path.begin(), path.end(), foreign, platform::kNativeSeparator);
    return path;
}

} // namespace zemr::fileio
