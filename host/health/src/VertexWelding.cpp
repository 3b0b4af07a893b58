#include "VertexWelding.h"

#include <geometry/ZEMRGeFloat.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace health {

namespace {

constexpr std::uint32_t kNoVertex = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kSmallestTable = 64;
constexpr std::size_t kRecentVertices = 4096; // a power of two; 64 KiB stays in the core's cache

// A corner as the file stored it: the bits of its three float coordinates.
struct StoredCorner {
    std::uint32_t x, y, z;

    bool operator==(const StoredCorner&) const = default;
};

std::uint32_t StoredBits(double coordinate) {
    float stored = ZEMRCAD::NearestFloat(coordinate);
    if (stored == 0.0f) {
        stored = 0.0f; // -0 and +0 are the same coordinate
    }
    return std::bit_cast<std::uint32_t>(stored);
}

StoredCorner Stored(const ZEMRGePoint3d& p) {
    return {StoredBits(p.x), StoredBits(p.y), StoredBits(p.z)};
}

std::uint64_t HashOf(const StoredCorner& c) {
    std::uint64_t h = (std::uint64_t{c.x} * 0x9E3779B97F4A7C15ULL) ^
                      (std::uint64_t{c.y} * 0xC2B2AE3D27D4EB4FULL) ^
                      (std::uint64_t{c.z} * 0x165667B19E3779F9ULL);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return h;
}

// Open addressing over vertex numbers. A slot also holds 32 bits of the hash, so that a probe
// reads the coordinates of a vertex (kept in order of numbering) only when they are likely equal.
class VertexTable {
public:
    explicit VertexTable(std::size_t expectedVertices)
        : m_slots(std::bit_ceil(std::max(kSmallestTable, 2 * expectedVertices)),
                  Slot{0, kNoVertex}) {
        m_corners.reserve(expectedVertices);
    }

    // The number of the vertex at these coordinates, numbering it if it is new.
    std::uint32_t FindOrAdd(const StoredCorner& corner) {
        const std::uint64_t hash = HashOf(corner);
        // Neighbouring facets of a file mostly share vertices: the vertices seen last are looked
        // at first, in a small table that stays in the cache while the big one does not.
        Recent& recent = m_recent[hash & (kRecentVertices - 1)];
        if (recent.vertex != kNoVertex && recent.corner == corner) {
            return recent.vertex;
        }
        recent = {corner, FindOrAddInTable(corner, hash)};
        return recent.vertex;
    }

    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_corners.size()); }

private:
    struct Slot {
        std::uint32_t check;
        std::uint32_t vertex;
    };
    struct Recent {
        StoredCorner corner;
        std::uint32_t vertex;
    };

    std::uint32_t FindOrAddInTable(const StoredCorner& corner, std::uint64_t hash) {
        if (2 * (m_corners.size() + 1) > m_slots.size()) {
            Grow();
        }
        const auto check = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.vertex == kNoVertex) {
                slot = {check, static_cast<std::uint32_t>(m_corners.size())};
                m_corners.push_back(corner);
                return slot.vertex;
            }
            if (slot.check == check && m_corners[slot.vertex] == corner) {
                return slot.vertex;
            }
        }
    }

    void Grow() {
        std::vector<Slot> old(m_slots.size() * 2, Slot{0, kNoVertex});
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.vertex == kNoVertex) {
                continue;
            }
            std::size_t i = HashOf(m_corners[slot.vertex]) & mask;
            while (m_slots[i].vertex != kNoVertex) {
                i = (i + 1) & mask;
            }
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<StoredCorner> m_corners; // of each vertex, by number
    std::vector<Recent> m_recent = std::vector<Recent>(kRecentVertices, Recent{{}, kNoVertex});
};

} // namespace

std::uint32_t WeldVertices(const std::vector<Triangle>& facets,
                           std::vector<std::uint32_t>& vertexOf) {
    if (facets.size() >= kNoVertex / 3) {
        throw std::length_error("mesh has too many facets to check");
    }
    vertexOf.resize(3 * facets.size());
    // A closed mesh has about half as many vertices as facets.
    VertexTable table(facets.size() / 2 + 1);
    std::uint32_t* out = vertexOf.data();
    for (const Triangle& t : facets) {
        for (const ZEMRGePoint3d& p : t.vertex) {
            *out++ = table.FindOrAdd(Stored(p));
        }
    }
    return table.Count();
}

} // namespace health
