#pragma once

#include <cli/CommandLine.h>
#include <cli/PlateArguments.h>
#include <cli/PlateSession.h>

namespace zemrcli {

// The work of plate, slice and repair: loads the files (checked, and mended first with
// --repair, as options.load says), applies the edits, saves the merged model and writes the
// preview. Warnings go to standard error as the work goes; a Failure stops it.
void RunPlate(PlateSession& session, const CommandContext& context, const PlateOptions& options);

} // namespace zemrcli
