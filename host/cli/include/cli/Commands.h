#pragma once

#include <cli/CommandLine.h>

#include <memory>
#include <string>

namespace zemrcli {

// The commands of zemr, by the name that follows "zemr".
std::unique_ptr<Command> MakeInfoCommand();
std::unique_ptr<Command> MakePlateCommand();
std::unique_ptr<Command> MakeSliceCommand();
std::unique_ptr<Command> MakeCheckCommand();
std::unique_ptr<Command> MakeGcodeCommand();
std::unique_ptr<Command> MakeParamCommand();
std::unique_ptr<Command> MakeRepairCommand();

// The help text of the command (its name without "zemr"), or null for an unknown command.
const char* CommandHelp(const std::string& command);

} // namespace zemrcli
