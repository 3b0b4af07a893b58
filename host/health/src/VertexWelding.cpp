#include "VertexWelding.h"

#include "Groups.h"

#include <geometry/ZEMRGeFloat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <stdexcept>
#include <tuple>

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
// The grid is filed a slab across x at a time: about this many slabs, of at least so many items
// (most meshes fit in one), cut along a histogram of this many bins.
constexpr std::size_t kSlabs = 8;
constexpr std::size_t kLeastSlabItems = std::size_t{1} << 18;
constexpr std::size_t kSlabBins = 4096;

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
    // A table that grows as vertices come; with limited, one that holds at most
    // expectedVertices and then numbers no more.
    explicit VertexTable(std::size_t expectedVertices, bool limited = false)
        : m_slots(std::bit_ceil(std::max(kSmallestTable, 2 * expectedVertices)), Slot{0, kNoVertex})
        , m_limit(limited ? expectedVertices : std::numeric_limits<std::size_t>::max()) {
        m_corners.reserve(expectedVertices);
    }

    // The number of the vertex at these coordinates, numbering it if it is new; kNoVertex for a
    // new one when a limited table is full.
    std::uint32_t FindOrAdd(const StoredCorner& corner) {
        const std::uint64_t hash = HashOf(corner);
        // Neighbouring facets of a file mostly share vertices: the vertices seen last are looked
        // at first, in a small table that stays in the cache while the big one does not.
        Recent& recent = m_recent[hash & (kRecentVertices - 1)];
        if (recent.vertex != kNoVertex && recent.corner == corner) {
            return recent.vertex;
        }
        const std::uint32_t vertex = FindOrAddInTable(corner, hash);
        if (vertex != kNoVertex) {
            recent = {corner, vertex};
        }
        return vertex;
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
        const bool full = m_corners.size() >= m_limit;
        if (!full && 2 * (m_corners.size() + 1) > m_slots.size()) {
            Grow();
        }
        const auto check = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.vertex == kNoVertex) {
                if (full) {
                    return kNoVertex;
                }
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
    std::size_t m_limit;
    std::vector<StoredCorner> m_corners; // of each vertex, by number
    std::vector<Recent> m_recent = std::vector<Recent>(kRecentVertices, Recent{{}, kNoVertex});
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

// Spreads the low ten bits of a value to every third bit.
std::uint32_t Spread(std::int64_t value) {
    auto v = static_cast<std::uint32_t>(value) & 0x3FFu;
    v = (v | (v << 16)) & 0x030000FFu;
    v = (v | (v << 8)) & 0x0300F00Fu;
    v = (v | (v << 4)) & 0x030C30C3u;
    v = (v | (v << 2)) & 0x09249249u;
    return v;
}

// The key of a cell: the low bits of its numbers interleaved, so that cells near each other
// mostly sort near each other (and their items, near in the file too, are read together),
// above two bits of a hash of the rest. Cells that share a key only add candidates.
std::uint32_t CellKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    const std::uint64_t high = CellHash(x >> 10, y >> 10, z >> 10);
    return (static_cast<std::uint32_t>(high >> 62) << 30) | Spread(x) | (Spread(y) << 1) |
           (Spread(z) << 2);
}

bool IsFinite(const ZEMRGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A filed item under a cell of the near-item grid (a hash of the cell: cells that share one only
// add candidates), by its place among the items.
struct Filing {
    std::uint32_t cell;
    std::uint32_t item;
};

// Sorts the filings by cell: three passes of a radix sort, 11, 11 and 10 bits.
void SortByCell(std::vector<Filing>& filings, std::vector<Filing>& scratch) {
    scratch.resize(filings.size());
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
            scratch[start[(f.cell >> shift) & (kBuckets - 1)]++] = f;
        }
        filings.swap(scratch);
    }
}

// The cell number of a coordinate: the floor of it over the cell's side.
std::int64_t CellOf(double coordinate, double perCell) {
    const double at = coordinate * perCell;
    const auto cell = static_cast<std::int64_t>(at);
    return static_cast<double>(cell) > at ? cell - 1 : cell;
}

// The corners of the facets as items; those not flagged in included stand for nothing (they
// are joined already to a corner stored equal).
class CornerItems {
public:
    CornerItems(const std::vector<Triangle>& facets, const std::vector<bool>& included)
        : m_facets(facets)
        , m_included(included) {}
    std::size_t Count() const { return 3 * m_facets.size(); }
    std::uint32_t Id(std::size_t i) const { return static_cast<std::uint32_t>(i); }
    const ZEMRGePoint3d& Position(std::size_t i) const { return m_facets[i / 3].vertex[i % 3]; }
    bool Included(std::size_t i) const { return m_included[i]; }
    bool Candidate(std::size_t) const { return true; }

private:
    const std::vector<Triangle>& m_facets;
    const std::vector<bool>& m_included;
};

// The vertices of a numbering as items, each where its first corner is, and those of them with
// a candidate flag set (all of them when there are no flags).
class VertexItems {
public:
    VertexItems(const std::vector<Triangle>& facets, const std::vector<std::uint32_t>& firstCorner,
                const std::vector<std::uint8_t>& candidates)
        : m_facets(facets)
        , m_firstCorner(firstCorner)
        , m_candidates(candidates) {}
    std::size_t Count() const { return m_firstCorner.size(); }
    std::uint32_t Id(std::size_t i) const { return static_cast<std::uint32_t>(i); }
    const ZEMRGePoint3d& Position(std::size_t i) const {
        const std::uint32_t c = m_firstCorner[i];
        return m_facets[c / 3].vertex[c % 3];
    }
    bool Included(std::size_t) const { return true; }
    bool Candidate(std::size_t i) const { return m_candidates.empty() || m_candidates[i] != 0; }

private:
    const std::vector<Triangle>& m_facets;
    const std::vector<std::uint32_t>& m_firstCorner;
    const std::vector<std::uint8_t>& m_candidates;
};

// Some of the items of another kind, all candidates: those of refused groups, tried again.
template <typename Items>
class ListedItems {
public:
    ListedItems(const Items& items, const std::vector<std::uint32_t>& list)
        : m_items(items)
        , m_list(list) {}
    std::size_t Count() const { return m_list.size(); }
    std::uint32_t Id(std::size_t i) const { return m_list[i]; }
    const ZEMRGePoint3d& Position(std::size_t i) const { return m_items.Position(m_list[i]); }
    bool Included(std::size_t) const { return true; }
    bool Candidate(std::size_t) const { return true; }

private:
    const Items& m_items;
    const std::vector<std::uint32_t>& m_list;
};

// Joins the groups of every two items that lie no farther apart than distance and of which
// one is a candidate. A candidate is filed in a grid under every cell its ball of that radius
// touches, any other item under its own cell only; two near items then share the cell of the
// one that is not filed more widely, and the filings sorted by cell bring them together. The
// grid is filed a slab of cells across x at a time, each slab holding a bounded part of the
// items. identical(a, b) hears of items at equal coordinates, as stored. Returns how many
// groups it joined (those of items not stored alike).
template <typename Items, typename Identical>
std::size_t JoinWithin(const Items& items, double distance, Groups& groups, Identical identical) {
    std::size_t joins = 0;
    const std::size_t count = items.Count();
    const auto usable = [&items](std::size_t i) {
        return items.Included(i) && IsFinite(items.Position(i));
    };
    double largest = 0, low = std::numeric_limits<double>::infinity(), high = -low;
    std::size_t finite = 0, candidates = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ZEMRGePoint3d& p = items.Position(i);
        if (usable(i)) {
            ++finite;
            candidates += items.Candidate(i) ? 1 : 0;
            largest = std::max({largest, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
            low = std::min(low, p.x);
            high = std::max(high, p.x);
        }
    }
    if (finite < 2 || candidates == 0) {
        return joins;
    }
    const double perCell =
        1 / std::max(kCellsPerDistance * distance, kSmallestCellFraction * largest);
    // Slabs of whole cells across x, from a histogram of the items' cells.
    const std::int64_t first = CellOf(low, perCell), last = CellOf(high, perCell);
    const auto span = static_cast<double>(last - first + 1);
    std::vector<std::size_t> histogram(kSlabBins, 0);
    const auto binOf = [&](double x) {
        const double at =
            static_cast<double>(CellOf(x, perCell) - first) / span * static_cast<double>(kSlabBins);
        return std::min<std::size_t>(kSlabBins - 1, static_cast<std::size_t>(std::max(0.0, at)));
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (usable(i)) {
            ++histogram[binOf(items.Position(i).x)];
        }
    }
    std::vector<std::int64_t> cuts{first};
    const std::size_t perSlab = std::max(kLeastSlabItems, finite / kSlabs + 1);
    std::size_t filled = 0;
    for (std::size_t b = 0; b + 1 < kSlabBins; ++b) {
        filled += histogram[b];
        if (filled >= perSlab) {
            const auto cut = first + static_cast<std::int64_t>(
                                         std::ceil(static_cast<double>(b + 1) * span / kSlabBins));
            if (cut > cuts.back() && cut <= last) {
                cuts.push_back(cut);
            }
            filled = 0;
        }
    }
    cuts.push_back(last + 1);

    const bool fewCandidates = candidates < finite / 8;
    const double squared = distance * distance;
    std::vector<Filing> filings, scratch;
    std::vector<std::uint32_t> candidateCells;
    for (std::size_t slab = 0; slab + 1 < cuts.size(); ++slab) {
        const std::int64_t from = cuts[slab], to = cuts[slab + 1];
        filings.clear();
        candidateCells.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (!usable(i) || !items.Candidate(i)) {
                continue;
            }
            const ZEMRGePoint3d& p = items.Position(i);
            const std::int64_t x0 = std::max(CellOf(p.x - distance, perCell), from);
            const std::int64_t x1 = std::min(CellOf(p.x + distance, perCell), to - 1);
            const std::int64_t y0 = CellOf(p.y - distance, perCell);
            const std::int64_t y1 = CellOf(p.y + distance, perCell);
            const std::int64_t z0 = CellOf(p.z - distance, perCell);
            const std::int64_t z1 = CellOf(p.z + distance, perCell);
            for (std::int64_t x = x0; x <= x1; ++x) {
                for (std::int64_t y = y0; y <= y1; ++y) {
                    for (std::int64_t z = z0; z <= z1; ++z) {
                        const std::uint32_t cell = CellKey(x, y, z);
                        filings.push_back({cell, static_cast<std::uint32_t>(i)});
                        if (fewCandidates) {
                            candidateCells.push_back(cell);
                        }
                    }
                }
            }
        }
        if (filings.empty()) {
            continue;
        }
        std::sort(candidateCells.begin(), candidateCells.end());
        for (std::size_t i = 0; i < count; ++i) {
            if (!usable(i) || items.Candidate(i)) {
                continue;
            }
            const ZEMRGePoint3d& p = items.Position(i);
            const std::int64_t x = CellOf(p.x, perCell);
            if (x < from || x >= to) {
                continue;
            }
            const std::uint32_t cell = CellKey(x, CellOf(p.y, perCell), CellOf(p.z, perCell));
            // With few candidates, only the others that share a cell with one matter.
            if (!fewCandidates ||
                std::binary_search(candidateCells.begin(), candidateCells.end(), cell)) {
                filings.push_back({cell, static_cast<std::uint32_t>(i)});
            }
        }
        SortByCell(filings, scratch);
        for (std::size_t begin = 0; begin < filings.size();) {
            std::size_t end = begin + 1;
            while (end < filings.size() && filings[end].cell == filings[begin].cell) {
                ++end;
            }
            for (std::size_t i = begin; i < end; ++i) {
                const std::uint32_t a = filings[i].item;
                const ZEMRGePoint3d& p = items.Position(a);
                for (std::size_t j = i + 1; j < end; ++j) {
                    const std::uint32_t b = filings[j].item;
                    if (a == b || (!items.Candidate(a) && !items.Candidate(b))) {
                        continue;
                    }
                    const ZEMRGePoint3d& q = items.Position(b);
                    const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
                    if (dx * dx + dy * dy + dz * dz <= squared) {
                        const bool same = Stored(p) == Stored(q);
                        if (same) {
                            identical(items.Id(a), items.Id(b));
                        }
                        joins += groups.Join(items.Id(a), items.Id(b)) && !same ? 1 : 0;
                    }
                }
            }
            begin = end;
        }
    }
    return joins;
}

// Joins the listed items that are stored alike.
template <typename Items>
void JoinStoredAlike(const Items& items, std::vector<std::uint32_t> list, Groups& groups) {
    const auto key = [&items](std::uint32_t i) {
        const StoredCorner c = Stored(items.Position(i));
        return std::tuple{c.x, c.y, c.z};
    };
    std::sort(list.begin(), list.end(),
              [&key](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
    for (std::size_t k = 1; k < list.size(); ++k) {
        if (key(list[k - 1]) == key(list[k])) {
            groups.Join(list[k - 1], list[k]);
        }
    }
}

// Splits the groups that hold two items of one facet that are not one as stored, and joins
// their items again at a quarter of the distance, a few times; then leaves them apart but where
// they are stored alike. itemOf gives the item of a corner; sameAsStored(a, b) whether two of a
// facet's items are one vertex as stored.
template <typename Items, typename ItemOf, typename SameAsStored>
void KeepFacetsWhole(const std::vector<Triangle>& facets, const Items& items, double distance,
                     Groups& groups, ItemOf itemOf, SameAsStored sameAsStored) {
    std::vector<bool> refused(items.Count(), false);
    std::vector<std::uint32_t> members;
    for (int retry = 0;; ++retry) {
        bool any = false;
        for (std::size_t corner = 0; corner < 3 * facets.size(); corner += 3) {
            for (std::size_t i = 0; i < 3; ++i) {
                const std::uint32_t a = itemOf(corner + i), b = itemOf(corner + (i + 1) % 3);
                if (a != b && !sameAsStored(a, b)) {
                    const std::uint32_t root = groups.Root(a);
                    if (root == groups.Root(b)) {
                        refused[root] = true;
                        any = true;
                    }
                }
            }
        }
        if (!any) {
            return;
        }
        members.clear();
        for (std::uint32_t i = 0; i < items.Count(); ++i) {
            if (refused[groups.Root(i)]) {
                members.push_back(i);
            }
        }
        for (const std::uint32_t i : members) {
            groups.Separate(i);
            refused[i] = false;
        }
        distance *= kRefusedShrink;
        if (retry < kRefusedRetries) {
            JoinWithin(ListedItems<Items>(items, members), distance, groups,
                       [](std::uint32_t, std::uint32_t) {});
        } else if (retry == kRefusedRetries) {
            JoinStoredAlike(items, members, groups);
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

Weld WeldCorners(const std::vector<Triangle>& facets, double distance,
                 std::vector<std::uint32_t>& vertexOf, bool keepFacetsWhole) {
    Weld weld;
    if (!(distance > 0) || !std::isfinite(distance)) {
        weld.vertices = WeldVertices(facets, vertexOf);
        weld.storedCorners = weld.vertices;
        return weld;
    }
    if (facets.size() >= kNoVertex / 3) {
        throw std::length_error("mesh has too many facets to check");
    }
    vertexOf.resize(3 * facets.size());
    // The corners' groups are kept in vertexOf itself, then numbered there.
    Groups groups(vertexOf);
    std::vector<bool> repeats(vertexOf.size(), false); // stored as an earlier corner is
    // Most corners are stored as another one: they join the first such corner at once, through
    // a table of stored corners that holds as many as a closed mesh has vertices, and only the
    // first of each, and those the full table leaves out, are looked for in the grid.
    std::vector<bool> included(vertexOf.size(), true);
    {
        VertexTable table(facets.size() / 2 + 1, true);
        std::vector<std::uint32_t> firstCorner;
        firstCorner.reserve(facets.size() / 2 + 1);
        for (std::uint32_t c = 0; c < vertexOf.size(); ++c) {
            const ZEMRGePoint3d& p = facets[c / 3].vertex[c % 3];
            if (!IsFinite(p)) {
                continue;
            }
            const std::uint32_t v = table.FindOrAdd(Stored(p));
            if (v == firstCorner.size()) {
                firstCorner.push_back(c);
            } else if (v != kNoVertex) {
                vertexOf[c] = firstCorner[v]; // a root still, and below c
                repeats[c] = true;
                included[c] = false;
            }
        }
    }
    const CornerItems corners(facets, included);
    // Joins of corners stored alike are joins of whole vertices; the others make chains.
    std::size_t identicalJoins = 0;
    const std::size_t joins =
        JoinWithin(corners, distance, groups, [&](std::uint32_t a, std::uint32_t b) {
            repeats[std::max(a, b)] = true;
            ++identicalJoins;
        });
    if (keepFacetsWhole && joins > 0) {
        KeepFacetsWhole(
            facets, corners, distance, groups,
            [](std::size_t c) { return static_cast<std::uint32_t>(c); },
            [&](std::uint32_t a, std::uint32_t b) {
                return Stored(corners.Position(a)) == Stored(corners.Position(b));
            });
    }
    weld.storedCorners = static_cast<std::uint32_t>(
        corners.Count() -
        static_cast<std::size_t>(std::count(repeats.begin(), repeats.end(), true)));
    // Corners stored alike that the distance did not join (coordinates not finite) are one
    // vertex as stored, but counted apart here: they are rare enough to leave.
    weld.vertices = groups.Number(joins == 0 && identicalJoins == 0);
    return weld;
}

std::uint32_t JoinNearVertices(const std::vector<Triangle>& facets,
                               std::vector<std::uint32_t>& vertexOf, std::uint32_t vertexCount,
                               double distance, const std::vector<std::uint8_t>& candidates,
                               bool keepFacetsWhole) {
    if (!(distance > 0) || !std::isfinite(distance) || vertexCount < 2) {
        return vertexCount;
    }
    // Every corner of a vertex has the same coordinates as stored; the first one stands for all.
    std::vector<std::uint32_t> firstCorner(vertexCount, kNoVertex);
    for (std::uint32_t corner = static_cast<std::uint32_t>(vertexOf.size()); corner-- > 0;) {
        firstCorner[vertexOf[corner]] = corner;
    }
    const VertexItems vertices(facets, firstCorner, candidates);
    std::vector<std::uint32_t> parent(vertexCount);
    Groups groups(parent);
    if (JoinWithin(vertices, distance, groups, [](std::uint32_t, std::uint32_t) {}) == 0) {
        return vertexCount;
    }
    if (keepFacetsWhole) {
        KeepFacetsWhole(
            facets, vertices, distance, groups, [&](std::size_t c) { return vertexOf[c]; },
            [](std::uint32_t, std::uint32_t) { return false; });
    }
    std::vector<std::uint32_t>().swap(firstCorner);
    const std::uint32_t count = groups.Number();
    // The groups' numbers follow their lowest vertex, as the vertices follow their first corner:
    // still in order of first appearance.
    for (std::uint32_t& v : vertexOf) {
        v = parent[v];
    }
    return count;
}

} // namespace health
