/*
 * Stores one mesh per id, apart from the entities, in a single shared object. Add replaces an
 * earlier mesh of the same id, GetGePrint copies one out, and FindGePrint lends the stored one.
 */
#include <entitydb/ZEMRDBEntityReset.h>

#include <mutex>
#include <utility>

ZEMRDBEntityReset* ZEMRDBEntityReset::m_reset = nullptr;

ZEMRDBEntityReset* ZEMRDBEntityReset::getInstance() {
    static std::once_flag created;
    std::call_once(created, [] { m_reset = new ZEMRDBEntityReset(); });
    return m_reset;
}

ZEMRDBEntityReset::ZEMRDBEntityReset() = default;

ZEMRDBEntityReset::~ZEMRDBEntityReset() = default;

void ZEMRDBEntityReset::RemoveAll() {
    m_meshes.clear();
}

void ZEMRDBEntityReset::Add(int id, ZEMRGePrint mesh) {
    m_meshes.insert_or_assign(id, std::move(mesh));
}

// Returns 0 and leaves out untouched when the id is unknown.
int ZEMRDBEntityReset::GetGePrint(int id, ZEMRGePrint& out) {
    const auto found = m_meshes.find(id);
    if (found == m_meshes.end()) {
        return 0;
    }
    out = found->second;
    return 1;
}

// The pointer holds until RemoveAll; null means an unknown id.
ZEMRGePrint* ZEMRDBEntityReset::FindGePrint(int id) {
    const auto found = m_meshes.find(id);
    return found == m_meshes.end() ? nullptr : &found->second;
}

int ZEMRDBEntityReset::GetCount() const {
    return static_cast<int>(m_meshes.size());
}
