#include <cli/Commands.h>
#include <cli/GcodeReader.h>
#include <cli/ModelFiles.h>

#include <common/ZEMRMachineControl.h>

#include <formats/FileKind.h>

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace zemrcli {

namespace {

class GcodeCommand : public Command {
public:
    void Define(CLI::App& app) override { DefineOperands(app, "file"); }
    int Run(const CLI::App& app, const CommandContext& context) override;
};

// ": " and the system's text for errno, or nothing when it is 0.
std::string SystemReason(int error) {
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

} // namespace

std::unique_ptr<Command> MakeGcodeCommand() {
    return std::make_unique<GcodeCommand>();
}

int GcodeCommand::Run(const CLI::App& /*app*/, const CommandContext& context) {
    CheckFileNames(context, m_operands);
    if (m_operands.empty()) {
        context.Fail("no G-code file given");
    }
    if (m_operands.size() > 1) {
        context.Fail("one G-code file only");
    }
    const std::string& path = m_operands.front();
    GcodeCounts counts;
    if (path == kStandardStream) {
        SetBinary(stdin);
        counts = QueueGcode(std::cin);
        if (std::cin.bad()) {
            throw Failure(context.Command() + ": cannot read standard input" + SystemReason(errno));
        }
    } else {
        std::error_code error;
        const auto status = std::filesystem::status(path, error);
        if (!std::filesystem::exists(status)) {
            throw Failure(context.Command() + ": cannot read " + path +
                          ": the file does not exist");
        }
        if (!std::filesystem::is_regular_file(status)) {
            throw Failure(context.Command() + ": cannot read " + path + ": not a regular file");
        }
        errno = 0;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw Failure(context.Command() + ": cannot read " + path + SystemReason(errno));
        }
        counts = QueueGcode(in);
        if (in.bad()) {
            throw Failure(context.Command() + ": cannot read " + path + SystemReason(errno));
        }
    }
    if (counts.packets == 0 && path != kStandardStream) {
        // Nothing the machine knows: say what the file is when it is no G-code at all.
        platform::FileResult sniffed;
        const formats::FileKind kind = formats::SniffFile(path, sniffed);
        if (kind == formats::FileKind::Unknown) {
            throw Failure(context.Command() + ": " + path + " holds no G-code line");
        }
        if (kind != formats::FileKind::Gcode) {
            throw Failure(context.Command() + ": " + path + " is " + formats::FileKindName(kind) +
                          ", not G-code");
        }
    }
    if (counts.comments + counts.unknown > 0) {
        std::fprintf(stderr,
                     "%s: skipped %zu of %zu lines: %zu blank or comment, %zu not understood "
                     "(the machine knows G0 G1 G28 G90 G91 G92 M84 M104 M106 M107 M109 M140 "
                     "M190)\n",
                     context.Command().c_str(), counts.comments + counts.unknown, counts.lines,
                     counts.comments, counts.unknown);
    }
    if (!WritePacketsAsHex(stdout, ZEMRMachineControl::GetMachineControl()->GetQueue())) {
        throw Failure(context.Command() + ": cannot write to standard output");
    }
    return kExitSuccess;
}

} // namespace zemrcli
