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

    // Joins the groups of a and b; true when they were two.
    bool Join(std::uint32_t a, std::uint32_t b) {
        a = Root(a);
        b = Root(b);
        if (a == b) {
            return false;
        }
        m_parent[std::max(a, b)] = std::min(a, b);
        return true;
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

// A vertex filed under a cell of the near-vertex grid (a hash of the cell: cells that share one
// only add candidates).
struct Filing {
    std::uint32_t cell;
    std::uint32_t vertex;
};

// Sorts the filings by cell: three passes of a radix sort, 11, 11 and 10 bits.
void SortByCell(std::vector<Filing>& filings) {
    std::vector<Filing> sorted(filings.size());
    for (const int shift : {0, 11, 22}) {
        constexpr std::size_t kBuckets = 2048;
        std::size_t start[kBuckets + 1] = {};
        for (const Filing& f : filings) {
            ++start[((f.cell >> shift) & (kBuckets - 1)) + 1];
        }
        for (std::size_t b = 1; b <= kBuckets; ++b) {
            start[b] += start[b - 1];
        }
        for (const Filing& f : filings) {
            sorted[start[(f.cell >> shift) & (kBuckets - 1)]++] = f;
        }
        filings.swap(sorted);
    }
}

// The cell number of a coordinate: the floor of it over the cell's side.
std::int64_t CellOf(double coordinate, double perCell) {
    const double at = coordinate * perCell;
    const auto cell = static_cast<std::int64_t>(at);
    return static_cast<double>(cell) > at ? cell - 1 : cell;
}

// Joins every two of the members that lie no farther apart than distance and of which one is a
// candidate (every member when isCandidate is null). A candidate is filed under every cell of a
// grid that its ball of that radius touches, any other member under its own cell only; two near
// members then share the cell of the one that is not filed more widely, and the filings sorted
// by cell bring them together. Returns how many groups it joined.
std::size_t JoinWithin(std::span<const std::uint32_t> members,
                       const std::vector<std::uint8_t>* isCandidate,
                       const std::vector<const ZEMRGePoint3d*>& positionOf, double distance,
                       VertexGroups& groups) {
    std::size_t joins = 0;
    if (members.size() < 2) {
        return joins;
    }
    double largest = 0;
    for (const std::uint32_t v : members) {
        const ZEMRGePoint3d& p = *positionOf[v];
        largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    }
    const double perCell =
        1 / std::max(kCellsPerDistance * distance, kSmallestCellFraction * largest);
    const auto candidate = [isCandidate](std::uint32_t v) {
        return isCandidate == nullptr || (*isCandidate)[v] != 0;
    };

    const auto ownCell = [perCell](const ZEMRGePoint3d& p) {
        return static_cast<std::uint32_t>(
            CellHash(CellOf(p.x, perCell), CellOf(p.y, perCell), CellOf(p.z, perCell)) >> 32);
    };
    std::vector<Filing> filings;
    filings.reserve(members.size() + members.size() / 4);
    // The others first, those alone in cells without a candidate left out after the sort.
    for (const std::uint32_t v : members) {
        if (!candidate(v)) {
            filings.push_back({ownCell(*positionOf[v]), v});
        }
    }
    const std::size_t others = filings.size();
    for (const std::uint32_t v : members) {
        if (!candidate(v)) {
            continue;
        }
        const ZEMRGePoint3d& p = *positionOf[v];
        const std::int64_t x0 = CellOf(p.x - distance, perCell),
                           x1 = CellOf(p.x + distance, perCell);
        const std::int64_t y0 = CellOf(p.y - distance, perCell),
                           y1 = CellOf(p.y + distance, perCell);
        const std::int64_t z0 = CellOf(p.z - distance, perCell),
                           z1 = CellOf(p.z + distance, perCell);
        for (std::int64_t x = x0; x <= x1; ++x) {
            for (std::int64_t y = y0; y <= y1; ++y) {
                for (std::int64_t z = z0; z <= z1; ++z) {
                    filings.push_back({static_cast<std::uint32_t>(CellHash(x, y, z) >> 32), v});
                }
            }
        }
    }
    if (others > 0 && others < filings.size() && filings.size() - others < others / 8) {
        // Few candidates: keep only the others in the candidates' cells.
        std::vector<std::uint32_t> cells;
        for (std::size_t i = others; i < filings.size(); ++i) {
            cells.push_back(filings[i].cell);
        }
        std::sort(cells.begin(), cells.end());
        const auto kept =
            std::remove_if(filings.begin(), filings.begin() + others, [&](const Filing& f) {
                return !std::binary_search(cells.begin(), cells.end(), f.cell);
            });
        filings.erase(kept, filings.begin() + static_cast<std::ptrdiff_t>(others));
    }
    SortByCell(filings);

    const double squared = distance * distance;
    for (std::size_t first = 0; first < filings.size();) {
        std::size_t end = first + 1;
        while (end < filings.size() && filings[end].cell == filings[first].cell) {
            ++end;
        }
        for (std::size_t i = first; i < end; ++i) {
            const std::uint32_t a = filings[i].vertex;
            const ZEMRGePoint3d& p = *positionOf[a];
            for (std::size_t j = i + 1; j < end; ++j) {
                const std::uint32_t b = filings[j].vertex;
                if (a == b || (!candidate(a) && !candidate(b))) {
                    continue;
                }
                const ZEMRGePoint3d& q = *positionOf[b];
                const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
                if (dx * dx + dy * dy + dz * dz <= squared && groups.Join(a, b)) {
                    ++joins;
                }
            }
        }
        first = end;
    }
    return joins;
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
    std::vector<std::uint32_t> members;
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        if (positionOf[v] != nullptr && IsFinite(*positionOf[v])) {
            members.push_back(v);
        }
    }
    VertexGroups groups(vertexCount);
    if (JoinWithin(members, candidates.empty() ? nullptr : &candidates, positionOf, distance,
                   groups) == 0) {
        return vertexCount;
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
            JoinWithin(members, nullptr, positionOf, distance, groups);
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
