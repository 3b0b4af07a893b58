#include <cli/PlateViews.h>

#include <cli/OffPlatformText.h>
#include <cli/SettingsText.h>
#include <cli/Text.h>

#include <entitydb/ZEMRDBPrint.h>

namespace zemrcli {

void WarnSettingProblems(const CommandContext& context, const ZEMRPrintSettings& settings) {
    for (const std::string& warning : SettingWarnings(settings)) {
        std::fprintf(stderr, "%s: %s\n", context.Command().c_str(), Printable(warning).c_str());
    }
}

void WarnNotWatertight(const CommandContext& context, const PlateModel& model) {
    if (model.health.IsWatertight()) {
        return;
    }
    std::fprintf(stderr, "%s: warning: model %d (%s) is not watertight: %s\n",
                 context.Command().c_str(), model.id, Printable(model.file).c_str(),
                 health::DescribeLeaks(model.health).c_str());
}

void WarnOffPlatform(const CommandContext& context, const PlateSession& session) {
    for (const PlateModel& model : session.Models()) {
        if (!model.offPlatform.empty()) {
            std::fprintf(stderr, "%s: warning: model %d (%s) is off the platform: %s\n",
                         context.Command().c_str(), model.id, Printable(model.file).c_str(),
                         OffPlatformText(model.offPlatform).c_str());
        }
    }
}

Json PlateJson(const PlateSession& session, const std::string& written) {
    Json models = Json::array();
    Json leaky = Json::array();
    for (const PlateModel& model : session.Models()) {
        Json ways = Json::array();
        for (const ZEMROffPlatform& way : model.offPlatform) {
            ways.push_back(OffPlatformText(way));
        }
        models.push_back({{"id", model.id},
                          {"name", model.file},
                          {"facets", model.facets},
                          {"min", PointJson(model.min)},
                          {"max", PointJson(model.max)},
                          {"inPlatform", model.offPlatform.empty()},
                          {"offPlatform", ways}});
        if (!model.health.IsWatertight()) {
            leaky.push_back({{"id", model.id},
                             {"name", model.file},
                             {"problems", health::DescribeLeaks(model.health)}});
        }
    }
    return {{"models", models},
            {"output", written},
            {"facets", session.Facets()},
            {"not_watertight", leaky}};
}

void PrintPlateResult(std::FILE* stream, const CommandContext& context, const PlateSession& session,
                      const std::string& written, bool json) {
    WarnOffPlatform(context, session);
    if (json) {
        std::fprintf(stream, "%s\n", JsonText(PlateJson(session, written)).c_str());
        return;
    }
    for (const PlateModel& m : session.Models()) {
        std::fprintf(stream, "%d  %s  (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)  %s\n", m.id,
                     Printable(m.file).c_str(), m.min.x, m.min.y, m.min.z, m.max.x, m.max.y,
                     m.max.z, m.offPlatform.empty() ? "on the platform" : "OFF THE PLATFORM");
    }
    const std::size_t count = session.Models().size();
    std::fprintf(stream, "wrote %s (%zu model%s, %zu facets)\n", Printable(written).c_str(), count,
                 count == 1 ? "" : "s", session.Facets());
}

} // namespace zemrcli
