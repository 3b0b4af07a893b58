#pragma once

#include <common/ZEMRSkfParameterCmdLines.h>
#include <entitydb/ZEMDBEntityDatabase.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemrcli {

// The slicer settings of slice that the user gave; a setting not given keeps
// the slicer's own default.
struct SliceSettings {
    std::optional<std::string> profile;
    std::optional<bool> raft;
    std::optional<SupportType> support;
    std::optional<std::string> infill;      // as typed, checked to be a number
    std::optional<std::string> layerHeight; // mm, as typed
    std::optional<std::string> shells;      // as typed
    std::optional<std::string> feedRate;    // mm/s, as typed
    std::optional<bool> perimeterFirst;     // false: loops first
};

// What a slicer is asked to do with the merged model.
struct SliceJob {
    std::string command; // "zemr slice", for messages
    SliceSettings settings;
    std::string program;         // --slicer-path or --python; empty: the backend's own
    std::string gcode;           // --gcode; empty: the backend's own choice
    ZEMRPlatformSize platform{}; // from the print-parameter file
    double modelMinX = 0;        // the merged model's lowest X and Y,
    double modelMinY = 0;        // in platform coordinates
    std::string model;           // the merged model file
};

// One slicer program that slice can hand the merged model to.
class SlicerBackend {
public:
    virtual ~SlicerBackend() = default;

    // The option of slice that names this slicer's program ("--python").
    virtual const char* ProgramOption() const = 0;

    // The options of the job this slicer cannot take are usage errors, thrown
    // before anything is read or written.
    virtual void CheckOptions(const SliceJob& job) const = 0;
    // The program --run starts, found and checked to be there; a missing one
    // is a Failure naming what to install. Called before anything is written.
    virtual std::string FindProgram(const SliceJob& job) const = 0;
    // The argument vector for the job, program first (empty program: the
    // name the slicer is known by).
    virtual std::vector<std::string> Arguments(const SliceJob& job,
                                               const std::string& program) const = 0;
    // The command line slice prints for the job on Windows; elsewhere slice quotes
    // Arguments for a POSIX shell itself.
    virtual std::string CommandLine(const SliceJob& job) const = 0;
    // Where the G-code will be, when the slicer is told; empty otherwise.
    virtual std::string GcodePath(const SliceJob& job) const = 0;
};

// The backend --slicer names ("skeinforge", "prusa-slicer"), or null.
std::unique_ptr<SlicerBackend> MakeSlicerBackend(const std::string& name);

// The library's slicer command line.
std::unique_ptr<SlicerBackend> MakeSkeinforgeBackend();
// The command line of the prusa-slicer program.
std::unique_ptr<SlicerBackend> MakePrusaSlicerBackend();

// Starts the argument vector (no shell) with this process's streams, waits,
// and throws a Failure for a program that cannot start, fails or crashes.
void RunSlicerProgram(const std::string& command, const std::vector<std::string>& args);

} // namespace zemrcli
