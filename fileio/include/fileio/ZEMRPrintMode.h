#pragma once

#include <fileio/ZEMRFileIOExport.h>
#include <geometry/ZEMRGePrint.h>

#include <cstddef>
#include <string>

//! Reads STL files (ASCII or binary) into meshes and writes meshes as binary STL.
//! Keeps no state between calls.
class ZEMRFILEIO_EXPORT ZEMRPrintMode {
public:
    //! The single instance, created on first use; never null.
    static ZEMRPrintMode* GetLoadModeObject();

    ~ZEMRPrintMode();
    ZEMRPrintMode& operator=(const ZEMRPrintMode&);

    //! Loads the file into mesh: 1 on success; 0 on failure with the mesh unchanged.
    int LoadStl(std::string path, ZEMRGePrint& mesh);
    //! As LoadStl; on failure why holds one short reason, on success it is cleared.
    int LoadStl(std::string path, ZEMRGePrint& mesh, std::string& why);
    //! Writes mesh as binary STL through a temporary file in the target's directory that
    //! replaces the target only when complete: 1 when written, 0 with the target untouched.
    int SaveStl(std::string path, const ZEMRGePrint& mesh);

private:
    ZEMRPrintMode();

    //! Format check on the file's bytes: 1 when "facet" (any case) is in its first ten lines.
    int IsASSCIIFile(const char* data, std::size_t size);
    //! Binary reader on the file's bytes; 0 with a reason in why on failure.
    int LoadBINFile(const char* data, std::size_t size, ZEMRGePrint& mesh, std::string& why);
    //! ASCII reader on the file's bytes; 0 with a reason in why on failure.
    int LoadASCII_STLFile(const char* data, std::size_t size, ZEMRGePrint& mesh, std::string& why);
    //! Writes the binary file at path; 1 when every byte was written and the file closed.
    int WriteBINFile(std::string path, const ZEMRGePrint& mesh);

    static ZEMRPrintMode* m_loadObject;
};
