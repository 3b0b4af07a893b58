#pragma once

#include <platform/ZEMRPlatformExport.h>

#include <string>
#include <vector>

namespace platform {

// Where a started program's standard output and error go: empty paths
// inherit this process's streams, otherwise the stream is written to the file.
struct ProcessOutput {
    std::string outputPath;
    std::string errorPath;
};

// Starts the program args[0] with the argument vector args (program first,
// narrow text in the ANSI code page), waits for it and returns its exit
// status. Returns -1 and a one-line reason in why when it cannot be started.
// No shell is involved: every argument reaches the program as it stands.
ZEMRPLATFORM_EXPORT int RunProgram(const std::vector<std::string>& args,
                                   const ProcessOutput& output, std::string& why);

} // namespace platform
