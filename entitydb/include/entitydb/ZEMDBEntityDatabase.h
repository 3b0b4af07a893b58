#pragma once

#include <entitydb/ZEMRDBEntity.h>
#include <entitydb/ZEMRDatabaseExport.h>
#include <entitydb/ZEMRPlatformBounds.h>

#include <geometry/ZEMRGePrint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Every entity on the platform, the current selection, and the platform.
// Ids ascend from 1 in the order entities are added and are never reused.
class ZEMRDATABASE_EXPORT ZEMDBEntityDatabase {
public:
    // The one database.
    static ZEMDBEntityDatabase* GetInterFace();

    ZEMDBEntityDatabase(const ZEMDBEntityDatabase&) = delete;
    ZEMDBEntityDatabase& operator=(const ZEMDBEntityDatabase&) = delete;

    // Entity kinds FindEntity understands.
    static constexpr int kAllEntities = 0;
    static constexpr int kPrintEntities = 1;

    // Replaces the list with the entities of the kind (1 print entities, 0
    // every entity, any other kind none) in ascending id; returns their number.
    int FindEntity(int kind, std::vector<ZEMRDBEntity*>& entities);
    // The selected entities keyed by id.
    const std::map<int, ZEMRDBEntity*>& GetSelectEntity() const;
    // Moves each given entity straight up or down so that its lowest point is
    // at Z = 0.
    void MoveToXYPlane(std::map<int, ZEMRDBEntity*>& entities);

    // Adds a print entity with the name and a copy of the mesh; returns its id.
    int AddPrint(const std::string& name, const ZEMRGePrint& mesh);
    // Takes the entity over; returns its id, or 0 (adding nothing) for null.
    int AddEntity(std::unique_ptr<ZEMRDBEntity> entity);
    // Deletes the entity and drops it from the selection; unknown ids are ignored.
    void Remove(int id);
    // Deletes every entity and empties the selection.
    void RemoveAll();
    // The entity with the id, or null.
    ZEMRDBEntity* GetEntity(int id);
    // Adds the entity to the selection and marks it selected; unknown ids are ignored.
    void Select(int id);
    // Drops the entity from the selection and marks it not selected.
    void Deselect(int id);
    // Empties the selection.
    void ClearSelection();

    // The platform's size: section "PLATFORM", keys "Width", "Depth" and
    // "Height" of the print-parameter file; a missing or non-positive value
    // gives the default of kDefaultPlatformSide. Read at every call, the file
    // once (ZEMRPrintSettings).
    static ZEMRPlatformSize GetPlatformSize();
    // As GetPlatformSize, from the print-parameter file at the path.
    static ZEMRPlatformSize GetPlatformSize(const std::string& iniPath);

    static constexpr double kDefaultPlatformSide = 200.0;

private:
    ZEMDBEntityDatabase();
    ~ZEMDBEntityDatabase();

    static ZEMDBEntityDatabase* m_database;

    std::map<int, std::unique_ptr<ZEMRDBEntity>> m_entities;
    std::map<int, ZEMRDBEntity*> m_selection;
    int m_lastId = 0;
};
