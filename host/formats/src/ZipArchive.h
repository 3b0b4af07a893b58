#pragma once

#include "ReadFailure.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace formats {

// A ZIP archive opened for reading through libzip, from a file or from bytes in memory. Each
// entry is read as a stream of chunks, held to limits on what it may inflate to.
class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the archive at path; false with failure set when it is no readable ZIP.
    bool OpenFile(const std::string& path, Failure& failure);
    // Opens the archive held in bytes, which must outlive this.
    bool OpenBytes(std::string_view bytes, Failure& failure);

    // The names of all entries, in the archive's order.
    const std::vector<std::string>& Names() const { return m_names; }
    // The index of the entry named name, compared without regard to ASCII case; -1 if none.
    std::int64_t Find(const std::string& name) const;
    // The inflated size the archive states for the entry.
    std::uint64_t StatedSize(std::int64_t index) const;

    // Inflates the entry chunk by chunk into sink (which returns false to stop the read, after
    // setting failure). Refused before anything is inflated: an entry that states more than
    // limit bytes, or that would inflate more than kMaxInflationRatio times its packed size
    // (beyond kRatioFreeBytes); while reading: one that inflates beyond its stated size, fails to
    // inflate or fails its checksum. false with failure set unless all of it reached sink.
    bool Read(std::int64_t index, std::uint64_t limit,
              const std::function<bool(std::string_view)>& sink, Failure& failure) const;

private:
    bool Opened(zip* archive, Failure& failure);

    zip* m_archive = nullptr;
    std::vector<std::string> m_names;
};

} // namespace formats
