#include "Commands.h"
#include "JsonOutput.h"
#include "ModelFiles.h"
#include "Progress.h"

#include <geometry/ZEMRGePrint.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

namespace {

struct FileFacts {
    std::string path;
    std::string format;
    std::size_t facets = 0;
    ZEMRGePoint3d min, max;
    FootprintBox footprint;
};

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

    std::vector<FileFacts> facts;
    Progress progress;
    for (std::size_t i = 0; i < files.size(); ++i) {
        progress.Step("reading " + files[i], static_cast<int>(i + 1),
                      static_cast<int>(files.size()));
        ZEMRGePrint mesh;
        FileFacts f;
        f.format = LoadModelFile(context.Command(), files[i], mesh);
        f.path = files[i];
        f.facets = mesh.GetGePrint().size();
        mesh.GetMinMaxPoint(f.min, f.max);
        f.footprint = SmallestFootprint(mesh);
        facts.push_back(f);
    }
    progress.Done();

    if (m_json) {
        Json list = Json::array();
        for (const FileFacts& f : facts) {
            list.push_back({
                {"path", f.path},
                {"format", f.format},
                {"facets", f.facets},
                {"min", PointJson(f.min)},
                {"max", PointJson(f.max)},
                {"extent",
                 PointJson(ZEMRGePoint3d(f.max.x - f.min.x, f.max.y - f.min.y, f.max.z - f.min.z))},
                {"footprint",
                 {{"width", f.footprint.width},
                  {"depth", f.footprint.depth},
                  {"angle", f.footprint.angle}}},
            });
        }
        std::printf("%s\n", JsonText(Json{{"files", list}}).c_str());
        return kExitSuccess;
    }
    for (const FileFacts& f : facts) {
        std::printf("%s\n", f.path.c_str());
        std::printf("  format     %s\n", f.format.c_str());
        std::printf("  facets     %zu\n", f.facets);
        std::printf("  bounds     (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)\n", f.min.x, f.min.y,
                    f.min.z, f.max.x, f.max.y, f.max.z);
        std::printf("  extent     %.3f x %.3f x %.3f\n", f.max.x - f.min.x, f.max.y - f.min.y,
                    f.max.z - f.min.z);
        std::printf("  footprint  %.3f x %.3f at %.1f degrees\n", f.footprint.width,
                    f.footprint.depth, f.footprint.angle);
    }
    return kExitSuccess;
}

} // namespace zemrcli
