#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBPrint.h>

#include <fileio/ZEMRFileIni.h>
#include <fileio/ZEMRFileIniBase.h>
#include <fileio/ZEMRPrintSettings.h>

#include <mutex>
#include <utility>

namespace {

// A print-parameter file at a path of the caller's.
class IniAtPath : public ZEMRFileIniBase {
public:
    explicit IniAtPath(const std::string& path) { m_filePath = path; }
};

ZEMRPlatformSize SizeOf(const ZEMRPrintSettings& settings) {
    return {settings.width, settings.depth, settings.height};
}

} // namespace

ZEMDBEntityDatabase* ZEMDBEntityDatabase::m_database = nullptr;

ZEMDBEntityDatabase* ZEMDBEntityDatabase::GetInterFace() {
    static std::once_flag created;
    std::call_once(created, [] { m_database = new ZEMDBEntityDatabase(); });
    return m_database;
}

ZEMDBEntityDatabase::ZEMDBEntityDatabase() = default;

ZEMDBEntityDatabase::~ZEMDBEntityDatabase() = default;

int ZEMDBEntityDatabase::FindEntity(int kind, std::vector<ZEMRDBEntity*>& entities) {
    entities.clear();
    for (const auto& [id, entity] : m_entities) {
        const bool wanted =
            kind == kAllEntities ||
            (kind == kPrintEntities && dynamic_cast<ZEMRDBPrint*>(entity.get()) != nullptr);
        if (wanted) {
            entities.push_back(entity.get());
        }
    }
    return static_cast<int>(entities.size());
}

const std::map<int, ZEMRDBEntity*>& ZEMDBEntityDatabase::GetSelectEntity() const {
    return m_selection;
}

void ZEMDBEntityDatabase::MoveToXYPlane(std::map<int, ZEMRDBEntity*>& entities) {
    for (const auto& [id, entity] : entities) {
        if (entity == nullptr) {
            continue;
        }
        ZEMRGePoint3d min;
        ZEMRGePoint3d max;
        entity->GetMinMaxPoint(min, max);
        if (min.z != 0.0) {
            entity->Move(ZEMRGePoint3d(0.0, 0.0, -min.z));
        }
    }
}

int ZEMDBEntityDatabase::AddPrint(const std::string& name, const ZEMRGePrint& mesh) {
    auto print = std::make_unique<ZEMRDBPrint>();
    print->SetPrint(mesh);
    print->SetName(name);
    return AddEntity(std::move(print));
}

int ZEMDBEntityDatabase::AddEntity(std::unique_ptr<ZEMRDBEntity> entity) {
    if (!entity) {
        return 0;
    }
    const int id = ++m_lastId;
    entity->m_id = id;
    m_entities[id] = std::move(entity);
    return id;
}

void ZEMDBEntityDatabase::Remove(int id) {
    m_selection.erase(id);
    m_entities.erase(id);
}

void ZEMDBEntityDatabase::RemoveAll() {
    m_selection.clear();
    m_entities.clear();
}

ZEMRDBEntity* ZEMDBEntityDatabase::GetEntity(int id) {
    const auto found = m_entities.find(id);
    return found == m_entities.end() ? nullptr : found->second.get();
}

void ZEMDBEntityDatabase::Select(int id) {
    ZEMRDBEntity* entity = GetEntity(id);
    if (entity == nullptr) {
        return;
    }
    m_selection[id] = entity;
    entity->SetModeSelectState(1);
}

void ZEMDBEntityDatabase::Deselect(int id) {
    const auto found = m_selection.find(id);
    if (found == m_selection.end()) {
        return;
    }
    found->second->SetModeSelectState(0);
    m_selection.erase(found);
}

void ZEMDBEntityDatabase::ClearSelection() {
    for (const auto& [id, entity] : m_selection) {
        entity->SetModeSelectState(0);
    }
    m_selection.clear();
}

ZEMRPlatformSize ZEMDBEntityDatabase::GetPlatformSize() {
    return SizeOf(ZEMRPrintSettings::Read());
}

ZEMRPlatformSize ZEMDBEntityDatabase::GetPlatformSize(const std::string& iniPath) {
    IniAtPath ini(iniPath);
    return SizeOf(ZEMRPrintSettings::Read(ini));
}
