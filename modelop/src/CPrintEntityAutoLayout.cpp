#include <modelop/CPrintEntityAutoLayout.h>

#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBPrint.h>
#include <geometry/ZEMRGePrint.h>

#include <unordered_map>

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
}

void CPrintEntityAutoLayout::AutoLayout() {
    std::vector<ZEMRDBEntity*> entities;
    ZEMDBEntityDatabase::GetInterFace()->FindEntity(ZEMDBEntityDatabase::kPrintEntities, entities);
    if (entities.size() == 1) {
        MoveToPlatfromCenter(entities.front());
    } else {
        GetEntityInfo(entities);
    }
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

void CPrintEntityAutoLayout::GetEntityInfo(const std::vector<ZEMRDBEntity*>& entities) {
    // The records go with the rows; the depth set keeps what it has.
    m_rowTable.clear();
    m_entityInfos.clear();
    for (ZEMRDBEntity* entity : entities) {
        auto* print = dynamic_cast<ZEMRDBPrint*>(entity);
        if (print == nullptr) {
            continue;
        }
        EntityInfo& info = m_entityInfos.emplace_back();
        info.pEntity = entity;
        BoxPoint box;
        print->GetPrint().ProjectionSurroundBox(box);
        info.dWidth = box.corner[0].DistanceTo(box.corner[1]);
        info.dDepth = box.corner[0].DistanceTo(box.corner[3]);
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

// The arrangement of several models is not computed yet: these steps change
// nothing and AutoLayout calls none of them.
void CPrintEntityAutoLayout::EntityAtuoPermutation() {}

void CPrintEntityAutoLayout::AtuoPermutation() {}

void CPrintEntityAutoLayout::UpdateEntityPosition() {}
