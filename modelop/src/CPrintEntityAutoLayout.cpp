#include <modelop/CPrintEntityAutoLayout.h>

#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBPrint.h>
#include <fileio/ZEMRFileIni.h>
#include <geometry/ZEMRGePrint.h>

#include <geometry/ZEMRGeTolerance.h>
#include <geometry/ZEMRGeVector3d.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>
#include <unordered_map>

namespace {

// A footprint turned less than this (degrees) already counts as axis-aligned.
constexpr double kAlignedAngle = 1e-9;

// A platform side the print-parameter file does not give.
constexpr double kDefaultPlatformSide = 200.0;

// The spacing between arranged models: "Spacing" of section "PLATFORM" in the
// print-parameter file when its text begins with a finite number of at least
// 0, otherwise the default.
double ModelSpacing() {
    std::string text;
    ZEMRFileIni::GetFileIniObject()->GetIniProfileString("PLATFORM", "Spacing", text);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first != last && (*first == ' ' || *first == '\t')) {
        ++first;
    }
    double spacing = 0.0;
    const auto [end, error] = std::from_chars(first, last, spacing);
    if (error != std::errc() || end == first || !std::isfinite(spacing) || spacing < 0.0) {
        return CPrintEntityAutoLayout::kModelSpacing;
    }
    return spacing;
}

// One side of the platform: key "Width" or "Depth" of section
// "PLATFORM" in the print-parameter file; a missing or non-positive value gives
// the default.
double PlatformSide(const char* key) {
    double value = 0.0;
    ZEMRFileIni::GetFileIniObject()->GetIniProfileDouble("PLATFORM", key, value);
    return value > 0.0 ? value : kDefaultPlatformSide;
}

} // namespace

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
        return;
    }
    GetEntityInfo(entities);
    if (m_rowTable.size() >= 2) {
        AtuoPermutation();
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
    // The records go with the rows; the depth set keeps what it has. The
    // entities are the database's print entities.
    m_rowTable.clear();
    m_entityInfos.clear();
    for (ZEMRDBEntity* entity : entities) {
        auto* print = static_cast<ZEMRDBPrint*>(entity);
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

// Arranges the measured models: the width limit of a row is the platform's
// width less a margin on both sides, and the spare the spacing between models.
void CPrintEntityAutoLayout::AtuoPermutation() {
    m_rowWidthLimit = PlatformSide("Width") - 2.0 * kPlatformMargin;
    m_spare = ModelSpacing();
    EntityAtuoPermutation();
    UpdateEntityPosition();
}

// Turns every model about its vertical axis so that its footprint rectangle is
// axis-aligned with its longer side along X, measures it again, and files the
// models into rows, widest first: a model joins the current row while the
// row's width plus the spacing and the model's width stays below the limit,
// otherwise it opens the next row.
void CPrintEntityAutoLayout::EntityAtuoPermutation() {
    std::vector<EntityInfo*> infos;
    for (auto& [width, row] : m_rowTable) {
        for (EntityInfo* info = row.pFirst; info != nullptr; info = info->pNext) {
            infos.push_back(info);
        }
    }
    for (EntityInfo* info : infos) {
        auto* print = static_cast<ZEMRDBPrint*>(info->pEntity);
        BoxPoint box;
        print->GetPrint().ProjectionSurroundBox(box);
        const ZEMRGePoint3d& c0 = box.corner[0];
        const double ux = box.corner[1].x - c0.x, uy = box.corner[1].y - c0.y;
        const double vx = box.corner[3].x - c0.x, vy = box.corner[3].y - c0.y;
        // The turn that lays the first edge along X, or the second when it is longer.
        double turn = -std::atan2(uy, ux) * 180.0 / kPi;
        if (std::hypot(vx, vy) > std::hypot(ux, uy)) {
            turn += 90.0;
        }
        // A rectangle turned by 180 degrees covers the same footprint.
        turn = std::fmod(turn, 180.0);
        if (turn <= -90.0) {
            turn += 180.0;
        } else if (turn > 90.0) {
            turn -= 180.0;
        }
        if (std::abs(turn) > kAlignedAngle) {
            const ZEMRGePoint3d centre((c0.x + box.corner[2].x) * 0.5,
                                       (c0.y + box.corner[2].y) * 0.5, c0.z);
            info->pEntity->RotateBy(turn, ZEMRGeVector3d(0.0, 0.0, 1.0), centre);
        }
        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        info->pEntity->GetMinMaxPoint(min, max);
        // A model with coordinates that are not finite has no usable size; it
        // takes no room, so the rows keep an order.
        const auto finite = [](double extent) { return std::isfinite(extent) ? extent : 0.0; };
        info->dWidth = finite(max.x - min.x);
        info->dDepth = finite(max.y - min.y);
    }
    std::stable_sort(infos.begin(), infos.end(), [](const EntityInfo* a, const EntityInfo* b) {
        return a->dWidth > b->dWidth;
    });

    m_rowTable.clear();
    EntityRow row;
    EntityInfo* last = nullptr;
    for (EntityInfo* info : infos) {
        info->pNext = nullptr;
        if (row.pFirst != nullptr && row.dSumWidth + m_spare + info->dWidth < m_rowWidthLimit) {
            last->pNext = info;
            row.dSumWidth += m_spare + info->dWidth;
        } else {
            if (row.pFirst != nullptr) {
                m_rowTable.emplace(row.dSumWidth, row);
            }
            row.pFirst = info;
            row.dSumWidth = info->dWidth;
        }
        last = info;
    }
    if (row.pFirst != nullptr) {
        m_rowTable.emplace(row.dSumWidth, row);
    }
}

// Places the rows one behind the other along Y and the models of a row side
// by side along X, with the spacing between them, every model standing on
// Z = 0. Rows are taken in order while they fit within the platform's depth
// less its margins; a row that does not fit is passed over and the later ones
// are still tried. The rows taken are centred on the platform as one block;
// the others (too deep for the space left, or a single model wider than the
// limit) follow behind it, off the platform, where IsInPlatform tells them.
void CPrintEntityAutoLayout::UpdateEntityPosition() {
    struct PlacedRow {
        const EntityRow* row;
        double depth;
    };
    std::vector<PlacedRow> rows;
    for (const auto& [width, row] : m_rowTable) {
        double depth = 0.0;
        for (const EntityInfo* info = row.pFirst; info != nullptr; info = info->pNext) {
            depth = std::max(depth, info->dDepth);
        }
        rows.push_back({&row, depth});
    }
    if (rows.empty()) {
        return;
    }
    const double depthLimit = PlatformSide("Depth") - 2.0 * kPlatformMargin;
    std::vector<PlacedRow> block;
    std::vector<PlacedRow> behind;
    double blockDepth = 0.0;
    for (const PlacedRow& placed : rows) {
        const double deeper = block.empty() ? placed.depth : blockDepth + m_spare + placed.depth;
        if (placed.row->dSumWidth <= m_rowWidthLimit && deeper <= depthLimit) {
            block.push_back(placed);
            blockDepth = deeper;
        } else {
            behind.push_back(placed);
        }
    }
    // With no row that fits, the first is centred all the same.
    if (block.empty()) {
        block.push_back(behind.front());
        behind.erase(behind.begin());
        blockDepth = block.front().depth;
    }
    rows = block;
    rows.insert(rows.end(), behind.begin(), behind.end());

    double front = -blockDepth * 0.5;
    for (const PlacedRow& placed : rows) {
        double left = -placed.row->dSumWidth * 0.5;
        for (EntityInfo* info = placed.row->pFirst; info != nullptr; info = info->pNext) {
            ZEMRGePoint3d min;
            ZEMRGePoint3d max;
            info->pEntity->GetMinMaxPoint(min, max);
            const ZEMRGePoint3d bottomCentre((min.x + max.x) * 0.5, (min.y + max.y) * 0.5, min.z);
            info->pEntity->Move(bottomCentre, ZEMRGePoint3d(left + info->dWidth * 0.5,
                                                            front + placed.depth * 0.5, 0.0));
            left += info->dWidth + m_spare;
        }
        front += placed.depth + m_spare;
    }
}
