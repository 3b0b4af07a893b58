#include <cli/SlicerBackend.h>

#include <cli/CommandLine.h>

#include <platform/Process.h>

#include <cstdio>

namespace zemrcli {

std::unique_ptr<SlicerBackend> MakeSlicerBackend(const std::string& name) {
    if (name == "skeinforge") {
        return MakeSkeinforgeBackend();
    }
    if (name == "prusa-slicer") {
        return MakePrusaSlicerBackend();
    }
    return nullptr;
}

void RunSlicerProgram(const std::string& command, const std::vector<std::string>& args) {
    // What this process printed comes before the slicer's own output.
    std::fflush(stdout);
    std::fflush(stderr);
    std::string why;
    const int status = platform::RunProgram(args, {}, why);
    if (status < 0) {
        throw Failure(command + ": " + why);
    }
    if (status != 0) {
        throw Failure(command + ": the slicer failed with exit status " + std::to_string(status));
    }
}

} // namespace zemrcli
