#pragma once

#include "RecordingEntities.h"

#include <modelop/ZEMRModelOperation.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// An empty database and reset store for every test, and helpers to fill them.
class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        db->RemoveAll();
        ZEMRDBEntityReset::getInstance()->RemoveAll();
    }
    void TearDown() override {
        db->RemoveAll();
        ZEMRDBEntityReset::getInstance()->RemoveAll();
    }

    // Adds a recording box print and selects it when asked.
    testentity::RecordingPrint* AddBox(const ZEMRGePoint3d& lo, const ZEMRGePoint3d& hi,
                                       bool select = true) {
        auto print = std::make_unique<testentity::RecordingPrint>();
        print->SetPrint(testmesh::Box(lo, hi));
        print->SetName("box");
        testentity::RecordingPrint* raw = print.get();
        const int id = db->AddEntity(std::move(print));
        if (select) {
            db->Select(id);
        }
        return raw;
    }

    // Adds and selects an entity that is not a print.
    testentity::RecordingMarker* AddMarker() {
        auto marker = std::make_unique<testentity::RecordingMarker>();
        testentity::RecordingMarker* raw = marker.get();
        db->Select(db->AddEntity(std::move(marker)));
        raw->m_calls.clear();
        return raw;
    }

    static ZEMRGePoint3d BoxCentre(ZEMRDBPrint* print) {
        ZEMRGePoint3d centre;
        print->GetCenterPointBoundingBox(centre);
        return centre;
    }

    // The XY boxes of the prints as they stand, one after the other: min x, min y, max x, max y.
    static std::vector<double> Places(const std::vector<testentity::RecordingPrint*>& prints) {
        std::vector<double> places;
        for (testentity::RecordingPrint* print : prints) {
            ZEMRGePoint3d lo;
            ZEMRGePoint3d hi;
            print->GetMinMaxPoint(lo, hi);
            places.insert(places.end(), {lo.x, lo.y, hi.x, hi.y});
        }
        return places;
    }

    ZEMDBEntityDatabase* db = ZEMDBEntityDatabase::GetInterFace();
    ZEMRModelEdit* edit = ZEMRModelEdit::GetModelEditObject();
};
