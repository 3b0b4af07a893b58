// The library's slicer command line, as the library builds it.
#include <cli/CommandLine.h>
#include <cli/SlicerBackend.h>
#include <cli/Text.h>

#include <platform/WindowsArgument.h>

#include <cstdlib>
#include <filesystem>

namespace zemrcli {

namespace {

// Environment variable naming the interpreter that slice --run starts.
constexpr const char* kPythonVariable = "ZEMR_PYTHON";

bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

class SkeinforgeBackend : public SlicerBackend {
public:
    const char* ProgramOption() const override { return "--python"; }

    void CheckOptions(const SliceJob& job) const override {
        if (!job.gcode.empty()) {
            throw UsageError(job.command +
                             ": --gcode: the skeinforge slicer names its own G-code file");
        }
    }

    std::string FindProgram(const SliceJob& job) const override {
        std::vector<std::string> argv = LibraryArguments(job);
        std::string interpreter = argv.empty() ? std::string() : argv[0];
        if (!job.program.empty()) {
            interpreter = job.program;
        } else if (const char* fromEnvironment = std::getenv(kPythonVariable);
                   fromEnvironment && *fromEnvironment) {
            interpreter = fromEnvironment;
        }
        if (interpreter.empty() || !IsFile(interpreter)) {
            throw Failure(job.command + ": the Python interpreter " +
                          (interpreter.empty() ? std::string("(none)") : interpreter) +
                          " is missing (give another with --python or " + kPythonVariable + ")");
        }
        // The script follows the interpreter's "-u".
        if (argv.size() < 3 || !IsFile(argv[2])) {
            throw Failure(job.command + ": the slicer script " +
                          (argv.size() < 3 ? std::string("(none)") : argv[2]) + " is missing");
        }
        return interpreter;
    }

    std::vector<std::string> Arguments(const SliceJob& job,
                                       const std::string& program) const override {
        std::vector<std::string> argv = LibraryArguments(job);
        if (!program.empty() && !argv.empty()) {
            argv[0] = program;
        }
        argv.push_back(job.model);
        return argv;
    }

    std::string CommandLine(const SliceJob& job) const override {
        Apply(job.settings);
        return Narrow(ZEMRSkfParameterCmdLines::getInstance()->GetSkeinforgeCmdLiens()) + " " +
               platform::QuoteWindowsArgument(job.model);
    }

    std::string GcodePath(const SliceJob&) const override { return {}; }

private:
    // Puts the settings given into the library's slicing choices.
    static void Apply(const SliceSettings& settings) {
        ZEMRSkfParameterCmdLines* commandLines = ZEMRSkfParameterCmdLines::getInstance();
        SkeinforgeParameter p = commandLines->GetSkeinforgeParameter();
        if (settings.profile) {
            p.ProfileName = Widen(*settings.profile);
        }
        if (settings.raft) {
            p.Raft = *settings.raft ? 1 : 0;
        }
        if (settings.support) {
            p.Support = *settings.support;
        }
        if (settings.infill) {
            p.InfillSolidity = Widen(*settings.infill);
        }
        if (settings.layerHeight) {
            p.LayerHeight = Widen(*settings.layerHeight);
        }
        if (settings.shells) {
            p.ExtraShells = Widen(*settings.shells);
        }
        if (settings.feedRate) {
            p.FeedRate = Widen(*settings.feedRate);
        }
        if (settings.perimeterFirst) {
            p.PerimeterFirst = *settings.perimeterFirst ? 1 : 0;
        }
        commandLines->SetSkeinforgePrameter(p);
    }

    // The library's argument vector, without the model file.
    static std::vector<std::string> LibraryArguments(const SliceJob& job) {
        Apply(job.settings);
        std::vector<std::string> argv;
        for (const CString& arg : ZEMRSkfParameterCmdLines::getInstance()->GetSkeinforgeCmdArgs()) {
            argv.push_back(Narrow(arg));
        }
        return argv;
    }
};

} // namespace

std::unique_ptr<SlicerBackend> MakeSkeinforgeBackend() {
    return std::make_unique<SkeinforgeBackend>();
}

} // namespace zemrcli
