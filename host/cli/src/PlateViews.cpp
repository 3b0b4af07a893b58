#include <cli/PlateViews.h>

#include <cli/ModelFiles.h>
#include <cli/ModelHealth.h>
#include <cli/OffPlatformText.h>
#include <cli/SettingsText.h>
#include <cli/Text.h>

#include <entitydb/ZEMRDBPrint.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zemrcli {

void WarnSettingProblems(const CommandContext& context, const ZEMRPrintSettings& settings) {
    for (const std::string& warning : SettingWarnings(settings)) {
        std::fprintf(stderr, "%s: %s\n", context.Command().c_str(), Printable(warning).c_str());
    }
}

std::vector<std::string> LoadWarnings(const CommandContext& context, const PlateModel& model) {
    std::vector<std::string> lines;
    if (std::string note = RecomputedNormalsNote(
            context.Command(), std::to_string(model.id) + " (" + model.name + ")", model.loadNotes);
        !note.empty()) {
        lines.push_back(std::move(note));
    }
    const std::string start = context.Command() + ": warning: model " + std::to_string(model.id) +
                              " (" + Printable(model.name) + ")";
    if (model.repair && !model.repair->Complete()) {
        lines.push_back(start + " is still not printable as a solid: " +
                        health::DescribeUnrepaired(*model.repair));
        return lines;
    }
    if (!model.health.IsWatertight()) {
        lines.push_back(start + " is not watertight: " + health::DescribeLeaks(model.health));
    }
    if (model.health.IsInsideOut()) {
        lines.push_back(start + " is inside out: " + health::DescribeInsideOut(model.health) +
                        " (--repair turns it)");
    }
    return lines;
}

std::string LostInPlace(const PlateSession& session) {
    const auto& models = session.Models();
    if (models.empty()) {
        return {};
    }
    // One file gave them all: its header and colours are the first's, its skipped content
    // the same for each.
    const PlateModel& model = models.front();
    std::vector<std::string> lost;
    if (!model.load.headerText.empty()) {
        // Bytes a colour word holds are no text: shown as \xNN.
        std::string shown;
        for (const char c : model.load.headerText) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F) {
                shown += c;
            } else {
                static const char kHex[] = "0123456789abcdef";
                shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
            }
        }
        lost.push_back("the header text \"" + shown + "\"");
    }
    std::uint64_t colours = 0;
    for (const PlateModel& each : models) {
        colours += each.load.attributeFacets;
    }
    if (colours > 0) {
        lost.push_back("the attribute bytes (colours) of " + std::to_string(colours) +
                       (colours == 1 ? " facet" : " facets"));
    }
    const formats::IgnoredContent& ignored = model.ignored;
    for (const auto& [count, what] :
         {std::pair{ignored.materials, "materials"}, std::pair{ignored.colours, "colours"},
          std::pair{ignored.textures, "textures"}, std::pair{ignored.thumbnails, "thumbnails"},
          std::pair{ignored.metadata, "metadata entries"}, std::pair{ignored.groups, "groups"},
          std::pair{ignored.other, "other parts"}}) {
        if (count > 0) {
            lost.push_back(std::string(what) + " (" + std::to_string(count) + ")");
        }
    }
    std::string text;
    for (std::size_t i = 0; i < lost.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == lost.size() ? " and " : ", ") + lost[i];
    }
    return text;
}

void WarnOverlaps(const CommandContext& context, const PlateSession& session) {
    const auto& models = session.Models();
    for (const PlateModel& model : models) {
        for (const int other : model.overlaps) {
            if (other < model.id) {
                continue; // said with the other
            }
            const auto found = std::find_if(models.begin(), models.end(),
                                            [other](const PlateModel& m) { return m.id == other; });
            std::fprintf(stderr,
                         "%s: warning: models %d (%s) and %d (%s) overlap seen from above: they "
                         "print as one where they meet (--arrange spreads them)\n",
                         context.Command().c_str(), model.id, Printable(model.name).c_str(), other,
                         Printable(found->name).c_str());
        }
    }
}

void WarnOffPlatform(const CommandContext& context, const PlateSession& session) {
    for (const PlateModel& model : session.Models()) {
        if (!model.offPlatform.empty()) {
            std::fprintf(stderr, "%s: warning: model %d (%s) is off the platform: %s\n",
                         context.Command().c_str(), model.id, Printable(model.name).c_str(),
                         OffPlatformText(model.offPlatform).c_str());
        }
    }
}

Json PlateJson(const PlateSession& session, const std::string& written,
               const std::string& preview) {
    Json models = Json::array();
    Json leaky = Json::array();
    Json insideOut = Json::array();
    for (const PlateModel& model : session.Models()) {
        Json ways = Json::array();
        for (const ZEMROffPlatform& way : model.offPlatform) {
            ways.push_back(OffPlatformText(way));
        }
        models.push_back({{"id", model.id},
                          {"name", model.name},
                          {"facets", model.facets},
                          {"min", PointJson(model.min)},
                          {"max", PointJson(model.max)},
                          {"in_platform", model.offPlatform.empty()},
                          {"off_platform", ways}});
        if (model.repair) {
            models.back()["repair"] = RepairJson(*model.repair);
        }
        if (session.PlateCount() > 0) {
            models.back()["plate"] = model.plate > 0 ? Json(model.plate) : Json(nullptr);
        }
        models.back()["overlaps"] = model.overlaps;
        if (!model.health.IsWatertight()) {
            leaky.push_back({{"id", model.id},
                             {"name", model.name},
                             {"problems", health::DescribeLeaks(model.health)}});
        }
        if (model.health.IsInsideOut()) {
            insideOut.push_back({{"id", model.id},
                                 {"name", model.name},
                                 {"problems", health::DescribeInsideOut(model.health)}});
        }
    }
    Json document = {{"models", models},
                     {"output", written},
                     {"preview", preview.empty() ? Json(nullptr) : Json(preview)},
                     {"facets", session.Facets()},
                     {"not_watertight", leaky},
                     {"inside_out", insideOut}};
    if (session.PlateCount() > 0) {
        Json plates = Json::array();
        for (int plate = 1; plate <= session.PlateCount(); ++plate) {
            Json ids = Json::array();
            std::size_t facets = 0;
            for (const PlateModel& model : session.Models()) {
                if (model.plate == plate) {
                    ids.push_back(model.id);
                    facets += model.facets;
                }
            }
            plates.push_back(
                {{"plate", plate},
                 {"output", PlateFileName(written, plate)},
                 {"preview", preview.empty() ? Json(nullptr) : Json(PlateFileName(preview, plate))},
                 {"models", ids},
                 {"facets", facets}});
        }
        document["plates"] = plates;
    }
    return document;
}

void PrintWroteLine(std::FILE* stream, const std::string& file, const std::string& what,
                    std::size_t models, std::size_t facets) {
    std::fprintf(stream, "wrote %s (%s%zu model%s, %zu facet%s)\n",
                 file == kStandardStream ? "to standard output" : Printable(file).c_str(),
                 what.c_str(), models, models == 1 ? "" : "s", facets, facets == 1 ? "" : "s");
}

void PrintPlateResult(std::FILE* stream, const CommandContext& context, const PlateSession& session,
                      const std::string& written, const std::string& preview, bool json) {
    WarnOffPlatform(context, session);
    if (json) {
        std::fprintf(stream, "%s\n", JsonText(PlateJson(session, written, preview)).c_str());
        return;
    }
    // One row per model, in columns: id, name, each coordinate of the bounds (mm), where it
    // stands.
    const auto number = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3f", value);
        return std::string(text);
    };
    std::size_t idWidth = 0, nameWidth = 0;
    std::size_t widths[6] = {};
    for (const PlateModel& m : session.Models()) {
        idWidth = std::max(idWidth, std::to_string(m.id).size());
        nameWidth = std::max(nameWidth, Columns(Printable(m.name)));
        const double values[6] = {m.min.x, m.min.y, m.min.z, m.max.x, m.max.y, m.max.z};
        for (int k = 0; k < 6; ++k) {
            widths[k] = std::max(widths[k], number(values[k]).size());
        }
    }
    for (const PlateModel& m : session.Models()) {
        const std::string name = Printable(m.name);
        std::string row = std::string(idWidth - std::to_string(m.id).size(), ' ') +
                          std::to_string(m.id) + "  " + name +
                          std::string(nameWidth - Columns(name), ' ') + "  ";
        const double values[6] = {m.min.x, m.min.y, m.min.z, m.max.x, m.max.y, m.max.z};
        for (int k = 0; k < 6; ++k) {
            const std::string text = number(values[k]);
            row += k == 0 ? "(" : k == 3 ? ") to (" : ", ";
            row += std::string(widths[k] - text.size(), ' ');
            row += text;
        }
        row += ") mm  ";
        row += m.offPlatform.empty() ? "on the platform" : "OFF THE PLATFORM";
        if (session.PlateCount() > 0) {
            row += m.plate > 0 ? "  plate " + std::to_string(m.plate) : "  on no plate";
        }
        std::fprintf(stream, "%s\n", row.c_str());
    }
    for (const PlateModel& m : session.Models()) {
        if (m.repair) {
            std::fprintf(stream, "model %d repaired: %s\n", m.id,
                         health::SummarizeRepair(*m.repair).c_str());
        }
    }
    const auto wrote = [stream](const std::string& file, const std::string& what, std::size_t count,
                                std::size_t facets) {
        PrintWroteLine(stream, file, what, count, facets);
    };
    if (session.PlateCount() == 0) {
        wrote(written, "", session.Models().size(), session.Facets());
        if (!preview.empty()) {
            std::fprintf(stream, "wrote %s (the top view)\n", Printable(preview).c_str());
        }
        return;
    }
    for (int plate = 1; plate <= session.PlateCount(); ++plate) {
        std::size_t count = 0, facets = 0;
        for (const PlateModel& m : session.Models()) {
            if (m.plate == plate) {
                ++count;
                facets += m.facets;
            }
        }
        wrote(PlateFileName(written, plate), "plate " + std::to_string(plate) + ": ", count,
              facets);
        if (!preview.empty()) {
            std::fprintf(stream, "wrote %s (the top view of plate %d)\n",
                         Printable(PlateFileName(preview, plate)).c_str(), plate);
        }
    }
}

} // namespace zemrcli
