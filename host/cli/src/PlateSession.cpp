#include <cli/PlateSession.h>

#include <cli/JsonOutput.h>
#include <cli/ModelFiles.h>
#include <cli/ModelHealth.h>
#include <cli/OffPlatformText.h>
#include <cli/PrintSettings.h>
#include <cli/Progress.h>
#include <cli/SameFile.h>
#include <cli/SaveGuard.h>
#include <cli/Text.h>
#include <cli/TopView.h>

#include <entitydb/ZEMRDatabase.h>
#include <modelop/ZEMRModelOperation.h>
#include <modelop/ZEMRTextConversion.h>
#include <platform/File.h>
#include <platform/Module.h>

#include <CLI/CLI.hpp>

#include <cfloat>
#include <cmath>
#include <filesystem>

namespace zemrcli {

namespace {

PlateEdit AxisEdit(const CommandContext& context, const std::string& option, PlateEdit::Kind kind,
                   const std::string& text) {
    const AxisValue parsed = ParseAxisValue(context, option, text);
    PlateEdit edit;
    edit.kind = kind;
    edit.axis = parsed.axis;
    edit.value = parsed.value;
    return edit;
}

PlateEdit ParseEdit(const CommandContext& context, PlateEdit::Kind kind, const std::string& text) {
    PlateEdit edit;
    edit.kind = kind;
    switch (kind) {
    case PlateEdit::Select:
        edit.ids = ParseIds(context, text);
        break;
    case PlateEdit::Move:
        return AxisEdit(context, "--move", kind, text);
    case PlateEdit::Rotate:
        return AxisEdit(context, "--rotate", kind, text);
    case PlateEdit::Scale:
        edit = AxisEdit(context, "--scale", kind, text);
        if (edit.value <= 0) {
            context.Fail("--scale: the factor must be above 0");
        }
        break;
    case PlateEdit::Reset:
        if (text == "move") {
            edit.style = EditTranslate;
        } else if (text == "rotate") {
            edit.style = EditRotate;
        } else if (text == "scale") {
            edit.style = EditScale;
        } else {
            context.Fail("--reset: bad kind '" + text + "' (use move, rotate or scale)");
        }
        break;
    case PlateEdit::Drop:
    case PlateEdit::Center:
    case PlateEdit::Arrange:
        break;
    }
    return edit;
}

void SelectModels(const std::vector<int>& ids) {
    ZEMDBEntityDatabase* database = ZEMDBEntityDatabase::GetInterFace();
    database->ClearSelection();
    if (ids.empty()) {
        std::vector<ZEMRDBEntity*> all;
        database->FindEntity(ZEMDBEntityDatabase::kPrintEntities, all);
        for (ZEMRDBEntity* entity : all) {
            database->Select(entity->GetEventId());
        }
        return;
    }
    for (int id : ids) {
        database->Select(id);
    }
}

void ApplyEdit(const PlateEdit& edit) {
    ZEMRModelEdit* modelEdit = ZEMRModelEdit::GetModelEditObject();
    const auto axis = static_cast<AxisDirection>(edit.axis);
    switch (edit.kind) {
    case PlateEdit::Select:
        SelectModels(edit.ids);
        break;
    case PlateEdit::Move:
        modelEdit->ModelEdit(EditTranslate, edit.value, axis);
        break;
    case PlateEdit::Rotate:
        modelEdit->ModelEdit(EditRotate, edit.value, axis);
        break;
    case PlateEdit::Scale:
        modelEdit->ModelEdit(EditScale, edit.value, axis);
        break;
    case PlateEdit::Reset:
        modelEdit->ModelResettingOperation(static_cast<EditModelStyle>(edit.style));
        break;
    case PlateEdit::Drop:
        modelEdit->MoveModelCheckedToPlatfrom();
        break;
    case PlateEdit::Center:
        modelEdit->AutoLayout();
        break;
    case PlateEdit::Arrange: {
        CPrintEntityAutoLayout layout;
        layout.AutoLayout();
        break;
    }
    }
}

// Merges the models and saves them to path (standard output for "-").
void SaveMergedModel(const CommandContext& context, const std::string& path) {
    ZEMRModelEdit* modelEdit = ZEMRModelEdit::GetModelEditObject();
    // A signal waits until the save has finished or cleaned up after itself.
    const SaveGuard guard;
    if (path == kStandardStream) {
        const TemporaryFile merged(".stl");
        std::string why;
        if (modelEdit->MergePrintModel(Widen(merged.Path()), why) != 1) {
            throw Failure(context.Command() + ": cannot write the temporary file " + merged.Path() +
                          ": " + why);
        }
        CopyToStandardOutput(context.Command(), merged.Path());
        return;
    }
    std::string why;
    if (modelEdit->MergePrintModel(Widen(path), why) != 1) {
        throw Failure(context.Command() + ": cannot write " + path + ": " + why);
    }
}

void WritePreview(const CommandContext& context, const std::string& path,
                  const std::vector<ZEMRDBPrint*>& prints) {
    std::vector<TopViewModel> models;
    for (ZEMRDBPrint* print : prints) {
        TopViewModel m;
        m.number = print->GetEventId();
        m.name = BaseName(print->GetName());
        m.outline = ZEMRCAD::FootprintHull(print->GetPrint().GetGePrint());
        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        print->GetMinMaxPoint(min, max);
        m.width = max.x - min.x;
        m.depth = max.y - min.y;
        m.height = max.z - min.z;
        m.offPlatform = print->GetOffPlatform(ZEMDBEntityDatabase::GetPlatformSize());
        models.push_back(std::move(m));
    }
    const ZEMRPlatformSize platform = ZEMDBEntityDatabase::GetPlatformSize();
    const std::string svg = TopViewSvg(platform.width, platform.depth, models);
    const SaveGuard guard;
    const platform::FileResult written = platform::SafeReplace(path, svg);
    if (!written.Ok()) {
        throw Failure(context.Command() + ": cannot write the preview " + path + ": " +
                      written.reason);
    }
}

// The size of a model along X, Y and Z.
struct Extent {
    double size[3] = {0, 0, 0};
};

Extent ExtentOf(ZEMRDBPrint& print) {
    ZEMRGePoint3d min, max;
    print.GetMinMaxPoint(min, max);
    Extent extent;
    extent.size[0] = max.x - min.x;
    extent.size[1] = max.y - min.y;
    extent.size[2] = max.z - min.z;
    return extent;
}

// Why the model as it now stands cannot go into an STL file, or empty: its
// coordinates must be finite 32-bit floats, and in them the model must not
// shrink to a point.
std::string UnsavableWhy(ZEMRDBPrint& print, const Extent& loaded) {
    for (const Triangle& t : print.GetPrint().GetGePrint()) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            for (const double c : {v.x, v.y, v.z}) {
                if (!std::isfinite(c)) {
                    return "with a coordinate that is not finite";
                }
                if (std::abs(c) > FLT_MAX) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%g", c);
                    return std::string("beyond the range of an STL file's numbers (") + text + ")";
                }
            }
        }
    }
    ZEMRGePoint3d min, max;
    print.GetMinMaxPoint(min, max);
    const double low[3] = {min.x, min.y, min.z}, high[3] = {max.x, max.y, max.z};
    bool keepsASize = false;
    bool hadASize = false;
    for (int axis = 0; axis < 3; ++axis) {
        hadASize = hadASize || loaded.size[axis] > 0;
        keepsASize = keepsASize || static_cast<float>(high[axis]) > static_cast<float>(low[axis]);
    }
    if (hadASize && !keepsASize) {
        return "shrunk to a point in an STL file's numbers";
    }
    return {};
}

// How the model's bounds leave the platform, as the database judges it.
std::vector<std::string> OffPlatformReasons(ZEMRDBPrint& print) {
    std::vector<std::string> reasons;
    for (const ZEMROffPlatform& way :
         print.GetOffPlatform(ZEMDBEntityDatabase::GetPlatformSize())) {
        reasons.push_back(OffPlatformText(way));
    }
    return reasons;
}

std::string OffPlatformWarning(const std::string& command, int id, const std::string& name,
                               const std::vector<std::string>& reasons) {
    std::string joined;
    for (const std::string& reason : reasons) {
        joined += (joined.empty() ? "" : "; ") + reason;
    }
    return command + ": warning: model " + std::to_string(id) + " (" + name +
           ") is off the platform: " + joined;
}

// A file the command names, and how it is named, for messages.
struct NamedFile {
    std::string path;
    std::string role;
};

// No output may be written over another output or over a model being read;
// --in-place alone writes its model back over itself.
void CheckOutputsDistinct(const CommandContext& context, const PlateOptions& options) {
    std::vector<NamedFile> outputs;
    if (options.modelPath != kStandardStream) {
        outputs.push_back({options.modelPath, options.inPlace            ? "--in-place"
                                              : options.toPrintModelFile ? "the print-model file"
                                                                         : "-o"});
    }
    if (!options.preview.empty()) {
        outputs.push_back({options.preview, "--preview"});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (IsSameFile(outputs[i].path, outputs[j].path)) {
                context.Fail(outputs[i].role + " " + outputs[i].path + " and " + outputs[j].role +
                             " " + outputs[j].path + " name the same file");
            }
        }
        for (const std::string& input : options.files) {
            const bool ownFile = options.inPlace && i == 0;
            if (input != kStandardStream && !ownFile && IsSameFile(outputs[i].path, input)) {
                context.Fail(outputs[i].role + " " + outputs[i].path + " names the model file " +
                             input +
                             " (write the model back with --in-place, or elsewhere with -o)");
            }
        }
    }
}

// The print-model file of the program directory (PrintModel/PrintModel.stl).
std::string PrintModelFile() {
    CString path = ZEMRCAD::getFileDirPath();
    path += u"PrintModel";
    path += platform::kPathSeparator;
    path += u"PrintModel.stl";
    return Narrow(path);
}

} // namespace

void PlateArguments::Define(CLI::App& app) {
    const auto valueEdit = [&](const char* name, PlateEdit::Kind kind,
                               std::vector<std::string>& values) {
        CLI::Option* option = app.add_option(name, values)->allow_extra_args(false);
        m_edits.push_back({option, kind, &values});
    };
    const auto flagEdit = [&](const char* name, PlateEdit::Kind kind) {
        m_edits.push_back({app.add_flag(name), kind, nullptr});
    };
    valueEdit("--select", PlateEdit::Select, m_select);
    valueEdit("--move", PlateEdit::Move, m_move);
    valueEdit("--rotate", PlateEdit::Rotate, m_rotate);
    valueEdit("--scale", PlateEdit::Scale, m_scale);
    valueEdit("--reset", PlateEdit::Reset, m_reset);
    flagEdit("--drop", PlateEdit::Drop);
    flagEdit("--center,--centre", PlateEdit::Center);
    flagEdit("--arrange", PlateEdit::Arrange);
    m_outputOption = app.add_option("-o,--output", m_output);
    m_previewOption = app.add_option("--preview", m_preview);
    app.add_flag("--in-place", m_inPlace);
    app.add_flag("--json", m_json);
}

PlateOptions PlateArguments::Finish(const CLI::App& app, const CommandContext& context,
                                    const std::vector<std::string>& files) const {
    PlateOptions options;
    // The parser keeps each option's values in order, and the order of all
    // the options as given: the edits are replayed from both.
    std::vector<std::size_t> taken(m_edits.size(), 0);
    for (const CLI::Option* given : app.parse_order()) {
        for (std::size_t i = 0; i < m_edits.size(); ++i) {
            const EditOption& edit = m_edits[i];
            if (edit.option != given) {
                continue;
            }
            const std::string text = edit.values ? edit.values->at(taken[i]++) : std::string();
            PlateEdit parsed = ParseEdit(context, edit.kind, text);
            parsed.text = given->get_name() + (edit.values ? " " + text : std::string());
            options.edits.push_back(std::move(parsed));
        }
    }
    if (m_outputOption->count() > 0 && m_output.empty()) {
        context.Fail("-o: empty path");
    }
    if (m_previewOption->count() > 0 && m_preview.empty()) {
        context.Fail("--preview: empty path");
    }
    options.output = m_output;
    options.preview = m_preview;
    options.json = m_json;
    options.files = files;

    CheckFileNames(context, files);
    CheckStandardInputOnce(context, files);
    if (files.empty()) {
        context.Fail("no STL file given");
    }
    for (const PlateEdit& edit : options.edits) {
        for (int id : edit.ids) {
            if (id > static_cast<int>(files.size())) {
                context.Fail("--select: no model " + std::to_string(id) + " (models are 1 to " +
                             std::to_string(files.size()) + ")");
            }
        }
    }

    options.inPlace = m_inPlace;
    if (m_inPlace) {
        if (m_outputOption->count() > 0) {
            context.Fail("--in-place and -o exclude each other");
        }
        if (files.size() != 1 || files[0] == kStandardStream) {
            context.Fail("--in-place writes one model file back over itself: give one file");
        }
        options.modelPath = files[0];
    } else if (m_outputOption->count() > 0) {
        options.modelPath = m_output;
    } else {
        options.modelPath = PrintModelFile();
        options.toPrintModelFile = true;
    }
    CheckOutputsDistinct(context, options);
    return options;
}

PlateResult RunPlateSession(const CommandContext& context, const PlateOptions& options) {
    ZEMDBEntityDatabase* database = ZEMDBEntityDatabase::GetInterFace();
    database->RemoveAll();
    for (const std::string& warning : PrintSettingWarnings()) {
        std::fprintf(stderr, "%s: %s\n", context.Command().c_str(), warning.c_str());
    }
    Progress progress;
    const int count = static_cast<int>(options.files.size());
    // The models as added: AddPrint makes a print entity and gives its id.
    std::vector<ZEMRDBPrint*> prints;
    std::vector<Extent> loaded;
    std::vector<health::MeshHealth> healths;
    prints.reserve(options.files.size());
    for (int i = 0; i < count; ++i) {
        const std::string& file = options.files[static_cast<std::size_t>(i)];
        progress.Reading("loading " + file, i + 1, count, file);
        ZEMRGePrint mesh;
        LoadModelFile(context.Command(), file, mesh);
        healths.push_back(health::CheckMeshHealth(mesh.GetGePrint()));
        prints.push_back(
            static_cast<ZEMRDBPrint*>(database->GetEntity(database->AddPrint(file, mesh))));
        loaded.push_back(ExtentOf(*prints.back()));
        if (!healths.back().IsWatertight()) {
            progress.Done();
            WarnWhenNotWatertight(context.Command(), prints.back()->GetEventId(), file,
                                  healths.back());
        }
    }
    SelectModels({});
    for (std::size_t i = 0; i < options.edits.size(); ++i) {
        progress.Step("editing", static_cast<int>(i + 1), static_cast<int>(options.edits.size()));
        ApplyEdit(options.edits[i]);
        for (std::size_t m = 0; m < prints.size(); ++m) {
            const std::string why = UnsavableWhy(*prints[m], loaded[m]);
            if (!why.empty()) {
                throw Failure(context.Command() + ": " + options.edits[i].text + " leaves model " +
                              std::to_string(prints[m]->GetEventId()) + " (" +
                              prints[m]->GetName() + ") " + why + "; nothing written");
            }
        }
    }
    if (options.refuseOffPlatform) {
        int off = 0;
        for (ZEMRDBPrint* print : prints) {
            const std::vector<std::string> reasons = OffPlatformReasons(*print);
            if (!reasons.empty()) {
                progress.Done();
                std::fprintf(stderr, "%s\n",
                             OffPlatformWarning(context.Command(), print->GetEventId(),
                                                print->GetName(), reasons)
                                 .c_str());
                ++off;
            }
        }
        if (off > 0) {
            throw Failure(context.Command() + ": " + std::to_string(off) +
                          (off == 1 ? " model is" : " models are") +
                          " off the platform; nothing written or sliced (--force slices anyway)");
        }
    }
    std::size_t facets = 0;
    for (ZEMRDBPrint* print : prints) {
        facets += print->GetPrint().GetGePrint().size();
    }
    progress.Saving("saving " + options.modelPath, options.modelPath, facets);
    PlateResult result;
    result.written = options.modelPath;
    result.facets = facets;
    if (options.toPrintModelFile) {
        // The program directory's PrintModel folder is made on first use.
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(options.modelPath).parent_path(),
                                            error);
    }
    SaveMergedModel(context, options.modelPath);
    progress.Done();

    for (std::size_t i = 0; i < prints.size(); ++i) {
        ZEMRDBPrint* print = prints[i];
        PlateRow row;
        row.health = healths[i];
        row.id = print->GetEventId();
        row.name = print->GetName();
        print->GetMinMaxPoint(row.min, row.max);
        row.facets = print->GetPrint().GetGePrint().size();
        row.offPlatform = OffPlatformReasons(*print);
        result.rows.push_back(row);
    }
    if (!options.preview.empty()) {
        WritePreview(context, options.preview, prints);
    }
    return result;
}

void WarnOffPlatform(const CommandContext& context, const PlateResult& result) {
    for (const PlateRow& row : result.rows) {
        if (!row.offPlatform.empty()) {
            std::fprintf(
                stderr, "%s\n",
                OffPlatformWarning(context.Command(), row.id, row.name, row.offPlatform).c_str());
        }
    }
}

Json PlateResultJson(const PlateResult& result) {
    Json models = Json::array();
    for (const PlateRow& row : result.rows) {
        models.push_back({{"id", row.id},
                          {"name", row.name},
                          {"facets", row.facets},
                          {"min", PointJson(row.min)},
                          {"max", PointJson(row.max)},
                          {"inPlatform", row.offPlatform.empty()},
                          {"offPlatform", row.offPlatform}});
    }
    Json leaky = Json::array();
    for (const PlateRow& row : result.rows) {
        if (!row.health.IsWatertight()) {
            leaky.push_back({{"id", row.id},
                             {"name", row.name},
                             {"problems", health::DescribeLeaks(row.health)}});
        }
    }
    return {{"models", models},
            {"output", result.written},
            {"facets", result.facets},
            {"not_watertight", leaky}};
}

void PrintPlateResult(std::FILE* stream, const CommandContext& context, const PlateResult& result,
                      bool json) {
    WarnOffPlatform(context, result);
    if (json) {
        std::fprintf(stream, "%s\n", JsonText(PlateResultJson(result)).c_str());
        return;
    }
    for (const PlateRow& row : result.rows) {
        std::fprintf(stream, "%d  %s  (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)  %s\n", row.id,
                     row.name.c_str(), row.min.x, row.min.y, row.min.z, row.max.x, row.max.y,
                     row.max.z, row.offPlatform.empty() ? "on the platform" : "OFF THE PLATFORM");
    }
    std::fprintf(stream, "wrote %s (%zu model%s, %zu facets)\n", result.written.c_str(),
                 result.rows.size(), result.rows.size() == 1 ? "" : "s", result.facets);
}

} // namespace zemrcli
