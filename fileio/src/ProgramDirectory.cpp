#include "ProgramDirectory.h"

#include <platform/CodePage.h>
#include <platform/Module.h>

#include <algorithm>

namespace zemr::fileio {

std::string ProgramDirectory() {
    const CString program = platform::ProgramFilePath();
    const int needed = platform::WideToAnsi(program.GetString(), program.GetLength(), nullptr, 0);
    std::string path(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    if (needed > 0) {
        platform::WideToAnsi(program.GetString(), program.GetLength(), path.data(), needed);
    }
    const std::size_t separator = path.find_last_of(platform::kNativeSeparator);
    if (separator == std::string::npos) {
        return {};
    }
    path.resize(separator + 1);
    return path;
}

std::string WithNativeSeparators(std::string path) {
    const char foreign = platform::kNativeSeparator == '/' ? '\\' : '/';
    std::replace(path.begin(), path.end(), foreign, platform::kNativeSeparator);
    return path;
}

} // namespace zemr::fileio
