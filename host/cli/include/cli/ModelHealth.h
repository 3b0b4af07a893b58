#pragma once

#include <cli/JsonOutput.h>

#include <health/MeshHealth.h>

#include <string>

namespace zemrcli {

// The health as the JSON object of a file: shells, volume, area, the edge and facet counts and
// watertight.
Json HealthJson(const health::MeshHealth& health);

// The health as the lines of zemr info, one line per item, labels in a column of the width
// given.
void PrintHealthLines(const health::MeshHealth& health, int labelWidth);

} // namespace zemrcli
