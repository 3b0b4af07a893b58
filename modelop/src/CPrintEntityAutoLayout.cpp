#include <modelop/CPrintEntityAutoLayout.h>

#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBPrint.h>
#include <fileio/ZEMRPrintSettings.h>
#include <geometry/ZEMRGeConvexHull.h>
#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeVector3d.h>

#include "OutlinePacking.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

static_assert(CPrintEntityAutoLayout::kModelSpacing == ZEMRPrintSettings::kDefaultSpacing);

CPrintEntityAutoLayout::CPrintEntityAutoLayout() = default;

CPrintEntityAutoLayout::CPrintEntityAutoLayout(const CPrintEntityAutoLayout& other) {
    CopyFrom(other);
}

CPrintEntityAutoLayout& CPrintEntityAutoLayout::operator=(const CPrintEntityAutoLayout& other) {
    if (this != &other) {
        CopyFrom(other);
    }
    return *this;
}

CPrintEntityAutoLayout::~CPrintEntityAutoLayout() = default;

void CPrintEntityAutoLayout::CopyFrom(const CPrintEntityAutoLayout& other) {
    // The records are copied and the chains relinked to the copies.
    m_entityInfos = other.m_entityInfos;
    std::unordered_map<const EntityInfo*, EntityInfo*> copies;
    auto copy = m_entityInfos.begin();
    for (const EntityInfo& original : other.m_entityInfos) {
        copies[&original] = &*copy;
        ++copy;
    }
    const auto relink = [&copies](EntityInfo* info) -> EntityInfo* {
        const auto found = copies.find(info);
        return found == copies.end() ? nullptr : found->second;
    };
    for (EntityInfo& info : m_entityInfos) {
        info.pNext = relink(info.pNext);
    }
    m_rowTable = other.m_rowTable;
    for (auto& [width, row] : m_rowTable) {
        row.pFirst = relink(row.pFirst);
    }
    m_depthSet = other.m_depthSet;
    m_rowWidthLimit = other.m_rowWidthLimit;
    m_spare = other.m_spare;
    m_targets = other.m_targets;
    m_platformWidth = other.m_platformWidth;
    m_platformDepth = other.m_platformDepth;
    m_searchSteps = other.m_searchSteps;
}

void CPrintEntityAutoLayout::SetSearchSteps(std::uint64_t steps) {
    m_searchSteps = steps;
}

std::uint64_t CPrintEntityAutoLayout::GetSearchSteps() const {
    return m_searchSteps;
}

void CPrintEntityAutoLayout::AutoLayout() {
    Arrange(nullptr, nullptr);
}

void CPrintEntityAutoLayout::AutoLayout(const std::map<int, ZEMRGeFootprint>& footprints) {
    Arrange(&footprints, nullptr);
}

std::map<int, int> CPrintEntityAutoLayout::AutoLayoutOnPlates() {
    std::map<int, int> plates;
    Arrange(nullptr, &plates);
    return plates;
}

std::map<int, int>
CPrintEntityAutoLayout::AutoLayoutOnPlates(const std::map<int, ZEMRGeFootprint>& footprints) {
    std::map<int, int> plates;
    Arrange(&footprints, &plates);
    return plates;
}

// With plates, every print entity is packed and its plate noted; otherwise a single one is
// only centred.
void CPrintEntityAutoLayout::Arrange(const std::map<int, ZEMRGeFootprint>* known,
                                     std::map<int, int>* plates) {
    std::vector<ZEMRDBEntity*> entities;
    ZEMDBEntityDatabase::GetInterFace()->FindEntity(ZEMDBEntityDatabase::kPrintEntities, entities);
    if (entities.size() == 1 && plates == nullptr) {
        MoveToPlatfromCenter(entities.front());
        return;
    }
    GetEntityInfo(entities, known);
    if (m_rowTable.size() >= 2 || (plates != nullptr && !m_rowTable.empty())) {
        AtuoPermutation(plates);
    }
    m_footprints.clear();
}

void CPrintEntityAutoLayout::MoveToPlatfromCenter(ZEMRDBEntity* entity) {
    if (entity == nullptr) {
        return;
    }
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    entity->GetMinMaxPoint(min, max);
    const ZEMRGePoint3d bottomCentre((min.x + max.x) * 0.5, (min.y + max.y) * 0.5, min.z);
    entity->Move(bottomCentre, ZEMRGePoint3d(0.0, 0.0, 0.0));
}

const CPrintEntityAutoLayout::RowTable& CPrintEntityAutoLayout::GetRowTable() const {
    return m_rowTable;
}

const CPrintEntityAutoLayout::DepthSet& CPrintEntityAutoLayout::GetDepthSet() const {
    return m_depthSet;
}

void CPrintEntityAutoLayout::GetEntityInfo(const std::vector<ZEMRDBEntity*>& entities,
                                           const std::map<int, ZEMRGeFootprint>* known) {
    // The records go with the rows; the depth set keeps what it has. The
    // entities are the database's print entities.
    // Each footprint is measured once, here, unless the caller knows it: its box gives the
    // row table's sizes, its outline and turn the packing.
    m_rowTable.clear();
    m_entityInfos.clear();
    m_footprints.clear();
    for (ZEMRDBEntity* entity : entities) {
        const int id = entity->GetEventId();
        const ZEMRGeFootprint* footprint = nullptr;
        if (known != nullptr) {
            const auto found = known->find(id);
            footprint = found == known->end() ? nullptr : &found->second;
        }
        if (footprint == nullptr) {
            footprint =
                &m_footprints
                     .emplace(id, ZEMRGeFootprint(static_cast<ZEMRDBPrint*>(entity)->GetPrint()))
                     .first->second;
        } else {
            m_footprints.emplace(id, *footprint);
        }
        EntityInfo& info = m_entityInfos.emplace_back();
        info.pEntity = entity;
        info.dWidth = footprint->Width();
        info.dDepth = footprint->Depth();
        m_depthSet[info.dDepth] = true;
        CreateEntityMap(&info);
    }
}

void CPrintEntityAutoLayout::CreateEntityMap(EntityInfo* info) {
    EntityRow row;
    row.dSumWidth = info->dWidth;
    row.pFirst = info;
    m_rowTable.emplace(info->dWidth, row);
}

// Arranges the measured models: the pile may take the platform less a margin
// along each edge; the spare is the distance between outlines.
void CPrintEntityAutoLayout::AtuoPermutation(std::map<int, int>* plates) {
    const ZEMRPrintSettings settings = ZEMRPrintSettings::Read();
    m_platformWidth = settings.width;
    m_platformDepth = settings.depth;
    m_rowWidthLimit = m_platformWidth - 2.0 * kPlatformMargin;
    m_spare = settings.spacing;
    EntityAtuoPermutation(plates);
    UpdateEntityPosition();
}

// Packs the outlines (on plates when asked), turns each model as the packing chose and notes
// where its box centre goes and on which plate.
void CPrintEntityAutoLayout::EntityAtuoPermutation(std::map<int, int>* plates) {
    std::vector<EntityInfo*> infos;
    for (auto& [width, row] : m_rowTable) {
        for (EntityInfo* info = row.pFirst; info != nullptr; info = info->pNext) {
            infos.push_back(info);
        }
    }
    // The database's order, whatever the widths.
    std::sort(infos.begin(), infos.end(), [](const EntityInfo* a, const EntityInfo* b) {
        return a->pEntity->GetEventId() < b->pEntity->GetEventId();
    });
    std::vector<outlinepack::Item> items;
    items.reserve(infos.size());
    for (const EntityInfo* info : infos) {
        const ZEMRGeFootprint& footprint = m_footprints.at(info->pEntity->GetEventId());
        outlinepack::Item& item = items.emplace_back();
        item.hull = footprint.Hull();
        item.footprintTurn = footprint.Turn();
        if (!footprint.OutlineIsHull() && footprint.CoarsePieces().size() > 1) {
            item.pieces = footprint.CoarsePieces();
        }
    }
    const outlinepack::Platform platform{m_platformWidth, m_platformDepth, kPlatformMargin, m_spare,
                                         m_searchSteps};
    const std::vector<outlinepack::Placement> placements =
        plates != nullptr ? outlinepack::PackPlates(items, platform)
                          : outlinepack::Pack(items, platform);

    m_targets.clear();
    const ZEMRGeVector3d vertical(0.0, 0.0, 1.0);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        ZEMRDBEntity* entity = infos[i]->pEntity;
        if (plates != nullptr) {
            (*plates)[entity->GetEventId()] = placements[i].plate;
        }
        // A model with no finite point has no outline to place.
        if (items[i].hull.empty()) {
            continue;
        }
        if (placements[i].turn != 0.0) {
            ZEMRGePoint3d min;
            ZEMRGePoint3d max;
            entity->GetMinMaxPoint(min, max);
            entity->RotateBy(placements[i].turn, vertical,
                             ZEMRGePoint3d((min.x + max.x) * 0.5, (min.y + max.y) * 0.5, min.z));
        }
        m_targets.push_back({entity, placements[i].centre.x, placements[i].centre.y});
    }
}

// Moves each arranged model's box centre where the packing put it, standing on
// Z = 0, and measures its box again.
void CPrintEntityAutoLayout::UpdateEntityPosition() {
    for (const Target& target : m_targets) {
        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        target.pEntity->GetMinMaxPoint(min, max);
        const ZEMRGePoint3d bottomCentre((min.x + max.x) * 0.5, (min.y + max.y) * 0.5, min.z);
        target.pEntity->Move(bottomCentre, ZEMRGePoint3d(target.x, target.y, 0.0));
    }
    for (EntityInfo& info : m_entityInfos) {
        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        info.pEntity->GetMinMaxPoint(min, max);
        // A model with coordinates that are not finite has no usable size.
        const auto finite = [](double extent) { return std::isfinite(extent) ? extent : 0.0; };
        info.dWidth = finite(max.x - min.x);
        info.dDepth = finite(max.y - min.y);
    }
}
