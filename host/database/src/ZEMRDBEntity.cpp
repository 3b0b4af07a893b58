#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBEntity.h>

#include <cmath>
#include <utility>

ZEMRDBEntity::ZEMRDBEntity() = default;

// A copy is a new entity: it belongs to no database and is not selected.
ZEMRDBEntity::ZEMRDBEntity(const ZEMRDBEntity& other)
    : m_name(other.m_name) {}

ZEMRDBEntity& ZEMRDBEntity::operator=(const ZEMRDBEntity& other) {
    m_name = other.m_name;
    return *this;
}

ZEMRDBEntity::~ZEMRDBEntity() = default;

void ZEMRDBEntity::GetMinMaxPoint(ZEMRGePoint3d& /*min*/, ZEMRGePoint3d& /*max*/) {}

void ZEMRDBEntity::SetModeSelectState(int state) {
    m_selectState = state;
}

int ZEMRDBEntity::GetModeSelectState() {
    return m_selectState;
}

void ZEMRDBEntity::TrackTranslation(ZEMRGePoint3d from, ZEMRGePoint3d to, int /*viewFlag*/,
                                    int /*keyFlag*/) {
    Move(ZEMRGePoint3d(to.x - from.x, to.y - from.y, 0.0));
}

int ZEMRDBEntity::IsInPlatform() {
    return GetOffPlatform(ZEMDBEntityDatabase::GetPlatformSize()).empty() ? 1 : 0;
}

std::vector<ZEMROffPlatform> ZEMRDBEntity::GetOffPlatform(const ZEMRPlatformSize& size) {
    using Way = ZEMROffPlatform::Way;
    constexpr double kTolerance = ZEMROffPlatform::kTolerance;
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    GetMinMaxPoint(min, max);
    std::vector<ZEMROffPlatform> ways;
    for (const double bound : {min.x, min.y, min.z, max.x, max.y, max.z}) {
        if (std::isnan(bound)) {
            ways.push_back({Way::NotFinite, 0.0, 0.0, 0.0});
            return ways;
        }
    }
    const auto across = [&ways](Way way, double low, double high, double side) {
        const double half = side * 0.5;
        if (!(low >= -half - kTolerance && high <= half + kTolerance)) {
            ways.push_back({way, low, high, half});
        }
    };
    across(Way::BeyondX, min.x, max.x, size.width);
    across(Way::BeyondY, min.y, max.y, size.depth);
    if (!(max.z <= size.height + kTolerance)) {
        ways.push_back({Way::AboveHeight, min.z, max.z, size.height});
    }
    if (!(min.z >= -kTolerance)) {
        ways.push_back({Way::BelowZero, min.z, max.z, 0.0});
    }
    return ways;
}

int ZEMRDBEntity::GetEventId() const {
    return m_id;
}

const char* ZEMRDBEntity::GetName() const {
    return m_name.c_str();
}

void ZEMRDBEntity::SetName(std::string name) {
    m_name = std::move(name);
}
