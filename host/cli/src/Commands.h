#pragma once

#include "CommandLine.h"

namespace zemrcli {

// Each command takes the arguments after its name and returns the exit
// status; mistakes and failures are thrown as UsageError and Failure.
int RunInfo(ArgumentCursor& args);
int RunPlate(ArgumentCursor& args);
int RunSlice(ArgumentCursor& args);
int RunCheck(ArgumentCursor& args);
int RunGcode(ArgumentCursor& args);
int RunParam(ArgumentCursor& args);

// The help text of the command (its name without "zemr"), or empty for an unknown command.
const char* CommandHelp(const std::string& command);

} // namespace zemrcli
