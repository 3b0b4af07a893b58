#pragma once

#include <entitydb/ZEMRDatabaseExport.h>

#include <geometry/ZEMRGePrint.h>

#include <map>

// Meshes kept for entities by id, so that a later state can be compared with
// or restored to them.
class ZEMRDATABASE_EXPORT ZEMRDBEntityReset {
public:
    // The one store.
    static ZEMRDBEntityReset* getInstance();

    ZEMRDBEntityReset(const ZEMRDBEntityReset&) = delete;
    ZEMRDBEntityReset& operator=(const ZEMRDBEntityReset&) = delete;

    // Forgets every mesh.
    void RemoveAll();
    // Keeps the mesh under the id, replacing what the id held.
    void Add(int id, ZEMRGePrint mesh);
    // Copies the mesh kept under the id into out; returns 1, or 0 (out
    // unchanged) when the id holds none.
    int GetGePrint(int id, ZEMRGePrint& out);
    // The mesh kept under the id, or null; valid until the store changes.
    ZEMRGePrint* FindGePrint(int id);
    // The number of meshes kept.
    int GetCount() const;

private:
    ZEMRDBEntityReset();
    ~ZEMRDBEntityReset();

    static ZEMRDBEntityReset* m_reset;

    std::map<int, ZEMRGePrint> m_meshes;
};
