#pragma once

#include <cli/CommandLine.h>
#include <cli/ModelSource.h>
#include <cli/PlateArguments.h>

#include <entitydb/ZEMRPlatformBounds.h>
#include <fileio/ZEMRPrintMode.h>
#include <fileio/ZEMRPrintSettings.h>
#include <geometry/ZEMRGeFootprint.h>
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePoint3d.h>
#include <health/MeshHealth.h>
#include <health/MeshRepair.h>

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

class ZEMRDBPrint;

namespace zemrcli {

class Progress;

// One model on the plate and what is known of it, kept current as it is edited.
struct PlateModel {
    int id = 0;       // the entity's id (1, 2, ... in a fresh database)
    std::string file; // as given ("-" for standard input)
    std::string name; // for rows, JSON and the key: the file, or a 3MF item's
    SourceFile::Format format = SourceFile::Format::StlBinary; // of its file
    ZEMRDBPrint* print = nullptr;                              // the database's entity
    ZEMRPrintMode::LoadReport load;                            // what the loader read
    ModelLoadNotes loadNotes;                                  // what the host mended as it loaded
    formats::IgnoredContent ignored;    // what a 3MF or OBJ read of its file skipped
    double loadedExtent[3] = {0, 0, 0}; // size along X, Y and Z as loaded
    health::MeshHealth health;          // of the model as loaded
    // What the repair did, when the session repairs models as they load; health is then
    // the repaired model's.
    std::optional<health::RepairReport> repair;
    std::size_t facets = 0;
    ZEMRGePoint3d min, max;                   // bounds now
    std::vector<ZEMROffPlatform> offPlatform; // how it leaves the platform now; empty when on it
    // The footprint once measured (Arrange, the preview): carried through every edit that
    // keeps the view from above, measured again after any other.
    std::optional<ZEMRGeFootprint> footprint;
    ZEMRGeMatrix3d footprintPlacement; // the entity's placement when footprint was current
    // A turn, scale or reset took it off Z = 0, where it stood: SettleDown sets it back.
    bool liftedByEdit = false;
    // After ArrangeOnPlates: its plate, 1, 2, ...; 0 when it fits on no empty plate.
    int plate = 0;
    // After FindOverlaps: the ids of the models on its plate whose outlines from above
    // overlap its own, in order.
    std::vector<int> overlaps;
};

// One plate: the models loaded into the entity database, the edits applied to them, the
// merged model saved and the preview written, with every fact about each model worked out
// once and kept current. The rows, the JSON and the top view are views over it.
// The database and the library singletons are the process's own: one session at a time.
class PlateSession {
public:
    // A session with no models on the platform the settings give (read once by the caller);
    // messages are named after the command of the context.
    PlateSession(const CommandContext& context, ZEMRPrintSettings settings);
    PlateSession(const PlateSession&) = delete;
    PlateSession& operator=(const PlateSession&) = delete;

    // The settings the session works with.
    const ZEMRPrintSettings& Settings() const;
    // How the models loaded from now on are checked and mended; by default checked with the
    // default weld and not repaired.
    void SetLoadOptions(const LoadOptions& options);
    // The platform of the settings.
    ZEMRPlatformSize Platform() const;

    // Loads the file's models (one, or a 3MF's build items; standard input for "-") as the
    // next models, each copies times (copies of its mesh, one after another), checks their
    // health and selects them; returns how many it added. A Failure names the file when it
    // does not load or holds no model.
    std::size_t Load(const std::string& file, Progress& progress, int index, int count,
                     std::size_t copies = 1);
    // Applies one edit to the selected models; afterwards every model's bounds, footprint and
    // ways off the platform are current. A Failure names the edit and the model when it
    // leaves a model that an STL file cannot hold.
    void Apply(const PlateEdit& edit);
    // Measures the footprint of every model that has none yet.
    void MeasureFootprints();
    // Sets every model that a turn, scale or reset took off Z = 0 back down on it, as
    // slicers keep models on the bed; a model its file or a move along Z put off Z = 0
    // stays where it is.
    void SettleDown();
    // Packs the models onto plates 1, 2, ..., as few as the packer can manage, each plate's
    // pile on the platform; sets each model's plate (0 for one that fits on no empty plate).
    void ArrangeOnPlates();
    // How many plates ArrangeOnPlates filled; 0 before it (one plate, the platform).
    int PlateCount() const;
    // Finds, for every model, the models of its plate whose outlines from above overlap its
    // own (a model in another's opening overlaps none).
    void FindOverlaps();

    // The models in the order loaded; a model stays where it is as others are loaded.
    const std::deque<PlateModel>& Models() const;
    // How many models are off the platform.
    std::size_t OffPlatformCount() const;
    // The facets of all models.
    std::size_t Facets() const;

    // Merges the models and saves them to path ("-": standard output), as binary STL, or as
    // a 3MF of one object a model for a path that ends in .3mf or (with inPlace) for a 3MF
    // model file; with makeFolder the file's folder is made first when missing; with inPlace
    // path is the one model file's own. A Failure says why it was not written.
    // With a plate above 0, only the models of that plate are saved.
    void Save(const std::string& path, bool makeFolder, bool inPlace, Progress& progress,
              int plate = 0);
    // Writes the top view of the plate to path (with a plate above 0, of the models of that
    // plate, titled with it); a Failure says why it was not written.
    void WritePreview(const std::string& path, int plate = 0);
    // Fails, naming both, when path is now one file with a model file (but the model's own
    // file with inPlace) or with an output written before: names that differ only in case
    // on a file system that folds them, or a link made meanwhile. what names the output in
    // the message ("the preview").
    void CheckWriteTarget(const std::string& path, const std::string& what, bool inPlace) const;
    // The outputs written so far, in order.
    const std::vector<std::string>& Written() const;
    // What each written output could not keep of the file it replaced (its mode, an
    // extended attribute), one sentence each: a note for every output, in the order of
    // Written.
    const std::vector<std::vector<std::string>>& WriteNotes() const;

private:
    // True when the merged model goes to path as a 3MF.
    bool WritesThreeMf(const std::string& path, bool inPlace) const;
    // Brings the model's bounds, footprint and ways off the platform up to date.
    void Refresh(PlateModel& model);
    // Every model's footprint by its id, measured where missing: what the packer takes.
    std::map<int, ZEMRGeFootprint> Footprints();
    // Measures the model's footprint unless it has one.
    static void MeasureFootprint(PlateModel& model);

    CommandContext m_context;
    ZEMRPrintSettings m_settings;
    LoadOptions m_loadOptions;
    int m_plates = 0;
    std::deque<PlateModel> m_models;
    std::vector<std::string> m_written;
    std::vector<std::vector<std::string>> m_writeNotes;
};

} // namespace zemrcli
