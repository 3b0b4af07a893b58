#pragma once

#include "CommandLine.h"

#include <geometry/ZEMRGePoint3d.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

// One edit of the plate command, applied in the order given.
struct PlateEdit {
    enum Kind { Select, Move, Rotate, Scale, Reset, Drop, Center, Arrange };
    Kind kind = Select;
    int axis = 0;         // Move, Rotate, Scale: 0 x, 1 y, 2 z, 3 all
    double value = 0;     // Move, Rotate, Scale
    int style = 0;        // Reset: 0 move, 1 rotate, 2 scale
    std::vector<int> ids; // Select: empty means all
};

// What plate and slice share: the files, the edits and the outputs.
struct PlateOptions {
    std::vector<std::string> files;
    std::vector<PlateEdit> edits;
    std::string output;  // -o; empty: where the host saves
    std::string preview; // --preview
    bool json = false;
};

// Takes arg (already consumed from args) if it is an option of plate; false otherwise.
bool ParsePlateOption(ArgumentCursor& args, const std::string& arg, PlateOptions& options);
// Checks what only the whole command line tells (files given, ids that exist).
void CheckPlateOptions(const ArgumentCursor& args, const PlateOptions& options);

// One model after the edits.
struct PlateRow {
    int id = 0;
    std::string name;
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    std::size_t facets = 0;
    bool inPlatform = false;
};

struct PlateResult {
    std::vector<PlateRow> rows;
    std::string written; // the merged model's path
    std::size_t facets = 0;
};

// Loads the files into the entity database, applies the edits, merges and
// saves the print model and writes the preview. Failures are thrown.
PlateResult RunPlateSession(const ArgumentCursor& args, const PlateOptions& options);

// The rows and path as text (or JSON) on the stream.
void PrintPlateResult(std::FILE* stream, const PlateResult& result, bool json);

} // namespace zemrcli
