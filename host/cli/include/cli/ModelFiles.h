#pragma once

#include <fileio/ZEMRPrintMode.h>
#include <fileio/ZEMRStlProgress.h>
#include <geometry/ZEMRGeFootprint.h>
#include <geometry/ZEMRGePrint.h>
#include <platform/AnonymousFile.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace zemrcli {

// The file name that stands for standard input (as a model) or standard
// output (as the merged model).
inline constexpr const char* kStandardStream = "-";

// A file of its own in the temporary folder that nothing leaves behind (the copy of
// standard input): it has no name, and goes when this goes away or the program ends in any
// way, killed included (platform::AnonymousFile). Path() opens it again while this lives,
// through platform::OpenExistingFile (as the STL library opens it); it is empty when no
// file could be made.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& suffix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // The path that opens the file again.
    const std::string& Path() const { return m_file.Path(); }

private:
    platform::AnonymousFile m_file;
};

// A fresh name in the temporary folder for a file that another call makes there by name
// (the merged model the STL library saves, for standard output); the file is removed when
// this goes away, unless CopyToStandardOutput took it already.
class TemporaryName {
public:
    explicit TemporaryName(const std::string& suffix);
    ~TemporaryName();
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    // The file's path.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Makes a standard stream carry bytes as they are (no line-end translation on Windows).
void SetBinary(std::FILE* stream);
// Copies the file to standard output as it is, and takes its name away as soon as it is
// open, so that nothing is left of it even when the program is killed during the copy.
void CopyToStandardOutput(const std::string& command, const std::string& path);

// What zemr's own checks after a load changed in the model, for a note to the user.
struct ModelLoadNotes {
    // Normals that a 32-bit float could not hold (NaN, infinite, beyond its range), each
    // computed again from its facet's winding (zero for a facet of no area).
    std::size_t normalsRecomputed = 0;
};

// Loads the STL file through the library (standard input for "-"), telling
// progress how far it has got, and tells what the loader read; a Failure names the file and the
// reason when it does not load or holds no model (no facets, a coordinate that is not finite
// or beyond the range of a 32-bit float, with its facet in the file). Normals a 32-bit float
// cannot hold are computed from the winding, and notes counts them.
ZEMRPrintMode::LoadReport LoadModelFile(const std::string& command, const std::string& path,
                                        ZEMRGePrint& mesh, ZEMRStlProgress& progress,
                                        ModelLoadNotes& notes);

// The warning line of the recomputed normals of the model file name, or empty when there are
// none: "zemr plate: note: model NAME: 3 normals that were not finite were computed from the
// winding".
std::string RecomputedNormalsNote(const std::string& command, const std::string& name,
                                  const ModelLoadNotes& notes);

// Width, depth and the angle (degrees, 0 to 180) of the first edge of a
// model's smallest footprint box.
struct FootprintBox {
    double width = 0;
    double depth = 0;
    double angle = 0;
};
FootprintBox SmallestFootprint(const ZEMRGeFootprint& footprint);

} // namespace zemrcli
