#pragma once

#include <cli/CommandLine.h>
#include <cli/JsonOutput.h>
#include <cli/PlateSession.h>

#include <cstdio>
#include <string>

namespace zemrcli {

// A warning on standard error for each problem of the session's settings.
void WarnSettingProblems(const CommandContext& context, const ZEMRPrintSettings& settings);
// A warning on standard error for a model that is not watertight, one for a model that is
// inside out, and one for a model the repair could not mend.
void WarnUnsound(const CommandContext& context, const PlateModel& model);
// A note on standard error of the normals the load computed again, if any.
void NoteRecomputedNormals(const CommandContext& context, const PlateModel& model);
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
