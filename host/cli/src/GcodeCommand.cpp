#include "Commands.h"

#include <common/ZEMRCommon.h>
#include <common/ZEMRMachineControl.h>

#include <algorithm>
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
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        ZEMRCAD::AddPackage(line);
    }
    if (in.bad()) {
        throw Failure(args.Command() + ": cannot read " + path);
    }
    for (const Package& package : ZEMRMachineControl::GetMachineControl()->GetQueue()) {
        std::string hex;
        const int length = std::clamp(package.Length, 0, static_cast<int>(sizeof package.Data));
        for (int i = 0; i < length; ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%s%02x", i ? " " : "",
                          static_cast<unsigned char>(package.Data[i]));
            hex += byte;
        }
        std::printf("%s\n", hex.c_str());
    }
    return kExitSuccess;
}

} // namespace zemrcli
