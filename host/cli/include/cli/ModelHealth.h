#pragma once

#include <cli/JsonOutput.h>

#include <health/MeshHealth.h>
#include <health/MeshRepair.h>

#include <cstdio>
#include <string>

namespace zemrcli {

// The health as the JSON object of a file: shells, volume, area, the edge and facet counts,
// the weld, the shells facing the wrong way, watertight and inside_out.
Json HealthJson(const health::MeshHealth& health);

// The health as the lines of zemr info, one line per item, labels in a column of the width
// given.
void PrintHealthLines(const health::MeshHealth& health, int labelWidth);

// What a repair did as a JSON object: the summary, each figure under its snake_case key,
// changed, complete and what is left unrepaired.
Json RepairJson(const health::RepairReport& report);

// What a repair did as lines of a report to out: the summary, then one line a figure,
// labels in a column of the width given, then the result.
void PrintRepairLines(std::FILE* out, const health::RepairReport& report, int labelWidth);

// "watertight, oriented, outward", or "not repaired: " and what is left.
std::string RepairOutcome(const health::RepairReport& report);

} // namespace zemrcli
