#include <cli/PlateSession.h>

#include <cli/ModelFiles.h>
#include <cli/Progress.h>
#include <cli/Text.h>
#include <cli/TopView.h>

#include <formats/ThreeMfWriter.h>

#include <entitydb/ZEMRDatabase.h>
#include <geometry/ZEMRGeFloat.h>
#include <modelop/CPrintEntityAutoLayout.h>
#include <modelop/ZEMRModelOperation.h>
#include <platform/File.h>
#include <platform/SignalHold.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

namespace zemrcli {

namespace {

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

// Why the model as it now stands cannot go into an STL file, or empty: its coordinates
// must be finite 32-bit floats, and in them the model must not shrink to a point.
std::string UnsavableWhy(const PlateModel& model) {
    for (const Triangle& t : model.print->GetPrint().GetGePrint()) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            for (const double c : {v.x, v.y, v.z}) {
                if (!std::isfinite(c)) {
                    return "with a coordinate that is not finite";
                }
                if (!ZEMRCAD::FitsFloat(c)) {
                    return "beyond the range of an STL file's numbers (" + ShortNumber(c) + ")";
                }
            }
        }
    }
    const double low[3] = {model.min.x, model.min.y, model.min.z};
    const double high[3] = {model.max.x, model.max.y, model.max.z};
    bool keepsASize = false;
    bool hadASize = false;
    for (int axis = 0; axis < 3; ++axis) {
        hadASize = hadASize || model.loadedExtent[axis] > 0;
        keepsASize = keepsASize || static_cast<float>(high[axis]) > static_cast<float>(low[axis]);
    }
    if (hadASize && !keepsASize) {
        return "shrunk to a point in an STL file's numbers";
    }
    return {};
}

// The transformation from where a footprint was to where the model is now, or nothing when
// the earlier placement cannot be undone exactly enough to tell.
std::optional<ZEMRGeMatrix3d> Between(const ZEMRGeMatrix3d& before, const ZEMRGeMatrix3d& now) {
    ZEMRGeMatrix3d undo(before);
    undo.Inverse();
    const ZEMRGeMatrix3d check = before * undo;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            const double expected = row == col ? 1.0 : 0.0;
            if (!(std::abs(check(row, col) - expected) <= 1e-9)) {
                return std::nullopt;
            }
        }
    }
    return undo * now;
}

bool SamePlacement(const ZEMRGeMatrix3d& a, const ZEMRGeMatrix3d& b) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            if (a(row, col) != b(row, col)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

PlateSession::PlateSession(const CommandContext& context, ZEMRPrintSettings settings)
    : m_context(context)
    , m_settings(std::move(settings)) {
    ZEMDBEntityDatabase::GetInterFace()->RemoveAll();
}

const ZEMRPrintSettings& PlateSession::Settings() const {
    return m_settings;
}

void PlateSession::SetLoadOptions(const LoadOptions& options) {
    m_loadOptions = options;
}

ZEMRPlatformSize PlateSession::Platform() const {
    return {m_settings.width, m_settings.depth, m_settings.height};
}

std::size_t PlateSession::Load(const std::string& file, Progress& progress, int index, int count,
                               std::size_t copies) {
    SourceFile source =
        ReadModelFile(m_context.Command(), file, {m_settings.width, m_settings.depth},
                      progress.Reading("loading " + file, index, count));
    ZEMDBEntityDatabase* database = ZEMDBEntityDatabase::GetInterFace();
    for (SourceModel& loaded : source.models) {
        PlateModel model;
        model.file = file;
        model.name = loaded.name;
        model.format = source.format;
        model.load = source.stl;
        model.loadNotes = source.notes;
        model.ignored = source.ignored;
        std::vector<Triangle>& facets = loaded.mesh.GetGePrint();
        if (m_loadOptions.repair) {
            progress.Step("repairing " + model.name, index, count);
            health::RepairReport report = health::RepairMesh(facets, *m_loadOptions.repair);
            if (!report.error.empty()) {
                throw Failure(m_context.Command() + ": cannot repair " + Printable(model.name) +
                              ": " + report.error);
            }
            model.health = report.after;
            model.repair = std::move(report);
        } else {
            model.health = health::CheckMeshHealth(facets, m_loadOptions.health);
        }
        model.facets = loaded.mesh.GetGePrint().size();
        ZEMRGePoint3d min, max;
        loaded.mesh.GetMinMaxPoint(min, max);
        model.loadedExtent[0] = max.x - min.x;
        model.loadedExtent[1] = max.y - min.y;
        model.loadedExtent[2] = max.z - min.z;
        for (std::size_t copy = 1; copy <= copies; ++copy) {
            PlateModel placed = model;
            // The facets move into the last copy's entity: a large model is copied only for
            // the copies asked for.
            auto print = std::make_unique<ZEMRDBPrint>();
            if (copy < copies) {
                print->SetPrint(loaded.mesh);
            } else {
                print->SetPrint(std::move(loaded.mesh.GetGePrint()));
            }
            print->SetName(placed.name);
            placed.print = print.get();
            placed.id = database->AddEntity(std::move(print));
            database->Select(placed.id);
            Refresh(placed);
            m_models.push_back(std::move(placed));
        }
    }
    return source.models.size() * copies;
}

void PlateSession::Apply(const PlateEdit& edit) {
    // Where each model stood, to tell which the edit moved and from where.
    std::vector<ZEMRGeMatrix3d> placements;
    std::vector<bool> grounded;
    for (const PlateModel& model : m_models) {
        placements.push_back(model.print->GetPlacement());
        grounded.push_back(std::abs(model.min.z) <= ZEMROffPlatform::kTolerance);
    }
    ZEMRModelEdit* modelEdit = ZEMRModelEdit::GetModelEditObject();
    const auto axis = static_cast<AxisDirection>(edit.axis);
    switch (edit.kind) {
    case PlateEdit::Select:
        SelectModels(edit.ids);
        return;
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
        // The arrangement packs the footprints the session keeps.
        CPrintEntityAutoLayout layout;
        layout.AutoLayout(Footprints());
        break;
    }
    }
    for (std::size_t i = 0; i < m_models.size(); ++i) {
        PlateModel& model = m_models[i];
        Refresh(model);
        if (!SamePlacement(placements[i], model.print->GetPlacement())) {
            const bool changesForm = edit.kind == PlateEdit::Rotate ||
                                     edit.kind == PlateEdit::Scale || edit.kind == PlateEdit::Reset;
            const bool placesZ = (edit.kind == PlateEdit::Move && edit.axis == 2) ||
                                 edit.kind == PlateEdit::Drop || edit.kind == PlateEdit::Center ||
                                 edit.kind == PlateEdit::Arrange;
            if (changesForm) {
                model.liftedByEdit = model.liftedByEdit || grounded[i];
            } else if (placesZ) {
                model.liftedByEdit = false;
            }
        }
        if (const std::string why = UnsavableWhy(model); !why.empty()) {
            throw Failure(m_context.Command() + ": " + edit.text + " leaves model " +
                          std::to_string(model.id) + " (" + model.file + ") " + why +
                          "; nothing written");
        }
    }
}

void PlateSession::SettleDown() {
    std::map<int, ZEMRDBEntity*> lifted;
    for (const PlateModel& model : m_models) {
        if (model.liftedByEdit && std::abs(model.min.z) > ZEMROffPlatform::kTolerance) {
            lifted.emplace(model.id, model.print);
        }
    }
    if (lifted.empty()) {
        return;
    }
    ZEMDBEntityDatabase::GetInterFace()->MoveToXYPlane(lifted);
    for (PlateModel& model : m_models) {
        model.liftedByEdit = false;
        Refresh(model);
    }
}

void PlateSession::ArrangeOnPlates() {
    CPrintEntityAutoLayout layout;
    const std::map<int, int> plates = layout.AutoLayoutOnPlates(Footprints());
    m_plates = 0;
    for (PlateModel& model : m_models) {
        const auto found = plates.find(model.id);
        model.plate = found == plates.end() ? CPrintEntityAutoLayout::kNoPlate : found->second;
        m_plates = std::max(m_plates, model.plate);
        model.liftedByEdit = false;
        Refresh(model);
    }
}

int PlateSession::PlateCount() const {
    return m_plates;
}

void PlateSession::FindOverlaps() {
    for (PlateModel& model : m_models) {
        model.overlaps.clear();
    }
    // Boxes first: most pairs lie apart, and neither their outlines nor (for a plate that is
    // not arranged) their footprints are needed.
    const auto apart = [](const PlateModel& a, const PlateModel& b) {
        return a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
    };
    for (std::size_t i = 0; i < m_models.size(); ++i) {
        for (std::size_t j = i + 1; j < m_models.size(); ++j) {
            PlateModel& a = m_models[i];
            PlateModel& b = m_models[j];
            if (a.plate != b.plate || apart(a, b)) {
                continue;
            }
            MeasureFootprint(a);
            MeasureFootprint(b);
            if (a.footprint->Overlaps(*b.footprint)) {
                a.overlaps.push_back(b.id);
                b.overlaps.push_back(a.id);
            }
        }
    }
}

void PlateSession::MeasureFootprint(PlateModel& model) {
    if (!model.footprint) {
        model.footprint.emplace(model.print->GetPrint());
        model.footprintPlacement = model.print->GetPlacement();
    }
}

void PlateSession::MeasureFootprints() {
    for (PlateModel& model : m_models) {
        MeasureFootprint(model);
    }
}

std::map<int, ZEMRGeFootprint> PlateSession::Footprints() {
    MeasureFootprints();
    std::map<int, ZEMRGeFootprint> footprints;
    for (const PlateModel& model : m_models) {
        footprints.emplace(model.id, *model.footprint);
    }
    return footprints;
}

void PlateSession::Refresh(PlateModel& model) {
    model.print->GetMinMaxPoint(model.min, model.max);
    model.offPlatform = model.print->GetOffPlatform(Platform());
    if (!model.footprint) {
        return;
    }
    const ZEMRGeMatrix3d placement = model.print->GetPlacement();
    if (SamePlacement(placement, model.footprintPlacement)) {
        return;
    }
    const std::optional<ZEMRGeMatrix3d> change = Between(model.footprintPlacement, placement);
    if (!change || !model.footprint->TransformBy(*change)) {
        // The view from above changed: the footprint is measured again.
        model.footprint.emplace(model.print->GetPrint());
    }
    model.footprintPlacement = placement;
}

const std::deque<PlateModel>& PlateSession::Models() const {
    return m_models;
}

std::size_t PlateSession::OffPlatformCount() const {
    std::size_t off = 0;
    for (const PlateModel& model : m_models) {
        off += model.offPlatform.empty() ? 0 : 1;
    }
    return off;
}

std::size_t PlateSession::Facets() const {
    std::size_t facets = 0;
    for (const PlateModel& model : m_models) {
        facets += model.facets;
    }
    return facets;
}

void PlateSession::CheckWriteTarget(const std::string& path, const std::string& what,
                                    bool inPlace) const {
    const auto one = [&path](const std::string& other) {
        std::error_code error;
        return other != kStandardStream && std::filesystem::exists(path, error) &&
               std::filesystem::exists(other, error) &&
               std::filesystem::equivalent(path, other, error) && !error;
    };
    const auto refuse = [&](const std::string& other) {
        std::string message = m_context.Command();
        message += ": cannot write ";
        message += what;
        message += ' ';
        message += path;
        message += ": it is ";
        message += other;
        message += " (the file system does not tell their names apart, or a link joins them); "
                   "nothing more written";
        throw Failure(message);
    };
    for (const PlateModel& model : m_models) {
        if (!inPlace && one(model.file)) {
            refuse("the model file " + model.file);
        }
    }
    for (const std::string& written : m_written) {
        if (one(written)) {
            refuse(written + ", written just before");
        }
    }
}

const std::vector<std::string>& PlateSession::Written() const {
    return m_written;
}

const std::vector<std::vector<std::string>>& PlateSession::WriteNotes() const {
    return m_writeNotes;
}

void PlateSession::Save(const std::string& path, bool makeFolder, bool inPlace, Progress& progress,
                        int plate) {
    const auto saved = [plate](const PlateModel& model) {
        return plate == 0 || model.plate == plate;
    };
    std::vector<int> ids;
    for (const PlateModel& model : m_models) {
        if (saved(model)) {
            ids.push_back(model.id);
        }
    }
    if (path != kStandardStream) {
        CheckWriteTarget(path, "the merged model", inPlace);
    }
    ZEMRStlProgress& saving = progress.Saving("saving " + path);
    if (makeFolder) {
        MakeFolder(m_context, std::filesystem::path(path).parent_path());
    }
    ZEMRModelEdit* modelEdit = ZEMRModelEdit::GetModelEditObject();
    std::string why;
    if (path == kStandardStream) {
        {
            // The save holds the signals that end the program itself; the copy's temporary
            // file needs the hold to last until its name is taken away.
            const platform::SignalHold hold;
            const TemporaryName merged(".stl");
            if (modelEdit->MergePrintModel(Widen(merged.Path()), why, saving) != 1) {
                throw Failure(m_context.Command() + ": cannot write the temporary file " +
                              merged.Path() + ": " + why);
            }
            CopyToStandardOutput(m_context.Command(), merged.Path());
        }
        progress.Done();
        return;
    }
    bool written = false;
    if (WritesThreeMf(path, inPlace)) {
        // One object a model, in the bed's coordinates, named as a slicer lists it: a 3MF's
        // item by its own name, another by its file's name without folder and ending.
        std::vector<formats::ModelToWrite> objects;
        for (const PlateModel& model : m_models) {
            if (!saved(model)) {
                continue;
            }
            const std::string stem = std::filesystem::path(model.file).stem().string();
            const std::string name = model.format == SourceFile::Format::ThreeMf ? model.name
                                     : model.file == kStandardStream || stem.empty()
                                         ? "model " + std::to_string(model.id)
                                         : stem;
            objects.push_back({name, &model.print->GetPrint().GetGePrint()});
        }
        written =
            formats::Write3mf(path, objects, {m_settings.width, m_settings.depth}, why, &saving);
    } else {
        written = (plate == 0 ? modelEdit->MergePrintModel(Widen(path), why, saving)
                              : modelEdit->MergePrintModel(Widen(path), ids, why, saving)) == 1;
    }
    if (!written) {
        throw Failure(m_context.Command() + ": cannot write " + path + ": " + why);
    }
    m_written.push_back(path);
    m_writeNotes.push_back(progress.TakeNotes());
    progress.Done();
}

bool PlateSession::WritesThreeMf(const std::string& path, bool inPlace) const {
    if (inPlace) {
        return !m_models.empty() && m_models.front().format == SourceFile::Format::ThreeMf;
    }
    return EndsWithNoCase(path, ".3mf");
}

void PlateSession::WritePreview(const std::string& path, int plate) {
    CheckWriteTarget(path, "the preview", false);
    MeasureFootprints();
    std::vector<TopViewModel> models;
    for (const PlateModel& model : m_models) {
        if (plate != 0 && model.plate != plate) {
            continue;
        }
        TopViewModel m;
        m.number = model.id;
        m.name = BaseName(model.name);
        m.outline = model.footprint->Hull();
        m.width = model.max.x - model.min.x;
        m.depth = model.max.y - model.min.y;
        m.height = model.max.z - model.min.z;
        m.offPlatform = model.offPlatform;
        m.notWatertight = !model.health.IsWatertight();
        m.overlaps = model.overlaps;
        if (!model.footprint->OutlineIsHull()) {
            m.rings = model.footprint->Outline();
        }
        models.push_back(std::move(m));
    }
    const std::string svg = TopViewSvg(m_settings.width, m_settings.depth, models, plate);
    const platform::FileResult written = platform::SafeReplace(path, svg);
    if (!written.Ok()) {
        throw Failure(m_context.Command() + ": cannot write the preview " + path + ": " +
                      written.reason);
    }
    m_written.push_back(path);
    m_writeNotes.push_back(written.notes);
}

} // namespace zemrcli
