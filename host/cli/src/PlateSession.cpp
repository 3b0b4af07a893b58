#include "PlateSession.h"

#include "JsonOutput.h"
#include "ModelFiles.h"
#include "Progress.h"
#include "Text.h"
#include "TopView.h"

#include <entitydb/ZEMRDatabase.h>
#include <modelop/ZEMRModelOperation.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>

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

// Merges and saves as the host's save does, or to the path given.
std::string SaveMergedModel(const CommandContext& context, const std::string& output) {
    ZEMRModelEdit* modelEdit = ZEMRModelEdit::GetModelEditObject();
    if (output == kStandardStream) {
        const TemporaryFile merged(".stl");
        if (modelEdit->MergePrintModel(Widen(merged.Path())) != 1) {
            throw Failure(context.Command() + ": cannot write the merged model to " +
                          merged.Path());
        }
        CopyToStandardOutput(context.Command(), merged.Path());
        return output;
    }
    CString path = Widen(output);
    if (output.empty()) {
        int count = 0;
        if (modelEdit->GetPrintModelPathAndCount(path, count) != 1) {
            throw Failure(context.Command() + ": no model to save");
        }
    }
    std::string narrow = Narrow(path);
    // The program directory's PrintModel folder exists in an installed host;
    // here it is made on first use.
    std::error_code error;
    const auto parent = std::filesystem::path(narrow).parent_path();
    if (output.empty() && !parent.empty()) {
        std::filesystem::create_directories(parent, error);
    }
    if (modelEdit->MergePrintModel(path) != 1) {
        throw Failure(context.Command() + ": cannot write the merged model to " + narrow);
    }
    return narrow;
}

void WritePreview(const CommandContext& context, const std::string& path,
                  const std::vector<ZEMRDBPrint*>& prints) {
    std::vector<Footprint> footprints;
    for (ZEMRDBPrint* print : prints) {
        Footprint f;
        f.id = print->GetEventId();
        f.name = BaseName(print->GetName());
        std::vector<PlanePoint> points;
        for (const Triangle& t : print->GetPrint().GetGePrint()) {
            for (const ZEMRGePoint3d& v : t.vertex) {
                points.push_back({v.x, v.y});
            }
        }
        f.outline = ConvexHull(std::move(points));
        f.inPlatform = print->IsInPlatform() == 1;
        footprints.push_back(std::move(f));
    }
    const ZEMRPlatformSize platform = ZEMDBEntityDatabase::GetPlatformSize();
    const std::string svg = TopViewSvg(platform.width, platform.depth, footprints);
    std::ofstream out(path, std::ios::binary);
    out << svg;
    if (!out.flush()) {
        throw Failure(context.Command() + ": cannot write the preview " + path);
    }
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
            options.edits.push_back(ParseEdit(context, edit.kind, text));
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
    return options;
}

PlateResult RunPlateSession(const CommandContext& context, const PlateOptions& options) {
    ZEMDBEntityDatabase* database = ZEMDBEntityDatabase::GetInterFace();
    database->RemoveAll();
    Progress progress;
    const int count = static_cast<int>(options.files.size());
    // The models as added: AddPrint makes a print entity and gives its id.
    std::vector<ZEMRDBPrint*> prints;
    prints.reserve(options.files.size());
    for (int i = 0; i < count; ++i) {
        const std::string& file = options.files[static_cast<std::size_t>(i)];
        progress.Step("loading " + file, i + 1, count);
        ZEMRGePrint mesh;
        LoadModelFile(context.Command(), file, mesh);
        prints.push_back(
            static_cast<ZEMRDBPrint*>(database->GetEntity(database->AddPrint(file, mesh))));
    }
    SelectModels({});
    for (std::size_t i = 0; i < options.edits.size(); ++i) {
        progress.Step("editing", static_cast<int>(i + 1), static_cast<int>(options.edits.size()));
        ApplyEdit(options.edits[i]);
    }
    progress.Step("saving the merged model", 1, 1);
    PlateResult result;
    result.written = SaveMergedModel(context, options.output);
    progress.Done();

    for (ZEMRDBPrint* print : prints) {
        PlateRow row;
        row.id = print->GetEventId();
        row.name = print->GetName();
        print->GetMinMaxPoint(row.min, row.max);
        row.facets = print->GetPrint().GetGePrint().size();
        row.inPlatform = print->IsInPlatform() == 1;
        result.facets += row.facets;
        result.rows.push_back(row);
    }
    if (!options.preview.empty()) {
        WritePreview(context, options.preview, prints);
    }
    return result;
}

void PrintPlateResult(std::FILE* stream, const PlateResult& result, bool json) {
    if (json) {
        Json models = Json::array();
        for (const PlateRow& row : result.rows) {
            models.push_back({{"id", row.id},
                              {"name", row.name},
                              {"facets", row.facets},
                              {"min", PointJson(row.min)},
                              {"max", PointJson(row.max)},
                              {"inPlatform", row.inPlatform}});
        }
        const Json document = {
            {"models", models}, {"output", result.written}, {"facets", result.facets}};
        std::fprintf(stream, "%s\n", JsonText(document).c_str());
        return;
    }
    for (const PlateRow& row : result.rows) {
        std::fprintf(stream, "%d  %s  (%.3f, %.3f, %.3f) to (%.3f, %.3f, %.3f)  %s\n", row.id,
                     row.name.c_str(), row.min.x, row.min.y, row.min.z, row.max.x, row.max.y,
                     row.max.z, row.inPlatform ? "on the platform" : "OFF THE PLATFORM");
    }
    std::fprintf(stream, "wrote %s (%zu model%s, %zu facets)\n", result.written.c_str(),
                 result.rows.size(), result.rows.size() == 1 ? "" : "s", result.facets);
}

} // namespace zemrcli
