#include <cli/ModelSource.h>

#include <cli/CommandLine.h>
#include <cli/ModelFiles.h>

#include <formats/FileKind.h>
#include <formats/ModelReaders.h>
#include <platform/File.h>

namespace zemrcli {

namespace {

SourceFile FromFormats(const std::string& command, const std::string& path,
                       formats::ModelFileRead read) {
    if (!read.Ok()) {
        throw Failure(command + ": cannot load " + path + ": " + read.why);
    }
    SourceFile file;
    file.format = read.format == formats::ModelFormat::ThreeMf ? SourceFile::Format::ThreeMf
                                                               : SourceFile::Format::Obj;
    file.ignored = read.ignored;
    for (formats::ReadModel& model : read.models) {
        SourceModel source;
        source.name = std::move(model.name);
        source.mesh.SetGePrint(std::move(model.facets));
        file.models.push_back(std::move(source));
    }
    return file;
}

} // namespace

SourceFile ReadModelFile(const std::string& command, const std::string& path,
                         const formats::BedSize& bed, ZEMRStlProgress& progress) {
    // An STL file is read at once, in one open; only a file the STL loader refuses is looked
    // at again, to read it as what it is.
    try {
        SourceFile file;
        SourceModel model;
        model.name = path;
        file.stl = LoadModelFile(command, path, model.mesh, progress, file.notes);
        file.format = file.stl.format == ZEMRPrintMode::LoadReport::Format::Ascii
                          ? SourceFile::Format::StlAscii
                          : SourceFile::Format::StlBinary;
        file.models.push_back(std::move(model));
        return file;
    } catch (const Failure&) {
        if (path == kStandardStream) {
            throw;
        }
        platform::FileResult sniffed;
        const formats::FileKind kind = formats::SniffFile(path, sniffed);
        switch (kind) {
        case formats::FileKind::ThreeMf:
        case formats::FileKind::Obj:
            if (!formats::ModelFormatsAvailable()) {
                throw Failure(command + ": " + path + " is " + formats::FileKindName(kind) + "; " +
                              formats::kStlOnlyReason);
            }
            return FromFormats(command, path,
                               kind == formats::FileKind::ThreeMf
                                   ? formats::Read3mf(path, path, bed, &progress)
                                   : formats::ReadObj(path, path, &progress));
        case formats::FileKind::StlAscii:
        case formats::FileKind::StlBinary:
        case formats::FileKind::Unknown:
            throw;
        default:
            throw Failure(command + ": " + path + " is " + formats::FileKindName(kind) +
                          ", not a model file");
        }
    }
}

std::string FormatName(SourceFile::Format format) {
    switch (format) {
    case SourceFile::Format::StlAscii:
        return "ascii";
    case SourceFile::Format::StlBinary:
        return "binary";
    case SourceFile::Format::ThreeMf:
        return "3mf";
    case SourceFile::Format::Obj:
        break;
    }
    return "obj";
}

} // namespace zemrcli
