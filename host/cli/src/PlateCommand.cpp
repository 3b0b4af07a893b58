#include "Commands.h"
#include "PlateSession.h"
#include "Text.h"

#include <common/ZEMRCommon.h>
#include <platform/Process.h>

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
CString NumberSetting(ArgumentCursor& args, const std::string& option, bool positive) {
    const std::string& text = args.TakeValue(option);
    const auto value = ParseNumber(text);
    if (!value || (positive && *value <= 0) || *value < 0) {
        args.Fail(option + ": bad value '" + text + "' (a number" +
                  (positive ? " above 0" : ", 0 or above") + ")");
    }
    return Widen(text);
}

bool ParseSliceOption(ArgumentCursor& args, const std::string& arg, SliceOptions& options) {
    SkeinforgeParameter& p = options.parameter;
    if (arg == "--profile") {
        const std::string& name = args.TakeValue(arg);
        if (name.empty()) {
            args.Fail("--profile: empty name");
        }
        p.ProfileName = Widen(name);
    } else if (arg == "--raft") {
        p.Raft = 1;
    } else if (arg == "--no-raft") {
        p.Raft = 0;
    } else if (arg == "--support") {
        const std::string& kind = args.TakeValue(arg);
        if (kind == "none") {
            p.Support = SupportNone;
        } else if (kind == "exterior") {
            p.Support = SupportExteriorOnly;
        } else if (kind == "everywhere") {
            p.Support = SupportEverywhere;
        } else {
            args.Fail("--support: bad kind '" + kind + "' (use none, exterior or everywhere)");
        }
    } else if (arg == "--infill") {
        p.InfillSolidity = NumberSetting(args, arg, false);
    } else if (arg == "--layer-height") {
        p.LayerHeight = NumberSetting(args, arg, true);
    } else if (arg == "--shells") {
        p.ExtraShells = NumberSetting(args, arg, false);
    } else if (arg == "--feed-rate") {
        p.FeedRate = NumberSetting(args, arg, true);
    } else if (arg == "--perimeter-first") {
        p.PerimeterFirst = 1;
    } else if (arg == "--loops-first") {
        p.PerimeterFirst = 0;
    } else if (arg == "--args") {
        options.printArgs = true;
    } else if (arg == "--run") {
        options.run = true;
    } else if (arg == "--python") {
        options.python = args.TakeValue(arg);
        if (options.python.empty()) {
            args.Fail("--python: empty path");
        }
    } else {
        return false;
    }
    return true;
}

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
void CheckSlicerPresent(const ArgumentCursor& args, const std::vector<std::string>& argv) {
    if (argv.empty() || !IsFile(argv[0])) {
        throw Failure(args.Command() + ": the Python interpreter " +
                      (argv.empty() ? std::string("(none)") : argv[0]) +
                      " is missing (give another with --python or " + kPythonVariable + ")");
    }
    // The script follows the interpreter's "-u".
    if (argv.size() < 3 || !IsFile(argv[2])) {
        throw Failure(args.Command() + ": the slicer script " +
                      (argv.size() < 3 ? std::string("(none)") : argv[2]) + " is missing");
    }
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// A printed command line, and the arguments printed one per line, hold no line
// break: the arguments (the profile and the model file among them) must not.
void CheckPrintable(const ArgumentCursor& args, const std::vector<std::string>& argv,
                    const SliceOptions& slice, const PlateOptions& options) {
    if (HasLineBreak(Narrow(slice.parameter.ProfileName))) {
        args.Fail("--profile: the name holds a line break (only --run can pass it)");
    }
    // The merged model goes to -o, or over the file of a single model.
    const std::string& model =
        !options.output.empty() || options.files.size() != 1 ? options.output : options.files[0];
    if (HasLineBreak(model)) {
        args.Fail("the model file " + ValidUtf8(model.substr(0, model.find_first_of("\r\n"))) +
                  "... holds a line break (only --run can pass it)");
    }
    for (const std::string& arg : argv) {
        if (HasLineBreak(arg)) {
            args.Fail("the slicer argument " + ValidUtf8(arg.substr(0, arg.find_first_of("\r\n"))) +
                      "... holds a line break (only --run can pass it)");
        }
    }
}

int RunSlicer(const ArgumentCursor& args, const std::vector<std::string>& argv) {
    std::fflush(stdout);
    std::string why;
    const int status = platform::RunProgram(argv, {}, why);
    if (status < 0) {
        throw Failure(args.Command() + ": " + why);
    }
    if (status != 0) {
        throw Failure(args.Command() + ": the slicer failed with exit status " +
                      std::to_string(status));
    }
    return kExitSuccess;
}

} // namespace

int RunPlate(ArgumentCursor& args) {
    PlateOptions options;
    while (!args.AtEnd()) {
        const std::string& arg = args.Take();
        if (!ParsePlateOption(args, arg, options)) {
            args.Fail("unknown option '" + arg + "' (see zemr plate --help)");
        }
    }
    CheckPlateOptions(args, options);
    const PlateResult result = RunPlateSession(args, options);
    PrintPlateResult(stdout, result, options.json);
    return kExitSuccess;
}

int RunSlice(ArgumentCursor& args) {
    ZEMRSkfParameterCmdLines* commandLines = ZEMRSkfParameterCmdLines::getInstance();
    if (commandLines == nullptr) {
        throw Failure(args.Command() + ": out of memory");
    }
    PlateOptions options;
    SliceOptions slice;
    slice.parameter = commandLines->GetSkeinforgeParameter();
    while (!args.AtEnd()) {
        const std::string& arg = args.Take();
        if (!ParseSliceOption(args, arg, slice) && !ParsePlateOption(args, arg, options)) {
            args.Fail("unknown option '" + arg + "' (see zemr slice --help)");
        }
    }
    if (slice.printArgs && slice.run) {
        args.Fail("--args and --run exclude each other");
    }
    CheckPlateOptions(args, options);
    commandLines->SetSkeinforgePrameter(slice.parameter);
    std::vector<std::string> argv = SlicerArguments(commandLines);
    if (slice.run) {
        ChooseInterpreter(argv, slice.python);
        CheckSlicerPresent(args, argv);
    } else {
        CheckPrintable(args, argv, slice, options);
    }

    const PlateResult result = RunPlateSession(args, options);
    // With --args the arguments alone go to standard output, for scripts.
    PrintPlateResult(slice.printArgs ? stderr : stdout, result, options.json);

    argv.push_back(result.written);
    if (slice.run) {
        return RunSlicer(args, argv);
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
