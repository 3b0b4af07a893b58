#include "Commands.h"
#include "GcodeReader.h"

#include <common/ZEMRMachineControl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace zemrcli {

int RunGcode(ArgumentCursor& args) {
    std::string path;
    while (!args.AtEnd()) {
        const std::string& arg = args.Take();
        if (IsOption(arg)) {
            args.Fail("unknown option '" + arg + "' (see zemr gcode --help)");
        }
        if (arg.empty()) {
            args.Fail("empty file name");
        }
        if (!path.empty()) {
            args.Fail("one G-code file only");
        }
        path = arg;
    }
    if (path.empty()) {
        args.Fail("no G-code file given");
    }
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        throw Failure(args.Command() + ": cannot read " + path + ": the file does not exist");
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw Failure(args.Command() + ": cannot read " + path + ": not a regular file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Failure(args.Command() + ": cannot read " + path);
    }
    const GcodeCounts counts = QueueGcode(in);
    if (in.bad()) {
        throw Failure(args.Command() + ": cannot read " + path);
    }
    if (counts.comments + counts.unknown > 0) {
        std::fprintf(stderr,
                     "%s: skipped %zu of %zu lines: %zu blank or comment, %zu not understood "
                     "(the machine knows G0 G1 G28 G90 G91 G92 M84 M104 M106 M107 M109 M140 "
                     "M190)\n",
                     args.Command().c_str(), counts.comments + counts.unknown, counts.lines,
                     counts.comments, counts.unknown);
    }
    if (!WritePacketsAsHex(stdout, ZEMRMachineControl::GetMachineControl()->GetQueue())) {
        throw Failure(args.Command() + ": cannot write to standard output");
    }
    return kExitSuccess;
}

} // namespace zemrcli
