#pragma once

// The running test program's directory, ending in the native separator, as ANSI text:
// worked out here from the program's path, apart from the library code that tests use it for.

#include <platform/CString.h>
#include <platform/CodePage.h>
#include <platform/Module.h>

#include <cstddef>
#include <string>

inline std::string ExpectedProgramDirectory() {
    const CString program = platform::ProgramFilePath();
    std::string programPath(static_cast<std::size_t>(program.GetLength()) * 4, '\0');
    programPath.resize(static_cast<std::size_t>(
        platform::WideToAnsi(program.GetString(), program.GetLength(), programPath.data(),
                             static_cast<int>(programPath.size()))));
    return programPath.substr(0, programPath.find_last_of(platform::kNativeSeparator) + 1);
}
