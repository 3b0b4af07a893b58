#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace health {

// Items (corners, vertices or facets) joined into groups over a parent array that is lent; the
// root of a group is its lowest item, so every parent is below its child. Path halving keeps
// the trees flat.
class Groups {
public:
    explicit Groups(std::vector<std::uint32_t>& parent)
        : m_parent(parent) {
        for (std::uint32_t i = 0; i < m_parent.size(); ++i) {
            m_parent[i] = i;
        }
    }

    std::uint32_t Root(std::uint32_t i) {
        while (m_parent[i] != i) {
            m_parent[i] = m_parent[m_parent[i]];
            i = m_parent[i];
        }
        return i;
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

    // Makes the item a group of its own; only for every item of a group at once.
    void Separate(std::uint32_t i) { m_parent[i] = i; }

    // Numbers the groups from 0 in order of their roots, writing each item's group number over
    // its parent; the groups are spent. Returns their number. flat: every parent is a root
    // already.
    std::uint32_t Number(bool flat = false) {
        // In order, each parent already points at its root.
        for (std::uint32_t i = 0; !flat && i < m_parent.size(); ++i) {
            m_parent[i] = m_parent[m_parent[i]];
        }
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i < m_parent.size(); ++i) {
            m_parent[i] = m_parent[i] == i ? count++ : m_parent[m_parent[i]];
        }
        return count;
    }

private:
    std::vector<std::uint32_t>& m_parent;
};

} // namespace health
