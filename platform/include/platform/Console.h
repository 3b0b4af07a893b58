#pragma once

#include <platform/ZEMRPlatformExport.h>

namespace platform {

// Standard stream numbers for IsTerminal.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// True when the standard stream fd (0, 1 or 2) is an interactive terminal.
ZEMRPLATFORM_EXPORT bool IsTerminal(int fd);

// The width in columns of the terminal behind the standard stream fd, or 0 when the system
// does not tell it (not a terminal).
ZEMRPLATFORM_EXPORT int TerminalColumns(int fd);

} // namespace platform
