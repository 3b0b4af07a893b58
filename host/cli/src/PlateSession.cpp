#include "PlateSession.h"

#include "JsonWriter.h"
#include "ModelFiles.h"
#include "Progress.h"
#include "Text.h"
#include "TopView.h"

#include <entitydb/ZEMRDatabase.h>
#include <modelop/ZEMRModelOperation.h>

#include <filesystem>
#include <fstream>

namespace zemrcli {

namespace {

PlateEdit AxisEdit(ArgumentCursor& args, const std::string& option, PlateEdit::Kind kind) {
    const AxisValue parsed = ParseAxisValue(args, option, args.TakeValue(option));
    PlateEdit edit;
    edit.kind = kind;
    edit.axis = parsed.axis;
    edit.value = parsed.value;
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
std::string SaveMergedModel(const ArgumentCursor& args, const std::string& output) {
    ZEMRModelEdit* modelEdit = ZEMRModelEdit::GetModelEditObject();
    CString path = Widen(output);
    if (output.empty()) {
        int count = 0;
        if (modelEdit->GetPrintModelPathAndCount(path, count) != 1) {
            throw Failure(args.Command() + ": no model to save");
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
        throw Failure(args.Command() + ": cannot write the merged model to " + narrow);
    }
    return narrow;
}

void WritePreview(const ArgumentCursor& args, const std::string& path,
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
        throw Failure(args.Command() + ": cannot write the preview " + path);
    }
}

} // namespace

bool ParsePlateOption(ArgumentCursor& args, const std::string& arg, PlateOptions& options) {
    PlateEdit edit;
    if (arg == "--select") {
        edit.kind = PlateEdit::Select;
        edit.ids = ParseIds(args, args.TakeValue(arg));
    } else if (arg == "--move") {
        edit = AxisEdit(args, arg, PlateEdit::Move);
    } else if (arg == "--rotate") {
        edit = AxisEdit(args, arg, PlateEdit::Rotate);
    } else if (arg == "--scale") {
        edit = AxisEdit(args, arg, PlateEdit::Scale);
        if (edit.value <= 0) {
            args.Fail("--scale: the factor must be above 0");
        }
    } else if (arg == "--reset") {
        const std::string& what = args.TakeValue(arg);
        edit.kind = PlateEdit::Reset;
        if (what == "move") {
            edit.style = EditTranslate;
        } else if (what == "rotate") {
            edit.style = EditRotate;
        } else if (what == "scale") {
            edit.style = EditScale;
        } else {
            args.Fail("--reset: bad kind '" + what + "' (use move, rotate or scale)");
        }
    } else if (arg == "--drop") {
        edit.kind = PlateEdit::Drop;
    } else if (arg == "--center" || arg == "--centre") {
        edit.kind = PlateEdit::Center;
    } else if (arg == "--arrange") {
        edit.kind = PlateEdit::Arrange;
    } else if (arg == "-o" || arg == "--output") {
        options.output = args.TakeValue(arg);
        if (options.output.empty()) {
            args.Fail(arg + ": empty path");
        }
        return true;
    } else if (arg == "--preview") {
        options.preview = args.TakeValue(arg);
        if (options.preview.empty()) {
            args.Fail(arg + ": empty path");
        }
        return true;
    } else if (arg == "--json") {
        options.json = true;
        return true;
    } else if (!IsOption(arg)) {
        if (arg.empty()) {
            args.Fail("empty file name");
        }
        options.files.push_back(arg);
        return true;
    } else {
        return false;
    }
    options.edits.push_back(edit);
    return true;
}

void CheckPlateOptions(const ArgumentCursor& args, const PlateOptions& options) {
    if (options.files.empty()) {
        args.Fail("no STL file given");
    }
    for (const PlateEdit& edit : options.edits) {
        for (int id : edit.ids) {
            if (id > static_cast<int>(options.files.size())) {
                args.Fail("--select: no model " + std::to_string(id) + " (models are 1 to " +
                          std::to_string(options.files.size()) + ")");
            }
        }
    }
}

PlateResult RunPlateSession(const ArgumentCursor& args, const PlateOptions& options) {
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
        LoadModelFile(args.Command(), file, mesh);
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
    result.written = SaveMergedModel(args, options.output);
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
        WritePreview(args, options.preview, prints);
    }
    return result;
}

void PrintPlateResult(std::FILE* stream, const PlateResult& result, bool json) {
    if (json) {
        JsonWriter out;
        out.BeginObject().Key("models").BeginArray();
        for (const PlateRow& row : result.rows) {
            out.BeginObject();
            out.Key("id").Integer(row.id);
            out.Key("name").String(row.name);
            out.Key("facets").Integer(static_cast<long long>(row.facets));
            out.Key("min");
            WritePoint(out, row.min);
            out.Key("max");
            WritePoint(out, row.max);
            out.Key("inPlatform").Bool(row.inPlatform);
            out.EndObject();
        }
        out.EndArray();
        out.Key("output").String(result.written);
        out.Key("facets").Integer(static_cast<long long>(result.facets));
        out.EndObject();
        std::fprintf(stream, "%s\n", out.Text().c_str());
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
