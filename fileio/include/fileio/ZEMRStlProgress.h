#pragma once

#include <fileio/ZEMRFileIOExport.h>

#include <cstdint>
#include <string>

// Hears how far an STL load or save has got, to show it to a person. ZEMRPrintMode calls
// it on the caller's thread: once the file is open (a load) or the file to write is made
// (a save) with done 0, after each chunk read or written, and once at the end with
// done == total, on success only. Each call has more done than the one before; a load
// or save that fails never reaches done == total. A file that cannot be opened, a save
// that is refused before writing, and an empty file get no call; an empty mesh saved gets
// the one call (0, 0) at the end. The calls must not throw. Derive and override any
// member; each does nothing here.
class ZEMRFILEIO_EXPORT ZEMRStlProgress {
public:
    virtual ~ZEMRStlProgress();
    // A load has read done of the file's total bytes.
    virtual void Read(std::uint64_t done, std::uint64_t total);
    // A save has written done of the mesh's total facets.
    virtual void Written(std::uint64_t done, std::uint64_t total);
    // A save that wrote the file over an old one could not keep all of the old one's
    // attributes (its mode, an extended attribute): one sentence for each, before the last
    // Written.
    virtual void Noted(const std::string& note);
};
