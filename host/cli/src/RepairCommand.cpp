#include <cli/Commands.h>
#include <cli/JsonOutput.h>
#include <cli/ModelFiles.h>
#include <cli/ModelHealth.h>
#include <cli/Progress.h>
#include <cli/SameFile.h>
#include <cli/SaveGuard.h>
#include <cli/Text.h>

#include <health/MeshRepair.h>

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace zemrcli {

namespace {

// Width of the label column of the text report.
constexpr int kLabelWidth = 28;

struct RepairArguments {
    std::string file;
    std::string output; // the path written: OUT, the model's own file, or "-"
    bool inPlace = false;
    bool json = false;
    health::RepairOptions options;
};

class RepairCommand : public Command {
public:
    void Define(CLI::App& app) override {
        m_outputOption = app.add_option("-o,--output", m_output);
        app.add_flag("--in-place", m_inPlace);
        app.add_flag("--json", m_json);
        m_weldOption = app.add_option("--weld", m_weld);
        m_smallShellsOption = app.add_option("--remove-small-shells", m_smallShells);
        DefineOperands(app, "file");
    }
    int Run(const CLI::App& app, const CommandContext& context) override;

private:
    RepairArguments Finish(const CommandContext& context) const;

    std::string m_output, m_weld, m_smallShells;
    bool m_inPlace = false;
    bool m_json = false;
    CLI::Option* m_outputOption = nullptr;
    CLI::Option* m_weldOption = nullptr;
    CLI::Option* m_smallShellsOption = nullptr;
};

RepairArguments RepairCommand::Finish(const CommandContext& context) const {
    RepairArguments args;
    CheckFileNames(context, m_operands);
    if (m_operands.empty()) {
        context.Fail("no STL file given (see zemr repair --help)");
    }
    if (m_operands.size() > 1) {
        context.Fail("one STL file only: the repair writes one model");
    }
    args.file = m_operands.front();
    args.json = m_json;
    args.inPlace = m_inPlace;
    if (m_outputOption->count() > 0 && m_output.empty()) {
        context.Fail("-o: empty path");
    }
    if (m_inPlace) {
        if (m_outputOption->count() > 0) {
            context.Fail("--in-place and -o exclude each other");
        }
        if (args.file == kStandardStream) {
            context.Fail("--in-place writes the model back over its own file: standard input "
                         "has none");
        }
        args.output = args.file;
    } else if (m_outputOption->count() > 0) {
        args.output = m_output;
        if (args.file != kStandardStream && args.output != kStandardStream &&
            IsSameFile(args.output, args.file)) {
            context.Fail("-o " + args.output + " names the model file " + args.file +
                         " (write the model back with --in-place, or elsewhere with -o)");
        }
    } else {
        context.Fail("no output: give -o OUT, or --in-place to write the model back");
    }
    if (m_weldOption->count() > 0) {
        const double weld = NumberOption(context, "--weld", m_weld);
        if (weld < 0) {
            context.Fail("--weld: bad value '" + m_weld + "' (a distance, 0 or above)");
        }
        args.options.weldDistance = weld;
    }
    if (m_smallShellsOption->count() > 0) {
        const double facets = NumberOption(context, "--remove-small-shells", m_smallShells);
        if (facets < 1 || facets != std::floor(facets) ||
            facets > static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
            context.Fail("--remove-small-shells: bad value '" + m_smallShells +
                         "' (a whole number of facets, 1 or above)");
        }
        args.options.smallShellFacets = static_cast<std::size_t>(facets);
    }
    return args;
}

// "repaired: watertight, oriented, outward", or what is left.
std::string Outcome(const health::RepairReport& report) {
    return report.Complete() ? "watertight, oriented, outward"
                             : "not repaired: " + health::DescribeUnrepaired(report);
}

Json ReportJson(const RepairArguments& args, const health::RepairReport& report) {
    Json repair = Json::object();
    repair["summary"] = health::SummarizeRepair(report);
    for (const health::RepairFigure& f : health::RepairFigures(report)) {
        if (f.count) {
            repair[f.key] = static_cast<std::uint64_t>(f.value);
        } else {
            repair[f.key] = f.value;
        }
    }
    repair["changed"] = report.Changed();
    repair["complete"] = report.Complete();
    repair["unrepaired"] = health::DescribeUnrepaired(report);
    return {{"path", args.file},
            {"output", args.output},
            {"repair", repair},
            {"health", HealthJson(report.after)}};
}

void PrintReport(std::FILE* out, const RepairArguments& args, const health::RepairReport& report) {
    const int w = kLabelWidth;
    std::fprintf(out, "%s\n", args.file.c_str());
    std::fprintf(out, "  %-*s%s\n", w, "repair", health::SummarizeRepair(report).c_str());
    for (const health::RepairFigure& f : health::RepairFigures(report)) {
        if (f.count) {
            std::fprintf(out, "  %-*s%llu\n", w, f.label, static_cast<unsigned long long>(f.value));
        } else if (std::string(f.key).rfind("volume", 0) == 0) {
            std::fprintf(out, "  %-*s%.3f\n", w, f.label, f.value);
        } else {
            std::fprintf(out, "  %-*s%g\n", w, f.label, f.value);
        }
    }
    std::fprintf(out, "  %-*s%s\n", w, "result", Outcome(report).c_str());
    std::fprintf(out, "written %s\n",
                 args.output == kStandardStream ? "to standard output" : args.output.c_str());
}

// Writes the repaired model through the safe replace, or to standard output.
void Save(const CommandContext& context, const std::string& path, const ZEMRGePrint& mesh,
          Progress& progress) {
    ZEMRStlProgress& saving = progress.Saving("saving " + path);
    const SaveGuard guard;
    std::string why;
    if (path == kStandardStream) {
        const TemporaryFile repaired(".stl");
        if (ZEMRPrintMode::GetLoadModeObject()->SaveStl(repaired.Path(), mesh, why, saving) != 1) {
            throw Failure(context.Command() + ": cannot write the temporary file " +
                          repaired.Path() + ": " + why);
        }
        CopyToStandardOutput(context.Command(), repaired.Path());
    } else if (ZEMRPrintMode::GetLoadModeObject()->SaveStl(path, mesh, why, saving) != 1) {
        throw Failure(context.Command() + ": cannot write " + path + ": " + why);
    }
    progress.Done();
}

} // namespace

std::unique_ptr<Command> MakeRepairCommand() {
    return std::make_unique<RepairCommand>();
}

int RepairCommand::Run(const CLI::App& /*app*/, const CommandContext& context) {
    const RepairArguments args = Finish(context);
    Progress progress;
    ZEMRGePrint mesh;
    LoadModelFile(context.Command(), args.file, mesh,
                  progress.Reading("reading " + args.file, 1, 1));
    progress.Step("repairing " + args.file, 1, 1);
    std::vector<Triangle> facets = std::move(mesh.GetGePrint());
    const health::RepairReport report = health::RepairMesh(facets, args.options);
    progress.Done();
    if (!report.error.empty()) {
        throw Failure(context.Command() + ": cannot repair " + args.file + ": " + report.error);
    }
    mesh.SetGePrint(std::move(facets));
    Save(context, args.output, mesh, progress);

    // Standard output may carry the model itself.
    std::FILE* out = args.output == kStandardStream ? stderr : stdout;
    if (args.json) {
        std::fprintf(out, "%s\n", JsonText(ReportJson(args, report)).c_str());
    } else {
        PrintReport(out, args, report);
    }
    if (!report.Complete()) {
        std::fprintf(stderr, "%s: warning: %s is still not printable as a solid: %s\n",
                     context.Command().c_str(), ValidUtf8(args.file).c_str(),
                     health::DescribeUnrepaired(report).c_str());
    }
    return kExitSuccess;
}

} // namespace zemrcli
