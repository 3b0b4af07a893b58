#pragma once

#include <entitydb/ZEMRDatabaseExport.h>
#include <entitydb/ZEMRPlatformBounds.h>

#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGeVector3d.h>

#include <string>
#include <vector>

class ZEMDBEntityDatabase;

// One object on the build platform. The entity database owns every entity it
// holds; an entity gets its id when it is added (AddPrint, AddEntity), and a
// freshly constructed entity has id 0 and belongs to no database.
class ZEMRDATABASE_EXPORT ZEMRDBEntity {
public:
    ZEMRDBEntity();
    ZEMRDBEntity(const ZEMRDBEntity& other);
    ZEMRDBEntity& operator=(const ZEMRDBEntity& other);

    // The virtual members below keep this order; hosts and tests rely on it.
    virtual ~ZEMRDBEntity();
    // Lower and upper corner of the entity's bounds; an entity without geometry
    // leaves both as they are.
    virtual void GetMinMaxPoint(ZEMRGePoint3d& min, ZEMRGePoint3d& max);
    // Stores the selection state (1 selected, 0 not).
    virtual void SetModeSelectState(int state);
    // The stored selection state.
    virtual int GetModeSelectState();
    // Draws the entity in the host's view.
    virtual void Draw() = 0;
    // Translates the entity so that `from` lands on `to`.
    virtual void Move(ZEMRGePoint3d from, const ZEMRGePoint3d& to) = 0;
    // Translates the entity by the offset.
    virtual void Move(const ZEMRGePoint3d& offset) = 0;
    // Rotates by the angle in degrees about the axis through the centre.
    virtual void RotateBy(double angle, const ZEMRGeVector3d& axis,
                          const ZEMRGePoint3d& centre) = 0;
    // Transforms the entity by the matrix (points as row vectors).
    virtual void TransFromBy(const ZEMRGeMatrix3d& matrix) = 0;
    // Scales along one axis (0 X, 1 Y, 2 Z) or all three (3).
    virtual void Scale(double factor, Axis_ScaleDirection direction) = 0;
    // Scales uniformly.
    virtual void Scale(double factor) = 0;
    // The entity's own centre, the pivot of its rotations.
    virtual void GetCenterPoint(ZEMRGePoint3d& centre) = 0;
    // Drag from one platform point to another: moves the entity by the X and Y
    // parts of (to - from). The two view flags are the host's and not used here.
    virtual void TrackTranslation(ZEMRGePoint3d from, ZEMRGePoint3d to, int viewFlag, int keyFlag);
    // 1 when the bounds lie on the platform (see ZEMDBEntityDatabase::GetPlatformSize),
    // else 0: GetOffPlatform of the platform read from the print-parameter file.
    virtual int IsInPlatform();

    // The ways the bounds leave a platform of the size given, in the order of
    // ZEMROffPlatform::Way; empty when they lie on it.
    std::vector<ZEMROffPlatform> GetOffPlatform(const ZEMRPlatformSize& size);

    // The id given by the database, 0 while the entity belongs to none.
    int GetEventId() const;
    // The entity's name, as multibyte text.
    const char* GetName() const;
    // Sets the entity's name.
    void SetName(std::string name);

private:
    friend class ZEMDBEntityDatabase;

    int m_id = 0;
    int m_selectState = 0;
    std::string m_name;
};
