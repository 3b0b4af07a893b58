/*
 * Logs the virtual calls that land on an entity, so a test can tell which commands reached it and
 * with what arguments. The print double appends a Call and then runs the real ZEMRDBPrint code, so
 * a test can check both the log and the resulting geometry. The marker double appends only a name
 * and changes nothing. Both logs keep growing until a test clears them, and moves or scales made
 * during a test's own setup are logged too.
 */
#pragma once

#include "../database/TestMeshes.h"

#include <entitydb/ZEMRDatabase.h>

#include <string>
#include <utility>
#include <vector>

namespace testentity {

// One entity call as a command made it.
struct Call {
    // A direction of -1 means that the call carried none; the axis scales logged in the tests use
    // 0 to 3.
    explicit Call(std::string callName, double callValue = 0.0,
                  const ZEMRGePoint3d& callPoint = ZEMRGePoint3d(),
                  const ZEMRGeVector3d& callAxis = ZEMRGeVector3d(), int callDirection = -1)
        : name(std::move(callName))
        , value(callValue)
        , point(callPoint)
        , axis(callAxis)
        , direction(callDirection) {}

    std::string name;
    double value;
    ZEMRGePoint3d point;
    ZEMRGeVector3d axis;
    int direction;
};

// A print that records the calls made on it and then does them.
class RecordingPrint : public ZEMRDBPrint {
public:
    void Move(ZEMRGePoint3d from, const ZEMRGePoint3d& to) override {
        // The two points are kept as one offset, to minus from: (1, 0, 0) to (4, 0, 0) is logged
        // as (3, 0, 0). Logging comes before the base call, so a virtual call made by the base
        // would follow it in the log.
        m_calls.emplace_back("MoveFromTo", 0.0,
                             ZEMRGePoint3d(to.x - from.x, to.y - from.y, to.z - from.z));
        ZEMRDBPrint::Move(from, to);
    }
    void Move(const ZEMRGePoint3d& offset) override {
        m_calls.emplace_back("Move", 0.0, offset);
        ZEMRDBPrint::Move(offset);
    }
    void RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre) override {
        m_calls.emplace_back("RotateBy", angle, centre, axis);
        ZEMRDBPrint::RotateBy(angle, axis, centre);
    }
    void TransFromBy(const ZEMRGeMatrix3d& matrix) override {
        // Only the fact of the call is kept, not the matrix.
        m_calls.emplace_back("TransFromBy");
        ZEMRDBPrint::TransFromBy(matrix);
    }
    void Scale(double factor, Axis_ScaleDirection direction) override {
        m_calls.emplace_back("ScaleAxis", factor, ZEMRGePoint3d(), ZEMRGeVector3d(),
                             static_cast<int>(direction));
        ZEMRDBPrint::Scale(factor, direction);
    }
    void Scale(double factor) override {
        m_calls.emplace_back("Scale", factor);
        ZEMRDBPrint::Scale(factor);
    }

    std::vector<Call> m_calls;
};

// An entity that is not a print; it records every call made on it.
class RecordingMarker : public ZEMRDBEntity {
public:
    void GetMinMaxPoint(ZEMRGePoint3d&, ZEMRGePoint3d&) override { Record("GetMinMaxPoint"); }
    void Draw() override { Record("Draw"); }
    void Move(ZEMRGePoint3d, const ZEMRGePoint3d&) override { Record("MoveFromTo"); }
    void Move(const ZEMRGePoint3d&) override { Record("Move"); }
    void RotateBy(double, const ZEMRGeVector3d&, const ZEMRGePoint3d&) override {
        Record("RotateBy");
    }
    void TransFromBy(const ZEMRGeMatrix3d&) override { Record("TransFromBy"); }
    void Scale(double, Axis_ScaleDirection) override { Record("ScaleAxis"); }
    void Scale(double) override { Record("Scale"); }
    void GetCenterPoint(ZEMRGePoint3d&) override { Record("GetCenterPoint"); }
    int IsInPlatform() override {
        Record("IsInPlatform");
        return 1;
    }

    std::vector<std::string> m_calls;

private:
    void Record(const char* name) { m_calls.emplace_back(name); }
};

} // namespace testentity
