#include "VertexWelding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <stdexcept>

namespace health {

namespace {

constexpr std::uint32_t kNoVertex = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kSmallestTable = 64;
constexpr std::size_t kRecentVertices = 4096; // a power of two; 64 KiB stays in the core's cache
// The grid of the near-vertex search has cells this many weld distances wide, so that most
// vertices lie in one cell only and few share a cell.
constexpr double kCellsPerDistance = 16;
// Cells stay wider than this fraction of the largest coordinate, so cell numbers fit 64 bits.
constexpr double kSmallestCellFraction = 0x1p-40;
// A chain that would join two corners of one facet is tried again at this part of the distance,
// at most this many times.
constexpr double kRefusedShrink = 0.25;
constexpr int kRefusedRetries = 6;

// A corner as the file stored it: the bits of its three float coordinates.
struct StoredCorner {
    std::uint32_t x, y, z;

    bool operator==(const StoredCorner&) const = default;
};

std::uint32_t StoredBits(double coordinate) {
    float stored = static_cast<float>(coordinate);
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

// Vertices joined into groups; the root of a group is its lowest vertex number.
class VertexGroups {
public:
    explicit VertexGroups(std::uint32_t vertices)
        : m_parent(vertices) {
        for (std::uint32_t v = 0; v < vertices; ++v) {
            m_parent[v] = v;
        }
    }

    std::uint32_t Root(std::uint32_t v) {
        while (m_parent[v] != v) {
            m_parent[v] = m_parent[m_parent[v]];
            v = m_parent[v];
        }
        return v;
    }

    void Join(std::uint32_t a, std::uint32_t b) {
        a = Root(a);
        b = Root(b);
        if (a != b) {
            m_parent[std::max(a, b)] = std::min(a, b);
        }
    }

    // Makes the vertex a group of its own; only for every vertex of a group at once.
    void Separate(std::uint32_t v) { m_parent[v] = v; }

private:
    std::vector<std::uint32_t> m_parent;
};

std::uint64_t CellHash(std::int64_t x, std::int64_t y, std::int64_t z) {
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4FULL;
    h ^= static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ULL;
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 29;
    return h;
}

bool IsFinite(const ZEMRGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Joins every two of the vertices that lie no farther apart than distance, one of them filed.
// Each filed vertex is filed in a hashed grid under every cell its ball of that radius touches;
// a vertex asked about then finds every near filed one in its own cell. Cells sharing a hash
// slot only add candidates, so the slot is the key. isFiled, when not null, tells the filed
// vertices among those asked about.
void JoinWithin(std::span<const std::uint32_t> filed, std::span<const std::uint32_t> asked,
                const std::vector<std::uint8_t>* isFiled,
                const std::vector<const ZEMRGePoint3d*>& positionOf, double distance,
                VertexGroups& groups) {
    if (filed.empty() || asked.size() < 2) {
        return;
    }
    double largest = 0;
    for (const std::uint32_t v : asked) {
        const ZEMRGePoint3d& p = *positionOf[v];
        largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    }
    const double cell = std::max(kCellsPerDistance * distance, kSmallestCellFraction * largest);
    const auto cellOf = [cell](double coordinate) {
        return static_cast<std::int64_t>(std::floor(coordinate / cell));
    };

    std::size_t filings = 0;
    for (const std::uint32_t v : filed) {
        const ZEMRGePoint3d& p = *positionOf[v];
        std::size_t cells = 1;
        for (const double c : {p.x, p.y, p.z}) {
            cells *= cellOf(c - distance) == cellOf(c + distance) ? 1 : 2;
        }
        filings += cells;
    }
    const std::size_t slots = std::bit_ceil(2 * filings);
    std::vector<std::uint32_t> first(slots, kNoVertex);
    std::vector<std::uint32_t> next(filings);
    std::vector<std::uint32_t> who(filings);
    std::uint32_t filing = 0;
    for (const std::uint32_t v : filed) {
        const ZEMRGePoint3d& p = *positionOf[v];
        const std::int64_t x0 = cellOf(p.x - distance), x1 = cellOf(p.x + distance);
        const std::int64_t y0 = cellOf(p.y - distance), y1 = cellOf(p.y + distance);
        const std::int64_t z0 = cellOf(p.z - distance), z1 = cellOf(p.z + distance);
        for (std::int64_t x = x0; x <= x1; ++x) {
            for (std::int64_t y = y0; y <= y1; ++y) {
                for (std::int64_t z = z0; z <= z1; ++z) {
                    const std::size_t slot = CellHash(x, y, z) & (slots - 1);
                    who[filing] = v;
                    next[filing] = first[slot];
                    first[slot] = filing++;
                }
            }
        }
    }
    const double squared = distance * distance;
    for (const std::uint32_t q : asked) {
        const ZEMRGePoint3d& a = *positionOf[q];
        // A pair of filed vertices is met from both sides: once is enough.
        const bool bothWays = isFiled == nullptr || (*isFiled)[q] != 0;
        const std::size_t slot = CellHash(cellOf(a.x), cellOf(a.y), cellOf(a.z)) & (slots - 1);
        for (std::uint32_t e = first[slot]; e != kNoVertex; e = next[e]) {
            const std::uint32_t p = who[e];
            if (p == q || (bothWays && p > q)) {
                continue;
            }
            const ZEMRGePoint3d& b = *positionOf[p];
            const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
            if (dx * dx + dy * dy + dz * dz <= squared) {
                groups.Join(p, q);
            }
        }
    }
}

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

std::uint32_t JoinNearVertices(const std::vector<Triangle>& facets,
                               std::vector<std::uint32_t>& vertexOf, std::uint32_t vertexCount,
                               double distance, const std::vector<std::uint8_t>& candidates,
                               bool keepFacetsWhole) {
    if (!(distance > 0) || !std::isfinite(distance) || vertexCount < 2) {
        return vertexCount;
    }
    // Every corner of a vertex has the same coordinates as stored; the first one stands for all.
    std::vector<const ZEMRGePoint3d*> positionOf(vertexCount, nullptr);
    for (std::size_t corner = 0; corner < vertexOf.size(); ++corner) {
        const ZEMRGePoint3d*& position = positionOf[vertexOf[corner]];
        if (position == nullptr) {
            position = &facets[corner / 3].vertex[corner % 3];
        }
    }
    std::vector<std::uint32_t> members, filed;
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        if (positionOf[v] != nullptr && IsFinite(*positionOf[v])) {
            members.push_back(v);
            if (!candidates.empty() && candidates[v] != 0) {
                filed.push_back(v);
            }
        }
    }
    VertexGroups groups(vertexCount);
    if (candidates.empty()) {
        JoinWithin(members, members, nullptr, positionOf, distance, groups);
    } else {
        JoinWithin(filed, members, &candidates, positionOf, distance, groups);
    }

    // A group may not hold two corners of one facet: such groups are split up and tried again
    // closer, so that no facet loses its area to the weld.
    std::vector<std::uint8_t> refused(keepFacetsWhole ? vertexCount : 0, 0);
    for (int retry = 0; keepFacetsWhole; ++retry) {
        bool any = false;
        for (std::size_t corner = 0; corner < vertexOf.size(); corner += 3) {
            const std::uint32_t* v = &vertexOf[corner];
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t a = v[i], b = v[(i + 1) % 3];
                if (a != b) {
                    const std::uint32_t root = groups.Root(a);
                    if (root == groups.Root(b)) {
                        refused[root] = 1;
                        any = true;
                    }
                }
            }
        }
        if (!any) {
            break;
        }
        members.clear();
        for (std::uint32_t v = 0; v < vertexCount; ++v) {
            if (refused[groups.Root(v)] != 0) {
                members.push_back(v);
            }
        }
        for (const std::uint32_t v : members) {
            groups.Separate(v);
            refused[v] = 0;
        }
        distance *= kRefusedShrink;
        if (retry < kRefusedRetries) {
            JoinWithin(members, members, nullptr, positionOf, distance, groups);
        }
    }

    std::vector<std::uint32_t> number(vertexCount, kNoVertex);
    std::uint32_t count = 0;
    for (std::uint32_t& v : vertexOf) {
        std::uint32_t& n = number[groups.Root(v)];
        if (n == kNoVertex) {
            n = count++;
        }
        v = n;
    }
    return count;
}

} // namespace health
