#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The growth of the process's resident memory from now to its highest point since: the
// high-water mark is reset to the current size on construction (Linux).
class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_start = Field("VmRSS:");
    }

    // Bytes above the resident size at construction at the highest point so far.
    std::uint64_t GrowthBytes() const {
        const std::uint64_t high = Field("VmHWM:");
        return high > m_start ? high - m_start : 0;
    }

private:
    static std::uint64_t Field(const std::string& name) {
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            if (key == name) {
                std::uint64_t kib = 0;
                status >> kib;
                return kib * 1024;
            }
            std::getline(status, key);
        }
        return 0;
    }

    std::uint64_t m_start = 0;
};
