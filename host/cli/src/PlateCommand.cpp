#include <cli/Commands.h>
#include <cli/JsonOutput.h>
#include <cli/ModelFiles.h>
#include <cli/PlateRun.h>
#include <cli/PlateSession.h>
#include <cli/PlateViews.h>
#include <cli/Progress.h>
#include <cli/SameFile.h>
#include <cli/SlicerBackend.h>
#include <cli/Text.h>

#include <platform/Module.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>

namespace zemrcli {

namespace {

struct SliceOptions {
    SliceSettings settings;
    std::string slicer;        // --slicer
    std::string program;       // --python or --slicer-path
    std::string programOption; // which of the two named it
    std::string gcode;         // --gcode
    bool printArgs = false;
    bool run = false;
};

// The setting's value, checked to be a number (and above 0 when it must be);
// the text goes to the slicer as typed.
std::string NumberSetting(const CommandContext& context, const std::string& option,
                          const std::string& text, bool positive) {
    const auto value = ParseNumber(text);
    if (!value || (positive && *value <= 0) || *value < 0) {
        context.Fail(option + ": bad value '" + text + "' (a number" +
                     (positive ? " above 0" : ", 0 or above") + ")");
    }
    return text;
}

// The slicer settings as the parser gathers them.
class SliceArguments {
public:
    void Define(CLI::App& app) {
        m_profile = app.add_option("--profile", m_profileName);
        m_raftOption = app.add_flag("--raft,!--no-raft", m_raft)
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        m_support = app.add_option("--support", m_supportKind);
        m_infill = app.add_option("--infill", m_infillText);
        m_layerHeight = app.add_option("--layer-height", m_layerHeightText);
        m_shells = app.add_option("--shells", m_shellsText);
        m_feedRate = app.add_option("--feed-rate", m_feedRateText);
        m_perimeterFirstOption = app.add_flag("--perimeter-first,!--loops-first", m_perimeterFirst)
                                     ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        app.add_flag("--args", m_printArgs);
        m_run = app.add_flag("--run");
        m_python = app.add_option("--python", m_pythonPath);
        app.add_option("--slicer", m_slicer);
        m_slicerPath = app.add_option("--slicer-path", m_slicerPathText);
        m_gcode = app.add_option("--gcode", m_gcodePath);
    }

    // The settings given on the command line, checked.
    SliceOptions Finish(const CommandContext& context) const {
        SliceOptions options;
        SliceSettings& s = options.settings;
        if (m_profile->count() > 0) {
            if (m_profileName.empty()) {
                context.Fail("--profile: empty name");
            }
            s.profile = m_profileName;
        }
        if (m_raftOption->count() > 0) {
            s.raft = m_raft;
        }
        if (m_support->count() > 0) {
            if (m_supportKind == "none") {
                s.support = SupportNone;
            } else if (m_supportKind == "exterior") {
                s.support = SupportExteriorOnly;
            } else if (m_supportKind == "everywhere") {
                s.support = SupportEverywhere;
            } else {
                context.Fail("--support: bad kind '" + m_supportKind +
                             "' (use none, exterior or everywhere)");
            }
        }
        if (m_infill->count() > 0) {
            s.infill = NumberSetting(context, "--infill", m_infillText, false);
        }
        if (m_layerHeight->count() > 0) {
            s.layerHeight = NumberSetting(context, "--layer-height", m_layerHeightText, true);
        }
        if (m_shells->count() > 0) {
            s.shells = NumberSetting(context, "--shells", m_shellsText, false);
        }
        if (m_feedRate->count() > 0) {
            s.feedRate = NumberSetting(context, "--feed-rate", m_feedRateText, true);
        }
        if (m_perimeterFirstOption->count() > 0) {
            s.perimeterFirst = m_perimeterFirst;
        }
        if (m_python->count() > 0 && m_slicerPath->count() > 0) {
            context.Fail("--python and --slicer-path exclude each other");
        }
        for (const auto& [option, given, path] :
             {std::tuple{"--python", m_python, &m_pythonPath},
              std::tuple{"--slicer-path", m_slicerPath, &m_slicerPathText}}) {
            if (given->count() > 0) {
                if (path->empty()) {
                    context.Fail(std::string(option) + ": empty path");
                }
                options.program = *path;
                options.programOption = option;
            }
        }
        if (m_gcode->count() > 0 && m_gcodePath.empty()) {
            context.Fail("--gcode: empty file name");
        }
        options.slicer = m_slicer;
        options.gcode = m_gcodePath;
        options.printArgs = m_printArgs;
        options.run = m_run->count() > 0;
        return options;
    }

private:
    std::string m_profileName, m_supportKind, m_infillText, m_layerHeightText, m_shellsText,
        m_feedRateText, m_pythonPath, m_slicerPathText, m_gcodePath;
    std::string m_slicer; // empty: the first that can run
    bool m_raft = false;
    bool m_perimeterFirst = false;
    bool m_printArgs = false;
    CLI::Option* m_raftOption = nullptr;
    CLI::Option* m_perimeterFirstOption = nullptr;
    CLI::Option* m_profile = nullptr;
    CLI::Option* m_support = nullptr;
    CLI::Option* m_infill = nullptr;
    CLI::Option* m_layerHeight = nullptr;
    CLI::Option* m_shells = nullptr;
    CLI::Option* m_feedRate = nullptr;
    CLI::Option* m_run = nullptr;
    CLI::Option* m_python = nullptr;
    CLI::Option* m_slicerPath = nullptr;
    CLI::Option* m_gcode = nullptr;
};

// Where the text first holds a control character a terminal would act on (a line break,
// an escape, DEL, a C1 control); npos when it holds none.
std::size_t FirstControl(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if ((c < 0x20 && c != '\t') || c == 0x7F || c1) {
            return i;
        }
    }
    return std::string::npos;
}

// What the control character is, for the message.
std::string ControlName(const std::string& text, std::size_t at) {
    return text[at] == '\n' || text[at] == '\r' ? "a line break" : "a control character";
}

// A printed command line, and the arguments printed one per line, hold no control
// character: the arguments (the profile and the model file among them) must not.
void CheckPrintable(const CommandContext& context, const std::vector<std::string>& argv,
                    const SliceOptions& slice, const PlateOptions& options) {
    if (slice.settings.profile) {
        if (const std::size_t at = FirstControl(*slice.settings.profile); at != std::string::npos) {
            context.Fail("--profile: the name holds " + ControlName(*slice.settings.profile, at) +
                         " (only --run can pass it)");
        }
    }
    const auto refuse = [&context](const std::string& what, const std::string& text) {
        if (const std::size_t at = FirstControl(text); at != std::string::npos) {
            context.Fail(what + " " + ValidUtf8(text.substr(0, at)) + "... holds " +
                         ControlName(text, at) + " (only --run can pass it)");
        }
    };
    refuse("the model file", options.modelPath);
    for (const std::string& arg : argv) {
        refuse("the slicer argument", arg);
    }
}

// The slicer writes the G-code file: never over a model or the preview.
void CheckGcodeTarget(const CommandContext& context, const std::string& gcode,
                      const PlateOptions& options) {
    std::vector<std::string> others = options.files;
    others.push_back(options.modelPath);
    others.push_back(options.preview);
    for (const std::string& other : others) {
        if (!other.empty() && other != kStandardStream && IsSameFile(gcode, other)) {
            context.Fail("the G-code file " + ValidUtf8(gcode) + " names the same file as " +
                         ValidUtf8(other));
        }
    }
}

// What a file is at one moment: enough to tell that a program wrote it meanwhile.
struct FileState {
    bool regular = false;
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
    std::error_code error;
    FileState state;
    state.regular = std::filesystem::is_regular_file(path, error);
    if (state.regular) {
        state.time = std::filesystem::last_write_time(path, error);
        state.size = std::filesystem::file_size(path, error);
    }
    return state;
}

// The command line as it is printed: on Windows the slicer's own, quoted by
// the Windows argument rules; elsewhere the argument vector quoted for a
// POSIX shell, so that pasting it runs exactly what --args lists.
std::string PrintedCommandLine(const SlicerBackend& backend, const SliceJob& job,
                               const std::vector<std::string>& argv) {
    if constexpr (platform::kPathSeparator == u'\\') {
        return backend.CommandLine(job);
    }
    std::string line;
    for (const std::string& arg : argv) {
        line += (line.empty() ? "" : " ") + QuotePosixArgument(arg);
    }
    return line;
}

constexpr const char* kSkeinforge = "skeinforge";
constexpr const char* kPrusaSlicer = "prusa-slicer";

// The slicer slice uses: the one --slicer names; else the one that --python or
// --slicer-path, or --gcode, belongs to; else the first that can run here: the library's
// Skeinforge line when its interpreter and script are there, then prusa-slicer. Standard
// error says which, and why; when none can run, what to install or pass (the Skeinforge
// line is then the one shown, and --run fails saying so).
std::string ChooseSlicer(const CommandContext& context, const SliceOptions& slice) {
    if (!slice.slicer.empty()) {
        return slice.slicer;
    }
    if (!slice.programOption.empty()) {
        return slice.programOption == "--python" ? kSkeinforge : kPrusaSlicer;
    }
    if (!slice.gcode.empty()) {
        return kPrusaSlicer;
    }
    SliceJob job;
    job.command = context.Command();
    job.settings = slice.settings;
    std::vector<std::string> reasons;
    for (const char* name : {kSkeinforge, kPrusaSlicer}) {
        try {
            MakeSlicerBackend(name)->FindProgram(job);
            if (reasons.empty()) {
                std::fprintf(stderr, "%s: slicing with %s (--slicer chooses another)\n",
                             context.Command().c_str(), name);
            } else {
                std::fprintf(stderr,
                             "%s: slicing with %s, as the library's %s line cannot run here: %s; "
                             "--slicer chooses another\n",
                             context.Command().c_str(), name, kSkeinforge,
                             Printable(reasons.front()).c_str());
            }
            return name;
        } catch (const Failure& failure) {
            reasons.push_back(context.Reason(failure));
        }
    }
    if (slice.run) {
        throw Failure(context.Command() + ": no slicer can run here: " + reasons[0] + "; " +
                      reasons[1]);
    }
    std::fprintf(stderr, "%s: no slicer can run here (%s; %s): the line is the library's, %s\n",
                 context.Command().c_str(), Printable(reasons[0]).c_str(),
                 Printable(reasons[1]).c_str(), kSkeinforge);
    return kSkeinforge;
}

class PlateCommand : public Command {
public:
    void Define(CLI::App& app) override {
        m_plate.Define(app);
        DefineOperands(app, "files");
    }
    int Run(const CLI::App& app, const CommandContext& context) override {
        const PlateOptions options = m_plate.Finish(app, context, m_operands);
        PlateSession session(context, ZEMRPrintSettings::Read());
        RunPlate(session, context, options);
        // Standard output may carry the model itself.
        PrintPlateResult(options.output == kStandardStream ? stderr : stdout, context, session,
                         options.modelPath, options.preview, options.json);
        return kExitSuccess;
    }

private:
    PlateArguments m_plate;
};

class SliceCommand : public Command {
public:
    void Define(CLI::App& app) override {
        m_plate.Define(app);
        m_slice.Define(app);
        DefineOperands(app, "files");
    }
    int Run(const CLI::App& app, const CommandContext& context) override;

private:
    PlateArguments m_plate;
    SliceArguments m_slice;
};

} // namespace

std::unique_ptr<Command> MakePlateCommand() {
    return std::make_unique<PlateCommand>();
}

std::unique_ptr<Command> MakeSliceCommand() {
    return std::make_unique<SliceCommand>();
}

int SliceCommand::Run(const CLI::App& app, const CommandContext& context) {
    const SliceOptions slice = m_slice.Finish(context);
    if (slice.printArgs && slice.run) {
        context.Fail("--args and --run exclude each other");
    }
    if (slice.printArgs && app.get_option("--json")->count() > 0) {
        context.Fail("--args and --json exclude each other (the JSON holds the arguments)");
    }
    if (!slice.slicer.empty() && !MakeSlicerBackend(slice.slicer)) {
        context.Fail("--slicer: unknown slicer '" + Printable(slice.slicer) +
                     "' (use skeinforge or prusa-slicer)");
    }
    PlateOptions options = m_plate.Finish(app, context, m_operands);
    options.refuseOffPlatform = !options.force;
    if (options.output == kStandardStream) {
        context.Fail("-o -: the slicer reads the merged model from a file");
    }
    const std::string slicer = ChooseSlicer(context, slice);
    const std::unique_ptr<SlicerBackend> backend = MakeSlicerBackend(slicer);
    if (!slice.programOption.empty() && slice.programOption != backend->ProgramOption()) {
        context.Fail(slice.programOption + " does not apply to --slicer " + slicer + " (use " +
                     backend->ProgramOption() + ")");
    }
    SliceJob job;
    job.command = context.Command();
    job.settings = slice.settings;
    job.program = slice.program;
    job.gcode = slice.gcode;
    backend->CheckOptions(job);
    // The default G-code file follows the model's name, so it is checked too.
    job.model = options.modelPath;
    if (const std::string gcode = backend->GcodePath(job); !gcode.empty()) {
        CheckGcodeTarget(context, gcode, options);
    }
    std::string program;
    if (slice.run) {
        program = backend->FindProgram(job);
    } else {
        CheckPrintable(context, backend->Arguments(job, {}), slice, options);
    }

    PlateSession session(context, ZEMRPrintSettings::Read());
    RunPlate(session, context, options);
    // With --args the arguments alone go to standard output, for scripts;
    // with --json they join the rows in one document.
    if (!options.json) {
        PrintPlateResult(slice.printArgs ? stderr : stdout, context, session, options.modelPath,
                         options.preview, false);
    }

    // One slicer job for the merged model, or with --plates one for each plate's.
    const int plates = session.PlateCount();
    std::vector<SliceJob> jobs;
    for (int plate = plates == 0 ? 0 : 1; plate <= plates; ++plate) {
        SliceJob one = job;
        one.model = plate == 0 ? options.modelPath : PlateFileName(options.modelPath, plate);
        if (plate > 0 && !slice.gcode.empty()) {
            one.gcode = PlateFileName(slice.gcode, plate);
        }
        one.platform = session.Platform();
        bool first = true;
        for (const PlateModel& model : session.Models()) {
            if (plate != 0 && model.plate != plate) {
                continue;
            }
            one.modelMinX = first ? model.min.x : std::min(one.modelMinX, model.min.x);
            one.modelMinY = first ? model.min.y : std::min(one.modelMinY, model.min.y);
            first = false;
        }
        jobs.push_back(std::move(one));
    }
    std::vector<std::vector<std::string>> argvs;
    argvs.reserve(jobs.size());
    for (const SliceJob& one : jobs) {
        argvs.push_back(backend->Arguments(one, program));
    }
    if (options.json) {
        WarnOffPlatform(context, session);
        Json document = PlateJson(session, options.modelPath, options.preview);
        if (plates == 0) {
            document["arguments"] = argvs.front();
        } else {
            for (std::size_t i = 0; i < argvs.size(); ++i) {
                document["plates"][i]["arguments"] = argvs[i];
            }
        }
        std::printf("%s\n", JsonText(document).c_str());
        if (!slice.run) {
            return kExitSuccess;
        }
    }
    if (slice.run) {
        // Every G-code file is checked before the slicer first runs.
        std::vector<std::string> gcodes;
        for (const SliceJob& one : jobs) {
            gcodes.push_back(backend->GcodePath(one));
            if (!gcodes.back().empty()) {
                // The slicer must not write over a merged model or the preview, whatever
                // the file system does with their names.
                session.CheckWriteTarget(gcodes.back(), "the G-code file", false);
            }
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            const std::string& gcode = gcodes[i];
            const FileState before = gcode.empty() ? FileState{} : StateOf(gcode);
            RunSlicerProgram(context.Command(), argvs[i]);
            if (!gcode.empty()) {
                // The slicer's exit status alone does not say it wrote the file, and an old
                // file of that name does not say it either.
                const FileState after = StateOf(gcode);
                if (after.regular && after != before) {
                    std::printf("wrote %s\n", Printable(gcode).c_str());
                } else {
                    std::fprintf(stderr, "%s: warning: the slicer ended well but wrote no %s\n",
                                 context.Command().c_str(), Printable(gcode).c_str());
                }
            }
        }
        return kExitSuccess;
    }
    if (slice.printArgs) {
        // One argument a line; with --plates an empty line between the plates' vectors.
        for (std::size_t i = 0; i < argvs.size(); ++i) {
            if (i > 0) {
                std::printf("\n");
            }
            for (const std::string& arg : argvs[i]) {
                std::printf("%s\n", arg.c_str());
            }
        }
        return kExitSuccess;
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        std::printf("%s\n", PrintedCommandLine(*backend, jobs[i], argvs[i]).c_str());
    }
    return kExitSuccess;
}

} // namespace zemrcli
