#pragma once

#include <fileio/ZEMRStlProgress.h>

#include <algorithm>
#include <cstdint>

namespace formats {

// Tells a load's progress as ZEMRStlProgress promises: rising, and the total only once the read
// has succeeded. Without a sink it does nothing.
class ReadProgress {
public:
    ReadProgress(ZEMRStlProgress* sink, std::uint64_t total)
        : m_sink(total > 0 ? sink : nullptr)
        , m_total(total) {
        if (m_sink != nullptr) {
            m_sink->Read(0, m_total);
        }
    }

    // More bytes are read.
    void Add(std::uint64_t bytes) {
        m_done += bytes;
        const std::uint64_t shown = std::min(m_done, m_total - 1);
        if (m_sink != nullptr && shown > m_shown) {
            m_shown = shown;
            m_sink->Read(shown, m_total);
        }
    }

    // The read has succeeded.
    void Finish() {
        if (m_sink != nullptr) {
            m_sink->Read(m_total, m_total);
        }
    }

private:
    ZEMRStlProgress* m_sink;
    std::uint64_t m_total;
    std::uint64_t m_done = 0;
    std::uint64_t m_shown = 0;
};

} // namespace formats
