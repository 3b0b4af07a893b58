#include <cli/PlateArguments.h>

#include <cli/ModelFiles.h>
#include <cli/SameFile.h>
#include <cli/Text.h>

#include <modelop/ZEMRModelEdit.h>
#include <platform/Module.h>

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

namespace zemrcli {

namespace {

PlateEdit AxisEdit(const CommandContext& context, const std::string& option, PlateEdit::Kind kind,
                   const std::string& text) {
    const AxisValue parsed = ParseAxisValue(context, option, text);
    PlateEdit edit;
    edit.kind = kind;
    edit.axis = parsed.axis;
    edit.value = parsed.value;
    return edit;
}

// "AXIS=FACTOR", the factor also as a percentage ("all=200%" doubles).
PlateEdit ScaleEdit(const CommandContext& context, const std::string& text) {
    const bool percent = !text.empty() && text.back() == '%';
    PlateEdit edit = AxisEdit(context, "--scale", PlateEdit::Scale,
                              percent ? text.substr(0, text.size() - 1) : text);
    if (percent) {
        edit.value /= 100.0;
    }
    return edit;
}

PlateEdit ParseEdit(const CommandContext& context, PlateEdit::Kind kind, const std::string& text) {
    PlateEdit edit;
    edit.kind = kind;
    switch (kind) {
    case PlateEdit::Select:
        edit.ids = ParseIds(context, text);
        break;
    case PlateEdit::Move:
        return AxisEdit(context, "--move", kind, text);
    case PlateEdit::Rotate:
        return AxisEdit(context, "--rotate", kind, text);
    case PlateEdit::Scale:
        edit = ScaleEdit(context, text);
        if (edit.value <= 0) {
            context.Fail("--scale: the factor must be above 0");
        }
        break;
    case PlateEdit::Reset:
        if (text == "move") {
            edit.style = EditTranslate;
        } else if (text == "rotate") {
            edit.style = EditRotate;
        } else if (text == "scale") {
            edit.style = EditScale;
        } else {
            context.Fail("--reset: bad kind '" + text + "' (use move, rotate or scale)");
        }
        break;
    case PlateEdit::Drop:
    case PlateEdit::Center:
    case PlateEdit::Arrange:
        break;
    }
    return edit;
}

// A file the command names, and how it is named, for messages.
struct NamedFile {
    std::string path;
    std::string role;
};

// The print-model file of the program directory (PrintModel/PrintModel.stl).
std::string PrintModelFile() {
    return Narrow(platform::FixedFilePath(platform::FixedFile::PrintModel));
}

} // namespace

std::string PlateFileName(const std::string& path, int plate) {
    const std::filesystem::path file(path);
    std::filesystem::path name = file.stem();
    name += "-" + std::to_string(plate);
    name += file.extension();
    return (file.parent_path() / name).string();
}

void CheckOutputsDistinct(const CommandContext& context, const PlateOptions& options) {
    std::vector<NamedFile> outputs;
    if (options.modelPath != kStandardStream) {
        outputs.push_back({options.modelPath, options.inPlace            ? "--in-place"
                                              : options.toPrintModelFile ? "the print-model file"
                                                                         : "-o"});
    }
    if (!options.preview.empty()) {
        outputs.push_back({options.preview, "--preview"});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (IsSameFile(outputs[i].path, outputs[j].path)) {
                context.Fail(outputs[i].role + " " + outputs[i].path + " and " + outputs[j].role +
                             " " + outputs[j].path + " name the same file");
            }
        }
        for (const std::string& input : options.files) {
            const bool ownFile = options.inPlace && i == 0;
            if (input != kStandardStream && !ownFile && IsSameFile(outputs[i].path, input)) {
                context.Fail(outputs[i].role + " " + outputs[i].path + " names the model file " +
                             input +
                             " (write the model back with --in-place, or elsewhere with -o)");
            }
        }
    }
}

LoadOptions ParseLoadOptions(const CommandContext& context, const CLI::Option* weld,
                             const std::string& weldText, const CLI::Option* smallShells,
                             const std::string& smallShellsText, bool repair) {
    LoadOptions options;
    if (weld != nullptr && weld->count() > 0) {
        const double distance = NumberOption(context, "--weld", weldText);
        if (distance < 0) {
            context.Fail("--weld: bad value '" + Printable(weldText) +
                         "' (a distance in mm, 0 or above)");
        }
        options.health.weldDistance = distance;
    }
    if (repair) {
        health::RepairOptions mend;
        mend.weldDistance = options.health.weldDistance;
        if (smallShells != nullptr && smallShells->count() > 0) {
            const double facets = NumberOption(context, "--remove-small-shells", smallShellsText);
            if (facets < 1 || facets != std::floor(facets) ||
                facets > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
                context.Fail("--remove-small-shells: bad value '" + Printable(smallShellsText) +
                             "' (a whole number of facets, 1 or above)");
            }
            mend.smallShellFacets = static_cast<std::size_t>(facets);
        }
        options.repair = mend;
    }
    return options;
}

void PlateArguments::Define(CLI::App& app) {
    const auto valueEdit = [&](const char* name, PlateEdit::Kind kind,
                               std::vector<std::string>& values) {
        CLI::Option* option = app.add_option(name, values)->allow_extra_args(false);
        m_edits.push_back({option, kind, &values});
    };
    const auto flagEdit = [&](const char* name, PlateEdit::Kind kind) {
        m_edits.push_back({app.add_flag(name), kind, nullptr});
    };
    valueEdit("--select", PlateEdit::Select, m_select);
    valueEdit("--move", PlateEdit::Move, m_move);
    valueEdit("--rotate", PlateEdit::Rotate, m_rotate);
    valueEdit("--scale", PlateEdit::Scale, m_scale);
    valueEdit("--reset", PlateEdit::Reset, m_reset);
    flagEdit("--drop", PlateEdit::Drop);
    flagEdit("--center,--centre", PlateEdit::Center);
    flagEdit("--arrange", PlateEdit::Arrange);
    m_outputOption = app.add_option("-o,--output", m_output);
    m_previewOption = app.add_option("--preview", m_preview);
    app.add_flag("--in-place", m_inPlace);
    app.add_flag("--json", m_json);
    app.add_flag("--keep-z", m_keepZ);
    app.add_flag("--force", m_force);
    app.add_flag("--repair", m_repair);
    app.add_flag("--plates", m_plates);
    m_copiesOption = app.add_option("--copies", m_copies);
    m_weldOption = app.add_option("--weld", m_weld);
    m_smallShellsOption = app.add_option("--remove-small-shells", m_smallShells);
}

PlateOptions PlateArguments::Finish(const CLI::App& app, const CommandContext& context,
                                    const std::vector<std::string>& files) const {
    PlateOptions options;
    // The parser keeps each option's values in order, and the order of all
    // the options as given: the edits are replayed from both.
    std::vector<std::size_t> taken(m_edits.size(), 0);
    for (const CLI::Option* given : app.parse_order()) {
        for (std::size_t i = 0; i < m_edits.size(); ++i) {
            const EditOption& edit = m_edits[i];
            if (edit.option != given) {
                continue;
            }
            const std::string text = edit.values ? edit.values->at(taken[i]++) : std::string();
            PlateEdit parsed = ParseEdit(context, edit.kind, text);
            parsed.text = given->get_name() + (edit.values ? " " + text : std::string());
            options.edits.push_back(std::move(parsed));
        }
    }
    if (m_outputOption->count() > 0 && m_output.empty()) {
        context.Fail("-o: empty path");
    }
    if (m_previewOption->count() > 0 && m_preview.empty()) {
        context.Fail("--preview: empty path");
    }
    if (!m_preview.empty()) {
        if (!EndsWithNoCase(m_preview, ".svg")) {
            context.Fail("--preview: the top view is an SVG picture: give a name that ends in "
                         ".svg, not " +
                         Printable(m_preview));
        }
    }
    options.output = m_output;
    options.preview = m_preview;
    options.json = m_json;
    options.keepZ = m_keepZ;
    options.force = m_force;
    if (m_copiesOption->count() > 0) {
        const double copies = NumberOption(context, "--copies", m_copies);
        if (copies < 1 || copies > kMostCopies || copies != std::floor(copies)) {
            context.Fail("--copies: bad value '" + Printable(m_copies) +
                         "' (a whole number from 1 to " + std::to_string(kMostCopies) + ")");
        }
        options.copies = static_cast<std::size_t>(copies);
    }
    if (!m_repair && m_smallShellsOption->count() > 0) {
        context.Fail("--remove-small-shells goes with --repair");
    }
    options.load = ParseLoadOptions(context, m_weldOption, m_weld, m_smallShellsOption,
                                    m_smallShells, m_repair);
    options.files = files;

    CheckFileNames(context, files);
    CheckStandardInputOnce(context, files);
    if (files.empty()) {
        context.Fail("no STL file given");
    }

    options.plates = m_plates;
    if (m_plates && m_inPlace) {
        context.Fail("--plates and --in-place exclude each other: each plate goes to a file "
                     "of its own");
    }
    if (m_plates && m_output == kStandardStream) {
        context.Fail("--plates and -o - exclude each other: each plate goes to a file of its "
                     "own");
    }
    options.inPlace = m_inPlace;
    if (m_inPlace) {
        if (m_outputOption->count() > 0) {
            context.Fail("--in-place and -o exclude each other");
        }
        if (files.size() != 1 || files[0] == kStandardStream) {
            context.Fail("--in-place writes one model file back over itself: give one file");
        }
        options.modelPath = files[0];
    } else if (m_outputOption->count() > 0) {
        options.modelPath = m_output;
    } else {
        options.modelPath = PrintModelFile();
        options.toPrintModelFile = true;
    }
    CheckOutputsDistinct(context, options);
    return options;
}

} // namespace zemrcli
