#include "Commands.h"
#include "ModelFiles.h"
#include "PlateSession.h"
#include "Text.h"

#include <common/ZEMRCommon.h>
#include <platform/Process.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zemrcli {

namespace {

// Environment variable naming the interpreter that slice --run starts.
constexpr const char* kPythonVariable = "ZEMR_PYTHON";

struct SliceOptions {
    SkeinforgeParameter parameter;
    bool printArgs = false;
    bool run = false;
    std::string python;
};

// The setting's value, checked to be a number (and above 0 when it must be);
// the text goes to the slicer as typed.
CString NumberSetting(const CommandContext& context, const std::string& option,
                      const std::string& text, bool positive) {
    const auto value = ParseNumber(text);
    if (!value || (positive && *value <= 0) || *value < 0) {
        context.Fail(option + ": bad value '" + text + "' (a number" +
                     (positive ? " above 0" : ", 0 or above") + ")");
    }
    return Widen(text);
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
    }

    // The library's settings with those given on the command line.
    SliceOptions Finish(const CommandContext& context, SkeinforgeParameter parameter) const {
        SliceOptions options;
        SkeinforgeParameter& p = parameter;
        if (m_profile->count() > 0) {
            if (m_profileName.empty()) {
                context.Fail("--profile: empty name");
            }
            p.ProfileName = Widen(m_profileName);
        }
        if (m_raftOption->count() > 0) {
            p.Raft = m_raft ? 1 : 0;
        }
        if (m_support->count() > 0) {
            if (m_supportKind == "none") {
                p.Support = SupportNone;
            } else if (m_supportKind == "exterior") {
                p.Support = SupportExteriorOnly;
            } else if (m_supportKind == "everywhere") {
                p.Support = SupportEverywhere;
            } else {
                context.Fail("--support: bad kind '" + m_supportKind +
                             "' (use none, exterior or everywhere)");
            }
        }
        if (m_infill->count() > 0) {
            p.InfillSolidity = NumberSetting(context, "--infill", m_infillText, false);
        }
        if (m_layerHeight->count() > 0) {
            p.LayerHeight = NumberSetting(context, "--layer-height", m_layerHeightText, true);
        }
        if (m_shells->count() > 0) {
            p.ExtraShells = NumberSetting(context, "--shells", m_shellsText, false);
        }
        if (m_feedRate->count() > 0) {
            p.FeedRate = NumberSetting(context, "--feed-rate", m_feedRateText, true);
        }
        if (m_perimeterFirstOption->count() > 0) {
            p.PerimeterFirst = m_perimeterFirst ? 1 : 0;
        }
        if (m_python->count() > 0 && m_pythonPath.empty()) {
            context.Fail("--python: empty path");
        }
        options.parameter = p;
        options.printArgs = m_printArgs;
        options.run = m_run->count() > 0;
        options.python = m_pythonPath;
        return options;
    }

private:
    std::string m_profileName, m_supportKind, m_infillText, m_layerHeightText, m_shellsText,
        m_feedRateText, m_pythonPath;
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
};

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The slicer's argument vector as the library builds it.
std::vector<std::string> SlicerArguments(ZEMRSkfParameterCmdLines* commandLines) {
    std::vector<std::string> argv;
    for (const CString& arg : commandLines->GetSkeinforgeCmdArgs()) {
        argv.push_back(Narrow(arg));
    }
    return argv;
}

// Puts the interpreter chosen by --python or the environment in place of the library's.
void ChooseInterpreter(std::vector<std::string>& argv, const std::string& python) {
    if (argv.empty()) {
        return;
    }
    if (!python.empty()) {
        argv[0] = python;
    } else if (const char* fromEnvironment = std::getenv(kPythonVariable);
               fromEnvironment && *fromEnvironment) {
        argv[0] = fromEnvironment;
    }
}

// Says which piece is missing before anything is started.
void CheckSlicerPresent(const CommandContext& context, const std::vector<std::string>& argv) {
    if (argv.empty() || !IsFile(argv[0])) {
        throw Failure(context.Command() + ": the Python interpreter " +
                      (argv.empty() ? std::string("(none)") : argv[0]) +
                      " is missing (give another with --python or " + kPythonVariable + ")");
    }
    // The script follows the interpreter's "-u".
    if (argv.size() < 3 || !IsFile(argv[2])) {
        throw Failure(context.Command() + ": the slicer script " +
                      (argv.size() < 3 ? std::string("(none)") : argv[2]) + " is missing");
    }
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// A printed command line, and the arguments printed one per line, hold no line
// break: the arguments (the profile and the model file among them) must not.
void CheckPrintable(const CommandContext& context, const std::vector<std::string>& argv,
                    const SliceOptions& slice, const PlateOptions& options) {
    if (HasLineBreak(Narrow(slice.parameter.ProfileName))) {
        context.Fail("--profile: the name holds a line break (only --run can pass it)");
    }
    const std::string& model = options.modelPath;
    if (HasLineBreak(model)) {
        context.Fail("the model file " + ValidUtf8(model.substr(0, model.find_first_of("\r\n"))) +
                     "... holds a line break (only --run can pass it)");
    }
    for (const std::string& arg : argv) {
        if (HasLineBreak(arg)) {
            context.Fail("the slicer argument " +
                         ValidUtf8(arg.substr(0, arg.find_first_of("\r\n"))) +
                         "... holds a line break (only --run can pass it)");
        }
    }
}

int RunSlicer(const CommandContext& context, const std::vector<std::string>& argv) {
    std::fflush(stdout);
    std::string why;
    const int status = platform::RunProgram(argv, {}, why);
    if (status < 0) {
        throw Failure(context.Command() + ": " + why);
    }
    if (status != 0) {
        throw Failure(context.Command() + ": the slicer failed with exit status " +
                      std::to_string(status));
    }
    return kExitSuccess;
}

class PlateCommand : public Command {
public:
    void Define(CLI::App& app) override {
        m_plate.Define(app);
        DefineOperands(app, "files");
    }
    int Run(const CLI::App& app, const CommandContext& context) override {
        const PlateOptions options = m_plate.Finish(app, context, m_operands);
        const PlateResult result = RunPlateSession(context, options);
        // Standard output may carry the model itself.
        PrintPlateResult(options.output == kStandardStream ? stderr : stdout, result, options.json);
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
    ZEMRSkfParameterCmdLines* commandLines = ZEMRSkfParameterCmdLines::getInstance();
    if (commandLines == nullptr) {
        throw Failure(context.Command() + ": out of memory");
    }
    const SliceOptions slice = m_slice.Finish(context, commandLines->GetSkeinforgeParameter());
    if (slice.printArgs && slice.run) {
        context.Fail("--args and --run exclude each other");
    }
    const PlateOptions options = m_plate.Finish(app, context, m_operands);
    if (options.output == kStandardStream) {
        context.Fail("-o -: the slicer reads the merged model from a file");
    }
    commandLines->SetSkeinforgePrameter(slice.parameter);
    std::vector<std::string> argv = SlicerArguments(commandLines);
    if (slice.run) {
        ChooseInterpreter(argv, slice.python);
        CheckSlicerPresent(context, argv);
    } else {
        CheckPrintable(context, argv, slice, options);
    }

    const PlateResult result = RunPlateSession(context, options);
    // With --args the arguments alone go to standard output, for scripts.
    PrintPlateResult(slice.printArgs ? stderr : stdout, result, options.json);

    argv.push_back(result.written);
    if (slice.run) {
        return RunSlicer(context, argv);
    }
    if (slice.printArgs) {
        for (const std::string& arg : argv) {
            std::printf("%s\n", arg.c_str());
        }
        return kExitSuccess;
    }
    std::printf("%s %s\n", Narrow(commandLines->GetSkeinforgeCmdLiens()).c_str(),
                QuoteArgument(result.written).c_str());
    return kExitSuccess;
}

} // namespace zemrcli
