#include "Commands.h"
#include "GcodeReader.h"

#include <common/ZEMRMachineControl.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace zemrcli {

namespace {

class GcodeCommand : public Command {
public:
    void Define(CLI::App& app) override { DefineOperands(app, "file"); }
    int Run(const CLI::App& app, const CommandContext& context) override;
};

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
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        throw Failure(context.Command() + ": cannot read " + path + ": the file does not exist");
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw Failure(context.Command() + ": cannot read " + path + ": not a regular file");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw Failure(context.Command() + ": cannot read " + path);
    }
    const GcodeCounts counts = QueueGcode(in);
    if (in.bad()) {
        throw Failure(context.Command() + ": cannot read " + path);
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
