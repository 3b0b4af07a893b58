#pragma once

#include <cli/CommandLine.h>

#include <health/MeshHealth.h>
#include <health/MeshRepair.h>

#include <optional>
#include <string>
#include <vector>

namespace CLI {
class Option;
}

namespace zemrcli {

// One edit of the plate command, applied in the order given.
struct PlateEdit {
    enum Kind { Select, Move, Rotate, Scale, Reset, Drop, Center, Arrange };
    Kind kind = Select;
    int axis = 0;         // Move, Rotate, Scale: 0 x, 1 y, 2 z, 3 all
    double value = 0;     // Move, Rotate, Scale
    int style = 0;        // Reset: 0 move, 1 rotate, 2 scale
    std::vector<int> ids; // Select: empty means all
    std::string text;     // the option as given, for messages ("--scale all=2")
};

// How a session checks each model it loads, and whether it repairs it first.
struct LoadOptions {
    health::HealthOptions health;                // the weld distance of the check
    std::optional<health::RepairOptions> repair; // unset: models are loaded as they are
};

// The load options of --weld D and --remove-small-shells N as given (each option null or
// not given: its default), with the repair when repair is true; a usage error for a weld that
// is no distance or a count that is no whole number of facets.
LoadOptions ParseLoadOptions(const CommandContext& context, const CLI::Option* weld,
                             const std::string& weldText, const CLI::Option* smallShells,
                             const std::string& smallShellsText, bool repair);

// The file of plate number plate of the output path: "-1", "-2", ... before the name's
// ending ("out/plate.stl" gives "out/plate-2.stl").
std::string PlateFileName(const std::string& path, int plate);

// The most copies of each model --copies takes.
inline constexpr int kMostCopies = 1000;

// What plate and slice share: the files, the edits and the outputs.
struct PlateOptions {
    std::vector<std::string> files;
    std::vector<PlateEdit> edits;
    std::string output;  // -o as given
    std::string preview; // --preview
    bool inPlace = false;
    bool json = false;
    // --keep-z: a model a turn, scale or reset took off Z = 0 stays where the edit left it.
    bool keepZ = false;
    // Where the merged model goes: -o, the single model's own file with
    // --in-place, otherwise the print-model file; "-" for standard output.
    std::string modelPath;
    bool toPrintModelFile = false;
    // --force: --in-place writes even what drops the file's content beyond the mesh (header
    // text, colours); slice slices even models off the platform.
    bool force = false;
    // --repair, --weld and --remove-small-shells: how each model is checked and mended.
    LoadOptions load;
    // --copies: how many times each model of the files is placed.
    std::size_t copies = 1;
    // --plates: after the edits the models go onto plates 1, 2, ..., each plate to files of
    // its own (PlateFileName).
    bool plates = false;
    // slice without --force: models off the platform stop the command before the save.
    bool refuseOffPlatform = false;
};

// A usage error when an output of the options names another output or a model file being
// read; --in-place alone writes its model back over itself.
void CheckOutputsDistinct(const CommandContext& context, const PlateOptions& options);

// The options of plate as the parser gathers them; Finish turns them, in
// the order given, into the edits.
class PlateArguments {
public:
    // Declares the edits, -o, --preview and --json on the parser.
    void Define(CLI::App& app);
    // The options of the parsed command line, with the files given; checks
    // what only the whole command line tells (files given, ids that exist).
    PlateOptions Finish(const CLI::App& app, const CommandContext& context,
                        const std::vector<std::string>& files) const;

private:
    struct EditOption {
        CLI::Option* option = nullptr;
        PlateEdit::Kind kind = PlateEdit::Select;
        const std::vector<std::string>* values = nullptr; // nullptr for a flag
    };

    std::vector<EditOption> m_edits;
    std::vector<std::string> m_select, m_move, m_rotate, m_scale, m_reset;
    std::string m_output, m_preview;
    CLI::Option* m_outputOption = nullptr;
    CLI::Option* m_previewOption = nullptr;
    CLI::Option* m_weldOption = nullptr;
    CLI::Option* m_smallShellsOption = nullptr;
    std::string m_weld, m_smallShells, m_copies;
    CLI::Option* m_copiesOption = nullptr;
    bool m_repair = false;
    bool m_plates = false;
    bool m_inPlace = false;
    bool m_json = false;
    bool m_keepZ = false;
    bool m_force = false;
};

} // namespace zemrcli
