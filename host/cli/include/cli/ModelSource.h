#pragma once

#include <cli/ModelFiles.h>
#include <fileio/ZEMRPrintMode.h>
#include <formats/ModelRead.h>
#include <geometry/ZEMRGePrint.h>

#include <string>
#include <vector>

class ZEMRStlProgress;

namespace zemrcli {

// One model a file gave: its name for rows, JSON and the key, and its mesh.
struct SourceModel {
    std::string name;
    ZEMRGePrint mesh;
};

// What a model file gave, whatever its format.
struct SourceFile {
    enum class Format { StlAscii, StlBinary, ThreeMf, Obj };
    Format format = Format::StlBinary;
    ZEMRPrintMode::LoadReport stl;   // what the STL loader read (STL only)
    ModelLoadNotes notes;            // what the host mended as it loaded (STL only)
    formats::IgnoredContent ignored; // what a 3MF or OBJ read skipped
    std::vector<SourceModel> models; // one for an STL or OBJ, a 3MF's build items
};

// Reads the model file (standard input for "-", read as STL), telling progress how far it
// has got. The format comes from the content: STL as the library reads it, else 3MF or OBJ;
// a file of another kind fails saying what it is ("F is a PNG image, not a model file").
// bed is the platform's width and depth, where a 3MF's build items are placed. A Failure
// names the file and why it gives no model.
SourceFile ReadModelFile(const std::string& command, const std::string& path,
                         const formats::BedSize& bed, ZEMRStlProgress& progress);

// "ascii", "binary", "3mf" or "obj".
std::string FormatName(SourceFile::Format format);

} // namespace zemrcli
