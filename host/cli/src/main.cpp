// zemr: the command-line host of the model-handling libraries.
#include "CommandLine.h"
#include "Commands.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zemrcli;

struct Command {
    const char* name;
    int (*run)(ArgumentCursor&);
};

constexpr Command kCommands[] = {
    {"info", RunInfo},   {"plate", RunPlate}, {"slice", RunSlice},
    {"check", RunCheck}, {"gcode", RunGcode}, {"param", RunParam},
};

bool AsksForHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            return true;
        }
    }
    return false;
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
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (name == command.name) {
            if (AsksForHelp(args)) {
                std::fputs(CommandHelp(name), stdout);
                return kExitSuccess;
            }
            ArgumentCursor cursor("zemr " + name, std::move(args));
            return command.run(cursor);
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

int main(int argc, char** argv) {
    const int status = RunReportingErrors(argc, argv);
    // Results that did not reach standard output (a full disk, a closed pipe) are a failure.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == kExitSuccess) {
        std::fprintf(stderr, "zemr: cannot write to standard output\n");
        return kExitFailure;
    }
    return status;
}
