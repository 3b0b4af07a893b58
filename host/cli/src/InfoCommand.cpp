#include <cli/Commands.h>
#include <cli/JsonOutput.h>
#include <cli/ModelFiles.h>
#include <cli/ModelHealth.h>
#include <cli/Progress.h>
#include <cli/Text.h>

#include <geometry/ZEMRGePrint.h>

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

namespace {

struct FileFacts {
    std::string path;
    std::string format;
    std::uint64_t ignoredTrailingBytes = 0;
    std::size_t normalsRecomputed = 0;
    std::size_t facets = 0;
    ZEMRGePoint3d min, max;
    FootprintBox footprint;
    health::MeshHealth health;
};

// Width of the label column of the text output.
constexpr int kLabelWidth = 21;

FileFacts ReadFacts(const CommandContext& context, const std::string& path,
                    ZEMRStlProgress& progress) {
    ZEMRGePrint mesh;
    ModelLoadNotes notes;
    const ZEMRPrintMode::LoadReport report =
        LoadModelFile(context.Command(), path, mesh, progress, notes);
    FileFacts f;
    f.path = path;
    f.format = FormatName(report.format);
    f.ignoredTrailingBytes = report.ignoredTrailingBytes;
    f.normalsRecomputed = notes.normalsRecomputed;
    f.facets = mesh.GetGePrint().size();
    mesh.GetMinMaxPoint(f.min, f.max);
    f.footprint = SmallestFootprint(ZEMRGeFootprint(mesh));
    f.health = health::CheckMeshHealth(mesh.GetGePrint());
    return f;
}

Json FactsJson(const FileFacts& f) {
    return {
        {"path", f.path},
        {"format", f.format},
        {"ignoredTrailingBytes", f.ignoredTrailingBytes},
        {"normals_recomputed", f.normalsRecomputed},
        {"facets", f.facets},
        {"min", PointJson(f.min)},
        {"max", PointJson(f.max)},
        {"extent",
         PointJson(ZEMRGePoint3d(f.max.x - f.min.x, f.max.y - f.min.y, f.max.z - f.min.z))},
        {"footprint",
         {{"width", f.footprint.width},
          {"depth", f.footprint.depth},
          {"angle", f.footprint.angle}}},
        {"health", HealthJson(f.health)},
    };
}

void PrintFacts(const FileFacts& f) {
    const int w = kLabelWidth;
    std::printf("%s\n", Printable(f.path).c_str());
    std::printf("  %-*s%s\n", w, "format", f.format.c_str());
    if (f.ignoredTrailingBytes > 0) {
        std::printf("  %-*s%llu bytes after the last facet, ignored\n", w, "trailing",
                    static_cast<unsigned long long>(f.ignoredTrailingBytes));
    }
    if (f.normalsRecomputed > 0) {
        std::printf("  %-*s%zu that were not finite, computed from the winding\n", w,
                    "normals recomputed", f.normalsRecomputed);
    }
    std::printf("  %-*s%zu\n", w, "facets", f.facets);
    std::printf("  %-*s(%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)\n", w, "bounds", f.min.x, f.min.y,
                f.min.z, f.max.x, f.max.y, f.max.z);
    std::printf("  %-*s%.3f x %.3f x %.3f\n", w, "extent", f.max.x - f.min.x, f.max.y - f.min.y,
                f.max.z - f.min.z);
    std::printf("  %-*s%.3f x %.3f at %.1f degrees\n", w, "footprint", f.footprint.width,
                f.footprint.depth, f.footprint.angle);
    PrintHealthLines(f.health, w);
}

class InfoCommand : public Command {
public:
    void Define(CLI::App& app) override {
        app.add_flag("--json", m_json);
        DefineOperands(app, "files");
    }
    int Run(const CLI::App& app, const CommandContext& context) override;

private:
    bool m_json = false;
};

} // namespace

std::unique_ptr<Command> MakeInfoCommand() {
    return std::make_unique<InfoCommand>();
}

int InfoCommand::Run(const CLI::App& /*app*/, const CommandContext& context) {
    const std::vector<std::string>& files = m_operands;
    CheckFileNames(context, files);
    CheckStandardInputOnce(context, files);
    if (files.empty()) {
        context.Fail("no STL file given (see zemr info --help)");
    }

    // Every file is reported: its facts, or why it could not be read.
    Json list = Json::array();
    bool failed = false;
    Progress progress;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ZEMRStlProgress& reading = progress.Reading("reading " + files[i], static_cast<int>(i + 1),
                                                    static_cast<int>(files.size()));
        try {
            const FileFacts facts = ReadFacts(context, files[i], reading);
            if (m_json) {
                list.push_back(FactsJson(facts));
            } else {
                progress.Done();
                PrintFacts(facts);
            }
        } catch (const Failure& error) {
            failed = true;
            progress.Done();
            std::string why = error.what();
            if (why.rfind(context.Command() + ": ", 0) == 0) {
                why.erase(0, context.Command().size() + 2);
            }
            std::fprintf(stderr, "%s: %s\n", context.Command().c_str(), Printable(why).c_str());
            list.push_back({{"path", files[i]}, {"error", why}});
        }
    }
    progress.Done();
    if (m_json) {
        std::printf("%s\n", JsonText(Json{{"files", list}}).c_str());
    }
    return failed ? kExitFailure : kExitSuccess;
}

} // namespace zemrcli
