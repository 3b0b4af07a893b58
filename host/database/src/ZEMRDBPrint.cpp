#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBPrint.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

double Coordinate(const ZEMRGePoint3d& point, int axis) {
    return axis == 0 ? point.x : (axis == 1 ? point.y : point.z);
}

// Identity with the translation row set to the point.
ZEMRGeMatrix3d Translation(const ZEMRGePoint3d& offset) {
    ZEMRGeMatrix3d matrix;
    matrix(3, 0) = offset.x;
    matrix(3, 1) = offset.y;
    matrix(3, 2) = offset.z;
    return matrix;
}

// The matrix with its translation row cleared: its linear part.
ZEMRGeMatrix3d LinearPart(const ZEMRGeMatrix3d& matrix) {
    ZEMRGeMatrix3d linear(matrix);
    linear(3, 0) = 0.0;
    linear(3, 1) = 0.0;
    linear(3, 2) = 0.0;
    return linear;
}

// Copies the facets into the target's own storage as one block (assigning a
// mesh copies facet by facet). The target's bounds are refreshed by the next
// transformation; an empty mesh is assigned whole, bounds included.
void CopyFacets(ZEMRGePrint& from, ZEMRGePrint& to) {
    const std::vector<Triangle>& source = from.GetGePrint();
    if (source.empty()) {
        to = from;
        return;
    }
    std::vector<Triangle>& target = to.GetGePrint();
    target.clear();
    target.insert(target.end(), source.begin(), source.end());
}

// The largest factor along the axis that keeps the mesh within the platform
// (never below the smallest factor); unbounded for a mesh flat on that axis.
double MaxScaleFactor(const ZEMRGePrint& mesh, const ZEMRPlatformSize& size, int axis) {
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    mesh.GetMinMaxPoint(lower, upper);
    const double extent = Coordinate(upper, axis) - Coordinate(lower, axis);
    const double limit = axis == 0 ? size.width : (axis == 1 ? size.depth : size.height);
    return extent > 0.0 ? std::max(limit / extent, ZEMRDBPrint::kMinScaleFactor)
                        : std::numeric_limits<double>::infinity();
}

ZEMRGePoint3d BoundsCentre(const ZEMRGePrint& mesh) {
    ZEMRGePoint3d min;
    ZEMRGePoint3d max;
    mesh.GetMinMaxPoint(min, max);
    return ZEMRGePoint3d((min.x + max.x) * 0.5, (min.y + max.y) * 0.5, (min.z + max.z) * 0.5);
}

} // namespace

ZEMRDBPrint::ZEMRDBPrint() = default;

ZEMRDBPrint::ZEMRDBPrint(const ZEMRDBPrint& other) = default;

ZEMRDBPrint& ZEMRDBPrint::operator=(const ZEMRDBPrint& other) = default;

ZEMRDBPrint::~ZEMRDBPrint() = default;

void ZEMRDBPrint::GetMinMaxPoint(ZEMRGePoint3d& min, ZEMRGePoint3d& max) {
    m_current.GetMinMaxPoint(min, max);
}

void ZEMRDBPrint::Draw() {}

void ZEMRDBPrint::Move(ZEMRGePoint3d from, const ZEMRGePoint3d& to) {
    ApplyMove(ZEMRGePoint3d(to.x - from.x, to.y - from.y, to.z - from.z));
}

void ZEMRDBPrint::Move(const ZEMRGePoint3d& offset) {
    ApplyMove(offset);
}

void ZEMRDBPrint::RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre) {
    if (axis.x == 0.0 && axis.y == 0.0 && axis.z == 0.0) {
        return;
    }
    ZEMRGeMatrix3d rotation;
    rotation.Rotation(angle, axis, centre);
    ApplyTransform(rotation);
}

void ZEMRDBPrint::TransFromBy(const ZEMRGeMatrix3d& matrix) {
    ApplyTransform(matrix);
}

void ZEMRDBPrint::Scale(double factor, Axis_ScaleDirection direction) {
    const int axis = static_cast<int>(direction);
    if (axis >= 0 && axis < 3) {
        m_scale[axis] *= factor;
    } else if (direction == ScaleAll) {
        for (double& scale : m_scale) {
            scale *= factor;
        }
    } else {
        return;
    }
    Rebuild();
}

void ZEMRDBPrint::Scale(double factor) {
    ZEMRDBPrint::Scale(factor, ScaleAll);
}

void ZEMRDBPrint::GetCenterPoint(ZEMRGePoint3d& centre) {
    centre = Pivot();
}

ZEMRGePrint& ZEMRDBPrint::GetPrint() {
    return m_current;
}

void ZEMRDBPrint::SetPrint(const ZEMRGePrint& mesh) {
    m_current = mesh;
    ClearEdits();
}

void ZEMRDBPrint::SetPrint(std::vector<Triangle>&& triangles) {
    m_current = ZEMRGePrint();
    m_current.SetGePrint(std::move(triangles));
    ClearEdits();
}

void ZEMRDBPrint::ClearEdits() {
    m_loaded = ZEMRGePrint();
    m_loadedKept = false;
    m_loadedCentre = ZEMRGePoint3d();
    m_move = ZEMRGePoint3d();
    m_rotation.Reset();
    std::fill(std::begin(m_scale), std::end(m_scale), 1.0);
}

void ZEMRDBPrint::GetCenterPointBoundingBox(ZEMRGePoint3d& centre) {
    centre = BoundsCentre(m_current);
}

void ZEMRDBPrint::ResettingModelMove() {
    m_move = ZEMRGePoint3d();
    Rebuild();
}

void ZEMRDBPrint::ResettingModelRotate() {
    m_rotation.Reset();
    Rebuild();
}

void ZEMRDBPrint::ResettingModelScalse() {
    std::fill(std::begin(m_scale), std::end(m_scale), 1.0);
    Rebuild();
}

int ZEMRDBPrint::GetDegreesXAxis() const {
    return m_degrees[0];
}
void ZEMRDBPrint::SetDegreesXAxis(int degrees) {
    m_degrees[0] = degrees;
}
int ZEMRDBPrint::GetDegreesYAxis() const {
    return m_degrees[1];
}
void ZEMRDBPrint::SetDegreesYAxis(int degrees) {
    m_degrees[1] = degrees;
}
int ZEMRDBPrint::GetDegreesZAxis() const {
    return m_degrees[2];
}
void ZEMRDBPrint::SetDegreesZAxis(int degrees) {
    m_degrees[2] = degrees;
}
int ZEMRDBPrint::GetScaleValueXAxis() const {
    return m_scaleValues[0];
}
void ZEMRDBPrint::SetScaleValueXAxis(int value) {
    m_scaleValues[0] = value;
}
int ZEMRDBPrint::GetScaleValueYAxis() const {
    return m_scaleValues[1];
}
void ZEMRDBPrint::SetScaleValueYAxis(int value) {
    m_scaleValues[1] = value;
}
int ZEMRDBPrint::GetScaleValueZAxis() const {
    return m_scaleValues[2];
}
void ZEMRDBPrint::SetScaleValueZAxis(int value) {
    m_scaleValues[2] = value;
}
int ZEMRDBPrint::GetScaleValue() const {
    return m_scaleValue;
}
void ZEMRDBPrint::SetScaleValue(int value) {
    m_scaleValue = value;
}

void ZEMRDBPrint::GetXMoveRange(double& min, double& max) {
    GetMoveRange(0, min, max);
}
void ZEMRDBPrint::GetYMoveRange(double& min, double& max) {
    GetMoveRange(1, min, max);
}
void ZEMRDBPrint::GetZMoveRange(double& min, double& max) {
    GetMoveRange(2, min, max);
}
void ZEMRDBPrint::GetXScaleRange(double& min, double& max) {
    GetAxisScaleRange(0, min, max);
}
void ZEMRDBPrint::GetYScaleRange(double& min, double& max) {
    GetAxisScaleRange(1, min, max);
}
void ZEMRDBPrint::GetZScaleRange(double& min, double& max) {
    GetAxisScaleRange(2, min, max);
}

void ZEMRDBPrint::GetScaleRange(double& min, double& max) {
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();
    min = kMinScaleFactor;
    max = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        max = std::min(max, MaxScaleFactor(m_current, size, axis));
    }
}

ZEMRGePoint3d ZEMRDBPrint::Pivot() const {
    if (!m_loadedKept) {
        // No edit yet: the current mesh, however it was filled, is the loaded one.
        return BoundsCentre(m_current);
    }
    return ZEMRGePoint3d(m_loadedCentre.x + m_move.x, m_loadedCentre.y + m_move.y,
                         m_loadedCentre.z + m_move.z);
}

void ZEMRDBPrint::ApplyMove(const ZEMRGePoint3d& offset) {
    m_move += offset;
    Rebuild();
}

void ZEMRDBPrint::ApplyTransform(const ZEMRGeMatrix3d& matrix) {
    // The pivot follows the whole transformation; the rest of it joins the
    // model's rotation.
    KeepLoaded();
    ZEMRGePoint3d pivot = Pivot();
    pivot.TransformBy(matrix);
    m_move = ZEMRGePoint3d(pivot.x - m_loadedCentre.x, pivot.y - m_loadedCentre.y,
                           pivot.z - m_loadedCentre.z);
    m_rotation = m_rotation * LinearPart(matrix);
    Rebuild();
}

void ZEMRDBPrint::KeepLoaded() {
    if (m_loadedKept) {
        return;
    }
    m_loadedCentre = BoundsCentre(m_current);
    CopyFacets(m_current, m_loaded);
    m_loadedKept = true;
}

void ZEMRDBPrint::Rebuild() {
    // Loaded mesh about its own centre: scale, then rotation, then placed at
    // the pivot.
    KeepLoaded();
    ZEMRGeMatrix3d scale;
    scale(0, 0) = m_scale[0];
    scale(1, 1) = m_scale[1];
    scale(2, 2) = m_scale[2];
    const ZEMRGePoint3d toOrigin(-m_loadedCentre.x, -m_loadedCentre.y, -m_loadedCentre.z);
    const ZEMRGeMatrix3d placement =
        Translation(toOrigin) * scale * m_rotation * Translation(Pivot());
    CopyFacets(m_loaded, m_current);
    m_current.TransformBy(placement);
}

void ZEMRDBPrint::GetMoveRange(int axis, double& min, double& max) {
    ZEMRGePoint3d lower;
    ZEMRGePoint3d upper;
    m_current.GetMinMaxPoint(lower, upper);
    const double low = Coordinate(lower, axis);
    const double high = Coordinate(upper, axis);
    const double centre = (low + high) * 0.5;
    const ZEMRPlatformSize size = ZEMDBEntityDatabase::GetPlatformSize();
    if (axis == 2) {
        min = centre - low;
        max = size.height - (high - centre);
    } else {
        const double half = (axis == 0 ? size.width : size.depth) * 0.5;
        min = -half + (centre - low);
        max = half - (high - centre);
    }
    if (min > max) {
        min = max = (min + max) * 0.5;
    }
}

void ZEMRDBPrint::GetAxisScaleRange(int axis, double& min, double& max) {
    min = kMinScaleFactor;
    max = MaxScaleFactor(m_current, ZEMDBEntityDatabase::GetPlatformSize(), axis);
}
