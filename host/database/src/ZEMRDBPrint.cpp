#include <entitydb/ZEMDBEntityDatabase.h>
#include <entitydb/ZEMRDBPrint.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// A 3 x 3 matrix, row-major.
using Matrix3 = std::array<std::array<double, 3>, 3>;

Matrix3 Linear3(const ZEMRGeMatrix3d& matrix) {
    Matrix3 m{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] = matrix(i, j);
        }
    }
    return m;
}

ZEMRGeMatrix3d Linear4(const Matrix3& m) {
    ZEMRGeMatrix3d matrix;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            matrix(i, j) = m[i][j];
        }
    }
    return matrix;
}

using Vector3 = std::array<double, 3>;

Vector3 CrossProduct(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Length(const Vector3& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Eigenvalues and unit eigenvectors (columns of vectors) of the symmetric
// matrix, by cyclic Jacobi rotations.
void SymmetricEigen(Matrix3 a, Vector3& values, Matrix3& vectors) {
    vectors = Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
        const double diagonal = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
        if (!(off > 1e-40 * diagonal)) {
            break;
        }
        for (int p = 0; p < 2; ++p) {
            for (int q = p + 1; q < 3; ++q) {
                if (a[p][q] == 0.0) {
                    continue;
                }
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                for (int k = 0; k < 3; ++k) {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k) {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                for (int k = 0; k < 3; ++k) {
                    const double vkp = vectors[k][p];
                    const double vkq = vectors[k][q];
                    vectors[k][p] = c * vkp - s * vkq;
                    vectors[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    values = {a[0][0], a[1][1], a[2][2]};
}

// Splits m into stretch * turn: a symmetric positive semi-definite matrix
// times an orthogonal one (points are row vectors, so the stretch acts first).
// From the singular value decomposition m = sum s_i v_i u_i^T: the stretch is
// sum s_i v_i v_i^T and the turn sum v_i u_i^T; the u_i of zero s_i (a model
// flattened to nothing along some direction) complete an orthonormal basis.
void PolarDecomposition(const Matrix3& m, Matrix3& stretch, Matrix3& turn) {
    Matrix3 mmt{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            mmt[i][j] = m[i][0] * m[j][0] + m[i][1] * m[j][1] + m[i][2] * m[j][2];
        }
    }
    Vector3 values{};
    Matrix3 vectors{};
    SymmetricEigen(mmt, values, vectors);
    Vector3 s{};
    Vector3 v[3];
    Vector3 u[3];
    bool found[3] = {false, false, false};
    double largest = 0.0;
    for (int i = 0; i < 3; ++i) {
        s[i] = std::sqrt(std::max(values[i], 0.0));
        largest = std::max(largest, s[i]);
        v[i] = {vectors[0][i], vectors[1][i], vectors[2][i]};
    }
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (s[i] > 1e-12 * largest) {
            // u_i = m^T v_i / s_i.
            for (int k = 0; k < 3; ++k) {
                u[i][k] = (m[0][k] * v[i][0] + m[1][k] * v[i][1] + m[2][k] * v[i][2]) / s[i];
            }
            found[i] = true;
            ++count;
        }
    }
    int completed = -1; // the last u_i chosen to complete the basis
    if (count < 3) {
        int first = -1;
        for (int i = 0; i < 3; ++i) {
            if (found[i]) {
                first = i;
                break;
            }
        }
        if (first < 0) {
            // Nothing left of the model: keep v as the turn's basis.
            u[0] = v[0];
            found[0] = true;
            first = 0;
        }
        for (int i = 0; i < 3; ++i) {
            if (found[i]) {
                continue;
            }
            // A unit vector orthogonal to every u found so far.
            Vector3 w{};
            int other = -1;
            for (int j = 0; j < 3; ++j) {
                if (found[j] && j != first) {
                    other = j;
                }
            }
            if (other >= 0) {
                w = CrossProduct(u[first], u[other]);
            } else {
                const Vector3& a = u[first];
                const Vector3 axis = std::fabs(a[0]) < 0.6 ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
                w = CrossProduct(a, axis);
            }
            const double length = Length(w);
            u[i] = {w[0] / length, w[1] / length, w[2] / length};
            found[i] = true;
            completed = i;
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            stretch[r][c] = 0.0;
            turn[r][c] = 0.0;
            for (int i = 0; i < 3; ++i) {
                stretch[r][c] += s[i] * v[i][r] * v[i][c];
                turn[r][c] += v[i][r] * u[i][c];
            }
        }
    }
    // A completed basis may come out mirrored; a flattened model keeps a proper turn.
    const double determinant = turn[0][0] * (turn[1][1] * turn[2][2] - turn[1][2] * turn[2][1]) -
                               turn[0][1] * (turn[1][0] * turn[2][2] - turn[1][2] * turn[2][0]) +
                               turn[0][2] * (turn[1][0] * turn[2][1] - turn[1][1] * turn[2][0]);
    if (completed >= 0 && determinant < 0.0) {
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                turn[r][c] -= 2.0 * v[completed][r] * u[completed][c];
            }
        }
    }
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
    ApplyTransform(rotation, true, false);
}

void ZEMRDBPrint::TransFromBy(const ZEMRGeMatrix3d& matrix) {
    ApplyTransform(matrix, true, true);
}

void ZEMRDBPrint::Scale(double factor, Axis_ScaleDirection direction) {
    const int axis = static_cast<int>(direction);
    ZEMRGeMatrix3d stretch;
    if (axis >= 0 && axis < 3) {
        stretch(axis, axis) = factor;
    } else if (direction == ScaleAll) {
        for (int i = 0; i < 3; ++i) {
            stretch(i, i) = factor;
        }
    } else {
        return;
    }
    // About the model's own centre, which stays where it is.
    KeepLoaded();
    m_linear = m_linear * stretch;
    m_stretched = true;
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
    m_linear.Reset();
    m_turned = false;
    m_stretched = false;
}

void ZEMRDBPrint::GetCenterPointBoundingBox(ZEMRGePoint3d& centre) {
    centre = BoundsCentre(m_current);
}

void ZEMRDBPrint::ResettingModelMove() {
    m_move = ZEMRGePoint3d();
    Rebuild();
}

void ZEMRDBPrint::ResettingModelRotate() {
    if (!m_stretched) {
        m_linear.Reset();
    } else if (m_turned) {
        Matrix3 stretch{};
        Matrix3 turn{};
        PolarDecomposition(Linear3(m_linear), stretch, turn);
        m_linear = Linear4(stretch);
    }
    m_turned = false;
    Rebuild();
}

void ZEMRDBPrint::ResettingModelScalse() {
    if (!m_turned) {
        m_linear.Reset();
    } else if (m_stretched) {
        Matrix3 stretch{};
        Matrix3 turn{};
        PolarDecomposition(Linear3(m_linear), stretch, turn);
        m_linear = Linear4(turn);
    }
    m_stretched = false;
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

void ZEMRDBPrint::ApplyTransform(const ZEMRGeMatrix3d& matrix, bool turns, bool stretches) {
    // The pivot follows the whole transformation; the rest of it joins the
    // linear part.
    KeepLoaded();
    ZEMRGePoint3d pivot = Pivot();
    pivot.TransformBy(matrix);
    m_move = ZEMRGePoint3d(pivot.x - m_loadedCentre.x, pivot.y - m_loadedCentre.y,
                           pivot.z - m_loadedCentre.z);
    m_linear = m_linear * LinearPart(matrix);
    m_turned = m_turned || turns;
    m_stretched = m_stretched || stretches;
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

ZEMRGeMatrix3d ZEMRDBPrint::GetPlacement() const {
    if (!m_loadedKept) {
        return ZEMRGeMatrix3d();
    }
    // Loaded mesh about its own centre: the linear part, then placed at the pivot.
    const ZEMRGePoint3d toOrigin(-m_loadedCentre.x, -m_loadedCentre.y, -m_loadedCentre.z);
    return Translation(toOrigin) * m_linear * Translation(Pivot());
}

void ZEMRDBPrint::Rebuild() {
    KeepLoaded();
    CopyFacets(m_loaded, m_current);
    m_current.TransformBy(GetPlacement());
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
