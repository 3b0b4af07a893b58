#pragma once

#include <modelop/ZEMRModelOperationExport.h>

#include <entitydb/ZEMRDBEntity.h>
#include <geometry/ZEMRGeFootprint.h>

#include <cstdint>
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

    // Centres a single print entity on the platform; with two or more, measures
    // their footprints into the row table (a row of its own for each) and packs
    // their outlines (seen from above, holes and notches included) on the platform:
    // largest first, turned about Z where that packs better, the spacing apart
    // (a model may stand in another's opening or notch), as a compact pile
    // centred on the platform, every model standing on Z = 0. Models that do not
    // fit stand beside the platform, to the right of it, where IsInPlatform tells
    // them. The same input always gives the same result.
    void AutoLayout();
    // As AutoLayout, with the footprints the caller keeps of the print entities, by entity
    // id: none of those is measured again (an entity without one is measured).
    void AutoLayout(const std::map<int, ZEMRGeFootprint>& footprints);
    // The plate of a print entity that fits on no empty plate (or has no finite point); an
    // enumerator, so that no program using the DLL needs it as exported data.
    enum : int { kNoPlate = 0 };
    // Packs the print entities onto plates 1, 2, ..., as few as it can: plate 1 as
    // AutoLayout packs the platform (a single model too), then plate 2 from the models not
    // on plate 1, and so on, so that the plates fill in turn and the last holds the rest.
    // Each plate's pile is centred on the platform in the platform's own coordinates, so
    // the models of different plates share the same space. A model that fits on no empty
    // plate stands beside the platform, to the right of it, on kNoPlate. Returns the plate
    // of every print entity, by entity id.
    std::map<int, int> AutoLayoutOnPlates();
    // As AutoLayoutOnPlates, with the footprints the caller keeps of the print entities, by
    // entity id: none of those is measured again (an entity without one is measured).
    std::map<int, int> AutoLayoutOnPlates(const std::map<int, ZEMRGeFootprint>& footprints);
    // Free space kept along each edge of the platform when several models are
    // arranged, and the default distance between the outlines of two arranged
    // models (the setting "Spacing" of section "PLATFORM" in the print-parameter
    // file, when it holds a number of at least 0: ZEMRPrintSettings, read at
    // every arrangement).
    static constexpr double kPlatformMargin = 5.0;
    static constexpr double kModelSpacing = 5.0;

    // The steps the search of the models' order takes at most for a plate, where models have
    // notches or openings: some seconds on one core for a few dozen such models. An
    // enumerator, so that no program using the DLL needs it as exported data.
    enum : std::uint64_t { kDefaultSearchSteps = 170000000 };
    // Sets the most steps the search takes for a plate (0: none, the packing of the models
    // largest first is kept); the same number gives the same result on every machine.
    void SetSearchSteps(std::uint64_t steps);
    // The most steps the search takes for a plate.
    std::uint64_t GetSearchSteps() const;

    // Moves the bottom centre of the entity's bounds to the platform centre.
    void MoveToPlatfromCenter(ZEMRDBEntity* entity);

    // The rows, keyed by width: one for each model measured.
    const RowTable& GetRowTable() const;
    // Every distinct depth met so far.
    const DepthSet& GetDepthSet() const;

private:
    void Arrange(const std::map<int, ZEMRGeFootprint>* known, std::map<int, int>* plates);
    // known: the caller's footprints by entity id, or null.
    void GetEntityInfo(const std::vector<ZEMRDBEntity*>& entities,
                       const std::map<int, ZEMRGeFootprint>* known);
    void CreateEntityMap(EntityInfo* info);
    void EntityAtuoPermutation(std::map<int, int>* plates);
    void AtuoPermutation(std::map<int, int>* plates);
    void UpdateEntityPosition();
    void CopyFrom(const CPrintEntityAutoLayout& other);

    RowTable m_rowTable;
    DepthSet m_depthSet;
    // Where an arranged model's box centre goes.
    struct Target {
        ZEMRDBEntity* pEntity = nullptr; // not owned
        double x = 0.0;
        double y = 0.0;
    };

    double m_rowWidthLimit = 0.0; // the platform's width less margins
    double m_spare = 0.0;         // distance between the outlines of arranged models
    std::vector<Target> m_targets;
    // The footprint of each entity (measured, or a copy of the caller's), by id, while an
    // arrangement runs.
    std::map<int, ZEMRGeFootprint> m_footprints;
    double m_platformWidth = 0.0;
    double m_platformDepth = 0.0;
    std::uint64_t m_searchSteps = kDefaultSearchSteps;
    // Storage of the row table's records.
    std::list<EntityInfo> m_entityInfos;
};
