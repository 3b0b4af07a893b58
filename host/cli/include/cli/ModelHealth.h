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

// One line on standard error when the model is not watertight, naming it and what is wrong:
// "zemr plate: warning: model 2 (box.stl) is not watertight: 3 open edges".
void WarnWhenNotWatertight(const std::string& command, int id, const std::string& name,
                           const health::MeshHealth& health);

} // namespace zemrcli
