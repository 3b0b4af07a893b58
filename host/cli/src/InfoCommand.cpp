#include <cli/Commands.h>
#include <cli/JsonOutput.h>
#include <cli/ModelFiles.h>
#include <cli/ModelHealth.h>
#include <cli/ModelSource.h>
#include <cli/PlateArguments.h>
#include <cli/Progress.h>
#include <cli/Text.h>

#include <fileio/ZEMRPrintSettings.h>
#include <geometry/ZEMRGePrint.h>

#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

namespace {

// One model of a file that holds several (a 3MF's build items).
struct ItemFacts {
    std::string name;
    std::size_t facets = 0;
    ZEMRGePoint3d min, max;
};

struct FileFacts {
    std::string path;
    std::string format;
    std::uint64_t ignoredTrailingBytes = 0;
    std::size_t normalsRecomputed = 0;
    std::size_t ignored = 0;      // 3MF and OBJ content that was skipped
    std::vector<ItemFacts> items; // a 3MF's build items
    std::size_t facets = 0;
    ZEMRGePoint3d min, max;
    FootprintBox footprint;
    health::MeshHealth health;
};

// Width of the label column of the text output.
constexpr int kLabelWidth = 21;

FileFacts ReadFacts(const CommandContext& context, const std::string& path,
                    const formats::BedSize& bed, const health::HealthOptions& check,
                    ZEMRStlProgress& progress) {
    // A 3MF's build items stand where the platform of the settings places them, as plate
    // puts them.
    const SourceFile source = ReadModelFile(context.Command(), path, bed, progress);
    FileFacts f;
    f.path = path;
    f.format = FormatName(source.format);
    f.ignoredTrailingBytes = source.stl.ignoredTrailingBytes;
    f.normalsRecomputed = source.notes.normalsRecomputed;
    f.ignored = source.ignored.Total();
    // The file's facts are those of all its models together.
    ZEMRGePrint mesh;
    for (const SourceModel& model : source.models) {
        if (source.format == SourceFile::Format::ThreeMf) {
            ItemFacts item;
            item.name = model.name;
            item.facets = model.mesh.GetGePrint().size();
            model.mesh.GetMinMaxPoint(item.min, item.max);
            f.items.push_back(item);
        }
        mesh.Merge(&model.mesh);
    }
    f.facets = mesh.GetGePrint().size();
    mesh.GetMinMaxPoint(f.min, f.max);
    f.footprint = SmallestFootprint(ZEMRGeFootprint(mesh));
    f.health = health::CheckMeshHealth(mesh.GetGePrint(), check);
    return f;
}

Json FactsJson(const FileFacts& f) {
    Json json = {
        {"path", f.path},
        {"format", f.format},
        {"ignored_trailing_bytes", f.ignoredTrailingBytes},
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
    if (!f.items.empty()) {
        Json items = Json::array();
        for (const ItemFacts& item : f.items) {
            items.push_back({{"name", item.name},
                             {"facets", item.facets},
                             {"min", PointJson(item.min)},
                             {"max", PointJson(item.max)}});
        }
        json["items"] = items;
    }
    if (f.ignored > 0) {
        json["ignored"] = f.ignored;
    }
    return json;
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
    std::printf("  %-*s(%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f) mm\n", w, "bounds", f.min.x,
                f.min.y, f.min.z, f.max.x, f.max.y, f.max.z);
    std::printf("  %-*s%.3f x %.3f x %.3f mm\n", w, "extent", f.max.x - f.min.x, f.max.y - f.min.y,
                f.max.z - f.min.z);
    std::printf("  %-*s%.3f x %.3f mm at %.1f degrees\n", w, "footprint", f.footprint.width,
                f.footprint.depth, f.footprint.angle);
    for (std::size_t i = 0; i < f.items.size(); ++i) {
        const ItemFacts& item = f.items[i];
        std::printf("  %-*s%s: %zu facets, (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f) mm\n", w,
                    ("build item " + std::to_string(i + 1)).c_str(), Printable(item.name).c_str(),
                    item.facets, item.min.x, item.min.y, item.min.z, item.max.x, item.max.y,
                    item.max.z);
    }
    if (f.ignored > 0) {
        std::printf("  %-*s%zu materials, colours, thumbnails and the like, ignored\n", w,
                    "ignored", f.ignored);
    }
    PrintHealthLines(f.health, w);
}

class InfoCommand : public Command {
public:
    void Define(CLI::App& app) override {
        app.add_flag("--json", m_json);
        m_weldOption = app.add_option("--weld", m_weld);
        DefineOperands(app, "files");
    }
    int Run(const CLI::App& app, const CommandContext& context) override;

private:
    bool m_json = false;
    std::string m_weld;
    CLI::Option* m_weldOption = nullptr;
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

    const health::HealthOptions check =
        ParseLoadOptions(context, m_weldOption, m_weld, nullptr, "", false).health;

    // Every file is reported: its facts, or why it could not be read.
    Json list = Json::array();
    bool failed = false;
    const ZEMRPrintSettings settings = ZEMRPrintSettings::Read();
    const formats::BedSize bed{settings.width, settings.depth};
    Progress progress;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ZEMRStlProgress& reading = progress.Reading("reading " + files[i], static_cast<int>(i + 1),
                                                    static_cast<int>(files.size()));
        try {
            const FileFacts facts = ReadFacts(context, files[i], bed, check, reading);
            if (m_json) {
                list.push_back(FactsJson(facts));
            } else {
                progress.Done();
                PrintFacts(facts);
            }
        } catch (const Failure& error) {
            failed = true;
            progress.Done();
            const std::string why = context.Reason(error);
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
