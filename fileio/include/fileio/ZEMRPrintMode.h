#pragma once

#include <fileio/ZEMRFileIOExport.h>
#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The sink of a load's or a save's progress, in <fileio/ZEMRStlProgress.h>.
class ZEMRStlProgress;

// Reads STL files (ASCII or binary) into meshes and writes meshes as binary STL.
// Keeps no state between calls; throws nothing.
class ZEMRFILEIO_EXPORT ZEMRPrintMode {
public:
    // What a load found out about the file besides its facets. On failure it holds as
    // much as the load had found by then.
    struct LoadReport {
        enum class Format {
            Unknown, // the file was not opened or not read
            Ascii,
            Binary
        };
        Format format = Format::Unknown;        // the form the file was read in
        std::uint32_t headerFacetCount = 0;     // binary: the facet count of the header, as stored
        std::uint64_t ignoredTrailingBytes = 0; // binary: bytes after the last counted facet
        // Binary, what the mesh does not hold: the header's text as stored, less trailing
        // blanks and NULs (some writers keep a colour there, as "COLOR="; empty for a blank
        // header and for the one SaveStl writes), and the count of facets whose two
        // attribute bytes are not 0 (a colour each, in some writers' files).
        std::string headerText;
        std::uint64_t attributeFacets = 0;
        std::uint64_t fileSize = 0; // once the file was opened
        std::string why;            // on failure one short reason; empty on success
    };

    // The one instance.
    static ZEMRPrintMode* GetLoadModeObject();

    ~ZEMRPrintMode();
    ZEMRPrintMode& operator=(const ZEMRPrintMode&);

    // Loads the file into mesh: 1 on success; 0 on failure with the mesh unchanged. A file
    // the format check's reading refuses is read the other way before it is refused.
    int LoadStl(std::string path, ZEMRGePrint& mesh);
    // As LoadStl; on failure why holds one short reason, on success it is cleared.
    int LoadStl(std::string path, ZEMRGePrint& mesh, std::string& why);
    // As LoadStl, and report says what was read (its why as the overload above).
    int LoadStl(std::string path, ZEMRGePrint& mesh, LoadReport& report);
    // As LoadStl with report, telling progress how many of the file's bytes are read.
    int LoadStl(std::string path, ZEMRGePrint& mesh, LoadReport& report, ZEMRStlProgress& progress);
    // Writes mesh as binary STL through the platform's safe replace: 1 when written, 0
    // with the target untouched. A mesh with a coordinate or normal component that is
    // not finite or lies beyond the range of a 32-bit float is not written.
    int SaveStl(std::string path, const ZEMRGePrint& mesh);
    // As SaveStl; on failure why holds one short reason, on success it is cleared.
    int SaveStl(std::string path, const ZEMRGePrint& mesh, std::string& why);
    // As SaveStl with why, telling progress how many of the mesh's facets are written.
    int SaveStl(std::string path, const ZEMRGePrint& mesh, std::string& why,
                ZEMRStlProgress& progress);

private:
    ZEMRPrintMode();

    // A file opened once for a load, and the load's progress: the format check and the
    // read share them.
    struct OpenedStl;

    // The format check on the file's first lines: 1 when they name a facet (ASCII), 0 for
    // binary. A file that cannot be opened or read leaves report.format Unknown, with its why.
    int IsASSCIIFile(const std::string& path, LoadReport& report);
    int IsASSCIIFile(OpenedStl& file, LoadReport& report);
    // Reads the file as binary STL into mesh: 1, or 0 with the mesh unchanged. A file the
    // binary reading refuses is read as ASCII.
    int LoadBINFile(std::string path, ZEMRGePrint& mesh, LoadReport& report);
    int LoadBINFile(OpenedStl& file, ZEMRGePrint& mesh, LoadReport& report);
    // Reads the file as ASCII STL into mesh: 1, or 0 with the mesh unchanged. A file the
    // ASCII reading refuses or finds no facet in is read as binary (a binary file whose
    // header holds "facet").
    int LoadASCII_STLFile(std::string path, ZEMRGePrint& mesh, LoadReport& report);
    int LoadASCII_STLFile(OpenedStl& file, ZEMRGePrint& mesh, LoadReport& report);
    // Writes mesh as binary STL through the safe replace: 1, or 0 with why.
    int WriteBINFile(std::string path, const ZEMRGePrint& mesh, std::string& why);
    int WriteBINFile(std::string path, const ZEMRGePrint& mesh, std::string& why,
                     ZEMRStlProgress& progress);

    static ZEMRPrintMode* m_loadObject;
};
