#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBEntity.h>

#include <utility>

namespace {

// Bounds may stick out of the platform by rounding only.
constexpr double kPlatformTolerance = 1e-6;

} // namespace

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
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    GetMinMaxPoint(min, max);
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();
    const double halfWidth = size.width * 0.5 + kPlatformTolerance;
    const double halfDepth = size.depth * 0.5 + kPlatformTolerance;
    const bool inside = min.x >= -halfWidth && max.x <= halfWidth && min.y >= -halfDepth &&
                        max.y <= halfDepth && min.z >= -kPlatformTolerance &&
                        max.z <= size.height + kPlatformTolerance;
    return inside ? 1 : 0;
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
