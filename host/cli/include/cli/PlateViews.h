#pragma once

#include <cli/CommandLine.h>
#include <cli/JsonOutput.h>
#include <cli/PlateSession.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

// A warning on standard error for each problem of the session's settings.
void WarnSettingProblems(const CommandContext& context, const ZEMRPrintSettings& settings);
// The lines for standard error after the model loaded: a note of the normals the load
// computed again, then a warning when it is not watertight, one when it is inside out, or
// one when the repair could not mend it; none for a sound model.
std::vector<std::string> LoadWarnings(const CommandContext& context, const PlateModel& model);
// What writing the models back over their file would drop of what it holds beyond the
// meshes ("the header text \"COLOR=...\", the colours of 12 facets"); empty when nothing.
std::string LostInPlace(const PlateSession& session);
// A warning on standard error for each two models whose outlines from above overlap.
void WarnOverlaps(const CommandContext& context, const PlateSession& session);
// A warning on standard error for each model off the platform, saying how it is off.
void WarnOffPlatform(const CommandContext& context, const PlateSession& session);

// The models (id, name, facets, bounds, ways off the platform), the file written, the
// preview (null for none), the facet count and the models that are not watertight, as one
// JSON document.
Json PlateJson(const PlateSession& session, const std::string& written, const std::string& preview);

// "wrote FILE (WHAT3 models, 120 facets)"; "wrote to standard output (...)" for "-".
void PrintWroteLine(std::FILE* stream, const std::string& file, const std::string& what,
                    std::size_t models, std::size_t facets);

// The off-platform warnings, then the models' rows in columns and the files written (the
// preview when there is one) as text, or the JSON document, on the stream.
void PrintPlateResult(std::FILE* stream, const CommandContext& context, const PlateSession& session,
                      const std::string& written, const std::string& preview, bool json);

} // namespace zemrcli
