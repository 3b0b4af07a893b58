#pragma once

// The running test program's directory, ending in the native separator, as ANSI text:
// worked out here from the program's path, apart from the library code that tests use it for.

#include "NarrowText.h"

#include <platform/Module.h>

#include <string>

inline std::string ExpectedProgramDirectory() {
    const std::string programPath = Narrow(platform::ProgramFilePath());
    return programPath.substr(0, programPath.find_last_of(platform::kNativeSeparator) + 1);
}
