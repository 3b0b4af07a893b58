#pragma once

#include <modelop/ZEMRModelOperationExport.h>

#include <entitydb/ZEMRDBEntity.h>

#include <list>
#include <map>
#include <vector>

// One model's footprint.
struct EntityInfo {
    ZEMRDBEntity* pEntity = nullptr; // not owned
    double dDepth = 0.0;             // extent along the footprint's second edge
    double dWidth = 0.0;             // extent along the footprint's first edge
    EntityInfo* pNext = nullptr;     // next model of the same row
};

// One row of the layout: the sum of its models' widths and their chain.
struct EntityRow {
    double dSumWidth = 0.0;
    EntityInfo* pFirst = nullptr;
};

// Places the models on the build platform.
class ZEMRMODELOPERATION_EXPORT CPrintEntityAutoLayout {
public:
    using RowTable = std::multimap<double, EntityRow>;
    using DepthSet = std::map<double, bool>;

    CPrintEntityAutoLayout();
    CPrintEntityAutoLayout(const CPrintEntityAutoLayout& other);
    CPrintEntityAutoLayout& operator=(const CPrintEntityAutoLayout& other);
    ~CPrintEntityAutoLayout();

    // Centres a single print entity on the platform; with two or more,
    // measures their footprints into the row table and arranges them in rows,
    // turned axis-aligned, centred on the platform and standing on Z = 0.
    void AutoLayout();
    // Free space kept along each edge of the platform when several models are
    // arranged, and the default space between two arranged models (the
    // setting "Spacing" of section "PLATFORM" in the print-parameter file,
    // when it holds a number of at least 0).
    static constexpr double kPlatformMargin = 5.0;
    static constexpr double kModelSpacing = 5.0;

    // Moves the bottom centre of the entity's bounds to the platform centre.
    void MoveToPlatfromCenter(ZEMRDBEntity* entity);

    // The rows, keyed by width.
    const RowTable& GetRowTable() const;
    // Every distinct depth met so far.
    const DepthSet& GetDepthSet() const;

private:
    void GetEntityInfo(const std::vector<ZEMRDBEntity*>& entities);
    void CreateEntityMap(EntityInfo* info);
    void EntityAtuoPermutation();
    void AtuoPermutation();
    void UpdateEntityPosition();
    void CopyFrom(const CPrintEntityAutoLayout& other);

    RowTable m_rowTable;
    DepthSet m_depthSet;
    double m_rowWidthLimit = 0.0; // width limit of a row: the platform's width less margins
    double m_spare = 0.0;         // spacing between arranged models
    // Storage of the row table's records.
    std::list<EntityInfo> m_entityInfos;
};
