#pragma once

#include "RecordingEntities.h"

#include <modelop/ZEMRModelOperation.h>

#include <gtest/gtest.h>

#include <memory>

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

    ZEMDBEntityDatabase* db = ZEMDBEntityDatabase::GetInterFace();
    ZEMRModelEdit* edit = ZEMRModelEdit::GetModelEditObject();
};
