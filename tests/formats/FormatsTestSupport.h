#pragma once

#include <formats/ModelRead.h>

#include <fileio/ZEMRStlProgress.h>
#include <geometry/ZEMRGePrint.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Helpers shared by the reader and writer tests.
namespace formatstest {

// The platform of the tests: 200 x 180, so that X and Y moves differ.
inline const formats::BedSize kBed{200, 180};

struct Bounds {
    double low[3] = {1e300, 1e300, 1e300};
    double high[3] = {-1e300, -1e300, -1e300};
};

inline Bounds BoundsOf(const std::vector<Triangle>& facets) {
    Bounds b;
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& v : t.vertex) {
            const double c[3] = {v.x, v.y, v.z};
            for (int k = 0; k < 3; ++k) {
                b.low[k] = std::min(b.low[k], c[k]);
                b.high[k] = std::max(b.high[k], c[k]);
            }
        }
    }
    return b;
}

// The signed volume the facets enclose: positive when they face outwards.
inline double SignedVolume(const std::vector<Triangle>& facets) {
    double volume = 0;
    for (const Triangle& t : facets) {
        const ZEMRGePoint3d& a = t.vertex[0];
        const ZEMRGePoint3d& b = t.vertex[1];
        const ZEMRGePoint3d& c = t.vertex[2];
        volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) +
                   a.z * (b.x * c.y - b.y * c.x)) /
                  6.0;
    }
    return volume;
}

// Records what a load or save tells.
class RecordingProgress : public ZEMRStlProgress {
public:
    void Read(std::uint64_t done, std::uint64_t total) override { calls.push_back({done, total}); }
    void Written(std::uint64_t done, std::uint64_t total) override {
        calls.push_back({done, total});
    }

    struct Call {
        std::uint64_t done;
        std::uint64_t total;
    };
    std::vector<Call> calls;

    // Each call has more done than the one before, and all have the same total.
    bool Rising() const {
        for (std::size_t i = 1; i < calls.size(); ++i) {
            if (calls[i].done <= calls[i - 1].done || calls[i].total != calls[0].total) {
                return false;
            }
        }
        return true;
    }
    // The last call tells the whole.
    bool ReachedTotal() const { return !calls.empty() && calls.back().done == calls.back().total; }
};

} // namespace formatstest
