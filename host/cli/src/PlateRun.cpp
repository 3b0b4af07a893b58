#include <cli/PlateRun.h>

#include <cli/PlateViews.h>
#include <cli/Progress.h>
#include <cli/Text.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zemrcli {

namespace {

// Each plate's merged model and preview, to the names PlateFileName gives: every name is
// checked before the first is written.
void SavePlates(PlateSession& session, const CommandContext& context, const PlateOptions& options,
                Progress& progress) {
    const int plates = session.PlateCount();
    if (plates == 0) {
        throw Failure(context.Command() + ": no model fits on an empty plate; nothing written");
    }
    for (int plate = 1; plate <= plates; ++plate) {
        const std::string which = " of plate " + std::to_string(plate);
        session.CheckWriteTarget(PlateFileName(options.modelPath, plate),
                                 "the merged model" + which, false);
        if (!options.preview.empty()) {
            session.CheckWriteTarget(PlateFileName(options.preview, plate), "the preview" + which,
                                     false);
        }
    }
    for (int plate = 1; plate <= plates; ++plate) {
        session.Save(PlateFileName(options.modelPath, plate), options.toPrintModelFile, false,
                     progress, plate);
        if (!options.preview.empty()) {
            session.WritePreview(PlateFileName(options.preview, plate), plate);
        }
    }
}

} // namespace

void RunPlate(PlateSession& session, const CommandContext& context, const PlateOptions& options) {
    WarnSettingProblems(context, session.Settings());
    session.SetLoadOptions(options.load);
    Progress progress;
    const int count = static_cast<int>(options.files.size());
    for (int i = 0; i < count; ++i) {
        const std::size_t added = session.Load(options.files[static_cast<std::size_t>(i)], progress,
                                               i + 1, count, options.copies);
        for (std::size_t k = session.Models().size() - added; k < session.Models().size(); ++k) {
            const std::vector<std::string> lines = LoadWarnings(context, session.Models()[k]);
            if (!lines.empty()) {
                progress.Done();
            }
            for (const std::string& line : lines) {
                std::fprintf(stderr, "%s\n", line.c_str());
            }
        }
    }
    if (options.inPlace && session.Models().front().format == SourceFile::Format::Obj) {
        context.Fail("--in-place: zemr writes no OBJ file: write the plate elsewhere with -o "
                     "(STL, or 3MF for a name that ends in .3mf)");
    }
    if (options.inPlace && !options.force) {
        const std::string lost = LostInPlace(session);
        if (!lost.empty()) {
            throw Failure(context.Command() + ": --in-place would lose what " +
                          Printable(options.modelPath) + " holds beyond the mesh: " + lost +
                          "; nothing written (write the plate elsewhere with -o, or add --force)");
        }
    }
    // The ids a 3MF's items and the copies give are known once the files are read.
    for (const PlateEdit& edit : options.edits) {
        for (int id : edit.ids) {
            if (id > static_cast<int>(session.Models().size())) {
                progress.Done();
                context.Fail("--select: no model " + std::to_string(id) + " (models are 1 to " +
                             std::to_string(session.Models().size()) + ")");
            }
        }
    }
    for (std::size_t i = 0; i < options.edits.size(); ++i) {
        progress.Step("editing", static_cast<int>(i + 1), static_cast<int>(options.edits.size()));
        session.Apply(options.edits[i]);
    }
    if (!options.keepZ) {
        session.SettleDown();
    }
    if (options.plates) {
        progress.Step("arranging on plates", 1, 1);
        session.ArrangeOnPlates();
    }
    session.FindOverlaps();
    progress.Done();
    WarnOverlaps(context, session);
    if (options.refuseOffPlatform && session.OffPlatformCount() > 0) {
        WarnOffPlatform(context, session);
        const std::size_t off = session.OffPlatformCount();
        throw Failure(context.Command() + ": " + std::to_string(off) +
                      (off == 1 ? " model is" : " models are") +
                      " off the platform; nothing written or sliced (--force slices anyway)");
    }
    if (options.plates) {
        SavePlates(session, context, options, progress);
    } else {
        session.Save(options.modelPath, options.toPrintModelFile, options.inPlace, progress);
        if (!options.preview.empty()) {
            session.WritePreview(options.preview);
        }
    }
    for (std::size_t i = 0; i < session.Written().size(); ++i) {
        WarnWriteNotes(context, session.Written()[i], session.WriteNotes()[i]);
    }
}

} // namespace zemrcli
