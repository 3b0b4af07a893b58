#include "ProgramDirectory.h"

#include <platform/CodePage.h>
#include <platform/Module.h>

#include <algorithm>

namespace zemr::fileio {

std::string ProgramDirectory() {
    const CString directory = platform::ProgramDirectory();
    const int needed =
        platform::WideToAnsi(directory.GetString(), directory.GetLength(), nullptr, 0);
    std::string path(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    if (needed > 0) {
        platform::WideToAnsi(directory.GetString(), directory.GetLength(), path.data(), needed);
    }
    return path;
}

std::string WithNativeSeparators(std::string path) {
    const char foreign = platform::kNativeSeparator == '/' ? '\\' : '/';
    std::replace(path.begin(), path.end(), foreign, platform::kNativeSeparator);
    return path;
}

} // namespace zemr::fileio
