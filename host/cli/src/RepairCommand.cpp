#include <cli/Commands.h>
#include <cli/JsonOutput.h>
#include <cli/ModelFiles.h>
#include <cli/ModelHealth.h>
#include <cli/PlateRun.h>
#include <cli/PlateSession.h>
#include <cli/PlateViews.h>
#include <cli/Text.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

namespace {

// Width of the label column of the text report.
constexpr int kLabelWidth = 28;

class RepairCommand : public Command {
public:
    void Define(CLI::App& app) override {
        m_outputOption = app.add_option("-o,--output", m_output);
        app.add_flag("--in-place", m_inPlace);
        app.add_flag("--force", m_force);
        app.add_flag("--json", m_json);
        m_weldOption = app.add_option("--weld", m_weld);
        m_smallShellsOption = app.add_option("--remove-small-shells", m_smallShells);
        DefineOperands(app, "file");
    }
    int Run(const CLI::App& app, const CommandContext& context) override;

private:
    // The plate's work for the one file: repaired as it loads, no edit, left where it is.
    PlateOptions Finish(const CommandContext& context) const;

    std::string m_output, m_weld, m_smallShells;
    bool m_inPlace = false;
    bool m_force = false;
    bool m_json = false;
    CLI::Option* m_outputOption = nullptr;
    CLI::Option* m_weldOption = nullptr;
    CLI::Option* m_smallShellsOption = nullptr;
};

PlateOptions RepairCommand::Finish(const CommandContext& context) const {
    CheckFileNames(context, m_operands);
    if (m_operands.empty()) {
        context.Fail("no model file given (see zemr repair --help)");
    }
    if (m_operands.size() > 1) {
        context.Fail("one model file only: the repair writes what one file holds");
    }
    PlateOptions options;
    options.files = m_operands;
    const std::string& file = m_operands.front();
    options.json = m_json;
    options.inPlace = m_inPlace;
    options.force = m_force;
    options.keepZ = true;
    if (m_outputOption->count() > 0 && m_output.empty()) {
        context.Fail("-o: empty path");
    }
    if (m_inPlace) {
        if (m_outputOption->count() > 0) {
            context.Fail("--in-place and -o exclude each other");
        }
        if (file == kStandardStream) {
            context.Fail("--in-place writes the model back over its own file: standard input "
                         "has none");
        }
        options.modelPath = file;
    } else if (m_outputOption->count() > 0) {
        options.output = m_output;
        options.modelPath = m_output;
    } else {
        context.Fail("no output: give -o OUT, or --in-place to write the model back");
    }
    CheckOutputsDistinct(context, options);
    options.load =
        ParseLoadOptions(context, m_weldOption, m_weld, m_smallShellsOption, m_smallShells, true);
    return options;
}

Json ReportJson(const PlateOptions& options, const PlateSession& session) {
    Json models = Json::array();
    for (const PlateModel& model : session.Models()) {
        models.push_back({{"name", model.name},
                          {"repair", RepairJson(*model.repair)},
                          {"health", HealthJson(model.health)}});
    }
    return {{"path", options.files.front()}, {"output", options.modelPath}, {"models", models}};
}

void PrintReport(std::FILE* out, const PlateOptions& options, const PlateSession& session) {
    for (const PlateModel& model : session.Models()) {
        std::fprintf(out, "%s\n", Printable(model.name).c_str());
        PrintRepairLines(out, *model.repair, kLabelWidth);
    }
    PrintWroteLine(out, options.modelPath, "", session.Models().size(), session.Facets());
}

} // namespace

std::unique_ptr<Command> MakeRepairCommand() {
    return std::make_unique<RepairCommand>();
}

int RepairCommand::Run(const CLI::App& /*app*/, const CommandContext& context) {
    const PlateOptions options = Finish(context);
    PlateSession session(context, ZEMRPrintSettings::Read());
    RunPlate(session, context, options);
    // Standard output may carry the model itself.
    std::FILE* out = options.modelPath == kStandardStream ? stderr : stdout;
    if (options.json) {
        std::fprintf(out, "%s\n", JsonText(ReportJson(options, session)).c_str());
    } else {
        PrintReport(out, options, session);
    }
    return kExitSuccess;
}

} // namespace zemrcli
