// The command line of the prusa-slicer program (Debian package prusa-slicer).
#include <cli/CommandLine.h>
#include <cli/SlicerBackend.h>
#include <cli/Text.h>

#include <platform/Module.h>
#include <platform/WindowsArgument.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace zemrcli {

namespace {

constexpr const char* kProgramName = "prusa-slicer";
constexpr const char* kPackage = "prusa-slicer";
// Environment variable naming the program when --slicer-path does not.
constexpr const char* kProgramVariable = "ZEMR_PRUSA_SLICER";
// The raft of --raft: raft layers under the model.
constexpr int kRaftLayers = 2;
constexpr double kMaxInfillPercent = 100.0;

constexpr bool kWindows = platform::kPathSeparator == u'\\';

bool IsExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    using std::filesystem::perms;
    return std::filesystem::is_regular_file(status) &&
           (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
               perms::none;
}

bool HasDirectory(const std::string& name) {
    return name.find('/') != std::string::npos ||
           (kWindows && name.find('\\') != std::string::npos);
}

// The program name looked up as the shell would: a name with a directory as
// it stands, otherwise in each folder of PATH. Empty when not found.
std::string LookUp(const std::string& name) {
    if (HasDirectory(name)) {
        return IsExecutableFile(name) ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    if (path == nullptr) {
        return {};
    }
    const char separator = kWindows ? ';' : ':';
    std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(separator, start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        // An empty entry is the current folder.
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        for (const char* suffix : {"", kWindows ? ".exe" : ""}) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / (name + suffix);
            if (IsExecutableFile(candidate)) {
                return candidate.string();
            }
            if (!kWindows) {
                break;
            }
        }
        start = end + 1;
    }
    return {};
}

// The shortest text that reads back as the value.
std::string Number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The argument as a POSIX shell (or, on Windows, a command-line parser) reads
// it back.
std::string QuoteForShell(const std::string& arg) {
    return kWindows ? platform::QuoteWindowsArgument(arg) : QuotePosixArgument(arg);
}

// The config file --profile names: the name itself, or with ".ini" added.
std::string ProfileFile(const std::string& name) {
    for (const std::string& candidate : {name, name + ".ini"}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return {};
}

class PrusaSlicerBackend : public SlicerBackend {
public:
    const char* ProgramOption() const override { return "--slicer-path"; }

    void CheckOptions(const SliceJob& job) const override {
        const SliceSettings& s = job.settings;
        if (s.infill) {
            const auto value = ParseNumber(*s.infill);
            if (!value || *value < 0 || *value > kMaxInfillPercent) {
                throw UsageError(job.command + ": --infill: bad value '" + *s.infill +
                                 "' (prusa-slicer takes the infill density in percent, 0 to 100)");
            }
        }
        if (s.shells) {
            const auto value = ParseNumber(*s.shells);
            if (!value || *value < 0 || std::floor(*value) != *value) {
                throw UsageError(job.command + ": --shells: bad value '" + *s.shells +
                                 "' (prusa-slicer takes a whole number of perimeters)");
            }
        }
        if (s.profile && ProfileFile(*s.profile).empty()) {
            std::fprintf(
                stderr, "%s: no config file %s or %s.ini: prusa-slicer's own settings are used\n",
                job.command.c_str(), Printable(*s.profile).c_str(), Printable(*s.profile).c_str());
        }
    }

    std::string FindProgram(const SliceJob& job) const override {
        const std::string wanted = Wanted(job);
        std::string found = LookUp(wanted);
        if (!found.empty()) {
            return found;
        }
        if (wanted == kProgramName) {
            throw Failure(job.command + ": " + kProgramName +
                          " is not installed (install the Debian package " + kPackage +
                          ", or name the program with --slicer-path or " + kProgramVariable + ")");
        }
        throw Failure(job.command + ": the slicer " + ValidUtf8(wanted) +
                      " is missing or not executable (named by " +
                      (job.program.empty() ? kProgramVariable : "--slicer-path") + ")");
    }

    std::vector<std::string> Arguments(const SliceJob& job,
                                       const std::string& program) const override {
        const SliceSettings& s = job.settings;
        const double width = job.platform.width;
        const double depth = job.platform.depth;
        std::vector<std::string> argv = {program.empty() ? Wanted(job) : program, "--export-gcode"};
        // The models stay where the plate put them: no arranging, and the
        // platform's centre (its origin) moved to the bed's centre.
        argv.emplace_back("--dont-arrange");
        argv.push_back("--bed-shape=0x0," + Number(width) + "x0," + Number(width) + "x" +
                       Number(depth) + ",0x" + Number(depth));
        argv.push_back("--max-print-height=" + Number(job.platform.height));
        argv.push_back("--align-xy=" + Number(job.modelMinX + width / 2) + "," +
                       Number(job.modelMinY + depth / 2));
        if (s.profile) {
            if (const std::string file = ProfileFile(*s.profile); !file.empty()) {
                argv.emplace_back("--load");
                argv.push_back(file);
            }
        }
        if (s.layerHeight) {
            argv.push_back("--layer-height=" + *s.layerHeight);
        }
        if (s.infill) {
            argv.push_back("--fill-density=" + *s.infill + "%");
        }
        if (s.shells) {
            argv.push_back("--perimeters=" + *s.shells);
        }
        if (s.feedRate) {
            argv.push_back("--perimeter-speed=" + *s.feedRate);
            argv.push_back("--infill-speed=" + *s.feedRate);
        }
        if (s.raft) {
            argv.push_back("--raft-layers=" + std::to_string(*s.raft ? kRaftLayers : 0));
        }
        if (s.support) {
            if (*s.support == SupportNone) {
                argv.emplace_back("--no-support-material");
            } else {
                argv.emplace_back("--support-material");
                argv.emplace_back(*s.support == SupportExteriorOnly
                                      ? "--support-material-buildplate-only"
                                      : "--no-support-material-buildplate-only");
            }
        }
        if (s.perimeterFirst) {
            // Both orders print the infill after the shells.
            argv.emplace_back(*s.perimeterFirst ? "--external-perimeters-first"
                                                : "--no-external-perimeters-first");
            argv.emplace_back("--no-infill-first");
        }
        argv.emplace_back("--output");
        argv.push_back(GcodePath(job));
        // A file name that starts with '-' would read as an option.
        argv.push_back(job.model.starts_with('-') ? "./" + job.model : job.model);
        return argv;
    }

    std::string CommandLine(const SliceJob& job) const override {
        std::string line;
        for (const std::string& arg : Arguments(job, {})) {
            if (!line.empty()) {
                line += ' ';
            }
            line += QuoteForShell(arg);
        }
        return line;
    }

    std::string GcodePath(const SliceJob& job) const override {
        if (!job.gcode.empty()) {
            return job.gcode;
        }
        return std::filesystem::path(job.model).replace_extension(".gcode").string();
    }

private:
    // The program asked for: --slicer-path, the environment, or the name.
    static std::string Wanted(const SliceJob& job) {
        if (!job.program.empty()) {
            return job.program;
        }
        if (const char* fromEnvironment = std::getenv(kProgramVariable);
            fromEnvironment && *fromEnvironment) {
            return fromEnvironment;
        }
        return kProgramName;
    }
};

} // namespace

std::unique_ptr<SlicerBackend> MakePrusaSlicerBackend() {
    return std::make_unique<PrusaSlicerBackend>();
}

} // namespace zemrcli
