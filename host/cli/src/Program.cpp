#include <cli/CommandLine.h>
#include <cli/Commands.h>
#include <cli/Program.h>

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
int RunCommand(const std::string& name, Command& command, std::vector<std::string> args) {
    const CommandContext context("zemr " + name);
    CLI::App app("", context.Command());
    app.allow_windows_style_options(false);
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
        context.Fail(std::string(error.what()) + " (see zemr " + name + " --help)");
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
    throw UsageError("zemr: unknown command '" + name + "' (see zemr --help)");
}

int RunReportingErrors(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kExitUsage;
    } catch (const Failure& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zemr: out of memory\n");
        return kExitFailure;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zemr: %s\n", error.what());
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
