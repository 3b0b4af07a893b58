#include <cli/CommandLine.h>
#include <cli/Commands.h>
#include <cli/Program.h>
#include <cli/Text.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace zemrcli;

struct CommandEntry {
    const char* name;
    std::unique_ptr<Command> (*make)();
};

constexpr CommandEntry kCommands[] = {
    {"info", MakeInfoCommand},     {"plate", MakePlateCommand}, {"slice", MakeSliceCommand},
    {"check", MakeCheckCommand},   {"gcode", MakeGcodeCommand}, {"param", MakeParamCommand},
    {"repair", MakeRepairCommand},
};

// Parses the command's arguments and runs it. Everything after the first
// "--" is an operand, whatever it looks like.
// The long option names of the parser, with their dashes.
std::vector<std::string> OptionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
    }
    return names;
}

// What the parser took as an option: "--name", "-n" (a dash and a digit starts a number).
bool LooksLikeOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9');
}

// An option the parser did not know is a usage error, with the nearest option it knows.
void RefuseUnknownOptions(const CLI::App& app, const CommandContext& context,
                          const std::string& name) {
    for (const std::string& arg : app.remaining()) {
        if (LooksLikeOption(arg)) {
            const std::string option = arg.substr(0, arg.find('='));
            const std::string nearest = NearestWord(option, OptionNames(app));
            std::string message = "unknown option " + ValidUtf8(option);
            if (!nearest.empty()) {
                message += " (did you mean " + nearest + "?)";
            }
            message += " (see zemr " + name + " --help)";
            context.Fail(message);
        }
    }
}

// The arguments the parser left over are the operands, each as given.
void TakeOperands(const CLI::App& app, const CommandContext& context, const std::string& name,
                  Command& command) {
    RefuseUnknownOptions(app, context, name);
    for (const std::string& arg : app.remaining()) {
        if (!command.TakesOperands()) {
            context.Fail("unexpected argument " + ValidUtf8(arg) + " (see zemr " + name +
                         " --help)");
        }
        command.Operands().push_back(arg);
    }
}

int RunCommand(const std::string& name, Command& command, std::vector<std::string> args) {
    const CommandContext context("zemr " + name);
    CLI::App app("", context.Command());
    app.allow_windows_style_options(false);
    app.allow_extras();
    // A flag takes no value: --drop=no would still drop.
    app.option_defaults()->disable_flag_override();
    command.Define(app);

    const auto marker = std::find(args.begin(), args.end(), "--");
    const std::vector<std::string> afterMarker(marker == args.end() ? marker : marker + 1,
                                               args.end());
    args.erase(marker, args.end());
    // The parser takes the arguments last first.
    std::reverse(args.begin(), args.end());
    try {
        app.parse(args);
    } catch (const CLI::CallForHelp&) {
        std::fputs(CommandHelp(name), stdout);
        return kExitSuccess;
    } catch (const CLI::ParseError& error) {
        // A slip in an option's name comes before what it made the parser miss.
        RefuseUnknownOptions(app, context, name);
        context.Fail(std::string(error.what()) + " (see zemr " + name + " --help)");
    }
    TakeOperands(app, context, name, command);
    if (!afterMarker.empty() && !command.TakesOperands()) {
        context.Fail("unexpected argument " + ValidUtf8(afterMarker.front()) + " (see zemr " +
                     name + " --help)");
    }
    command.Operands().insert(command.Operands().end(), afterMarker.begin(), afterMarker.end());
    return command.Run(app, context);
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(CommandHelp(""), stderr);
        return kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        const char* help = argc > 2 ? CommandHelp(argv[2]) : CommandHelp("");
        if (help == nullptr) {
            throw UsageError(std::string("zemr: no help on '") + argv[2] +
                             "': there is no such command (see zemr --help)");
        }
        std::fputs(help, stdout);
        return kExitSuccess;
    }
    if (name == "--version") {
        std::printf("zemr %s\n", ZEMR_VERSION);
        return kExitSuccess;
    }
    for (const CommandEntry& entry : kCommands) {
        if (name == entry.name) {
            const std::unique_ptr<Command> command = entry.make();
            return RunCommand(name, *command, std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    if (LooksLikeOption(name)) {
        const std::string nearest = NearestWord(name, {"--help", "--version"});
        throw UsageError("zemr: unknown option " + ValidUtf8(name) +
                         (nearest.empty() ? "" : " (did you mean " + nearest + "?)") +
                         " (see zemr --help)");
    }
    std::vector<std::string> names;
    for (const CommandEntry& entry : kCommands) {
        names.emplace_back(entry.name);
    }
    const std::string nearest = NearestWord(name, names);
    throw UsageError("zemr: unknown command '" + ValidUtf8(name) + "'" +
                     (nearest.empty() ? "" : " (did you mean " + nearest + "?)") +
                     " (see zemr --help)");
}

int RunReportingErrors(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s\n", Printable(error.what()).c_str());
        return kExitUsage;
    } catch (const Failure& error) {
        std::fprintf(stderr, "%s\n", Printable(error.what()).c_str());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zemr: out of memory\n");
        return kExitFailure;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zemr: %s\n", Printable(error.what()).c_str());
        return kExitFailure;
    }
}

} // namespace

namespace zemrcli {

int RunZemr(int argc, char** argv) {
    const int status = RunReportingErrors(argc, argv);
    // Results that did not reach standard output (a full disk, a closed pipe) are a failure.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == kExitSuccess) {
        std::fprintf(stderr, "zemr: cannot write to standard output\n");
        return kExitFailure;
    }
    return status;
}

} // namespace zemrcli
