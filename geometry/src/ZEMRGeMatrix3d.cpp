/*
 * Holds a 4 x 4 transform as 16 doubles, row by row, for points written as row vectors. The
 * translation therefore sits in row 3, and in a product A * B the left factor acts first. Rotation
 * and scaling build their result from simple factors, shifting the centre to the origin and back
 * again. These builders overwrite the matrix they are called on and return a copy, so they do not
 * combine with its earlier contents.
 */
#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGeTolerance.h>

#include <cmath>

namespace {

constexpr double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The translation by (x, y, z): identity with row 3 = (x, y, z, 1).
ZEMRGeMatrix3d Translation(double x, double y, double z) {
    ZEMRGeMatrix3d t;
    t(3, 0) = x;
    t(3, 1) = y;
    t(3, 2) = z;
    return t;
}

} // namespace

ZEMRGeMatrix3d::ZEMRGeMatrix3d() {
    Reset();
}

ZEMRGeMatrix3d::ZEMRGeMatrix3d(const ZEMRGeMatrix3d& other) {
    SetValue(other);
}

ZEMRGeMatrix3d::ZEMRGeMatrix3d(const double* values) {
    SetValue(values);
}

ZEMRGeMatrix3d::~ZEMRGeMatrix3d() = default;

ZEMRGeMatrix3d& ZEMRGeMatrix3d::operator=(const ZEMRGeMatrix3d& other) {
    if (this != &other) {
        SetValue(other);
    }
    return *this;
}

// The product is built in a separate matrix, so either operand may be the object that later
// receives it, as in operator*=.
ZEMRGeMatrix3d ZEMRGeMatrix3d::operator*(const ZEMRGeMatrix3d& m) const {
    ZEMRGeMatrix3d result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            result.m_matrix[4 * i + j] =
                m_matrix[4 * i + 0] * m.m_matrix[0 + j] + m_matrix[4 * i + 1] * m.m_matrix[4 + j] +
                m_matrix[4 * i + 2] * m.m_matrix[8 + j] + m_matrix[4 * i + 3] * m.m_matrix[12 + j];
        }
    }
    return result;
}

ZEMRGeMatrix3d& ZEMRGeMatrix3d::operator*=(const ZEMRGeMatrix3d& m) {
    *this = *this * m;
    return *this;
}

// Indices are not checked; row and col must be 0 to 3.
double& ZEMRGeMatrix3d::operator()(int row, int col) {
    return m_matrix[4 * row + col];
}

double ZEMRGeMatrix3d::operator()(int row, int col) const {
    return m_matrix[4 * row + col];
}

void ZEMRGeMatrix3d::Reset() {
    SetValue(kIdentity);
}

void ZEMRGeMatrix3d::SetValue(const double* values) {
    for (int i = 0; i < 16; ++i) {
        m_matrix[i] = values[i];
    }
}

void ZEMRGeMatrix3d::SetValue(const ZEMRGeMatrix3d& other) {
    SetValue(other.m_matrix);
}

// other is dereferenced at once, so it must not be null.
void ZEMRGeMatrix3d::SetValue(const ZEMRGeMatrix3d* other) {
    SetValue(other->m_matrix);
}

// out needs room for 16 doubles; a null pointer is ignored.
void ZEMRGeMatrix3d::GetMatrix(double* out) const {
    if (out == nullptr) {
        return;
    }
    for (int i = 0; i < 16; ++i) {
        out[i] = m_matrix[i];
    }
}

// Inverts in place and returns this same object. Failure is not reported, so a caller that must
// know has to compare or test the matrix itself.
ZEMRGeMatrix3d& ZEMRGeMatrix3d::Inverse() {
    // Gauss-Jordan elimination with full pivoting on a working copy, so that a singular
    // matrix is left exactly as it was.
    double m[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m[i][j] = m_matrix[4 * i + j];
        }
    }
    int rowPivot[4] = {0, 0, 0, 0};
    int colPivot[4] = {0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        double best = 0.0;
        // The search covers the rows and columns not yet used as pivots. Taking the largest entry
        // limits the growth of rounding errors.
        for (int i = k; i < 4; ++i) {
            for (int j = k; j < 4; ++j) {
                if (std::fabs(m[i][j]) > best) {
                    best = std::fabs(m[i][j]);
                    rowPivot[k] = i;
                    colPivot[k] = j;
                }
            }
        }
        // Nothing has been written to m_matrix yet, so returning here keeps the old values.
        if (best < kPivotTolerance) {
            return *this;
        }
        if (rowPivot[k] != k) {
            for (int j = 0; j < 4; ++j) {
                swap(m[k][j], m[rowPivot[k]][j]);
            }
        }
        if (colPivot[k] != k) {
            for (int i = 0; i < 4; ++i) {
                swap(m[i][k], m[i][colPivot[k]]);
            }
        }
        // The inverse is built in the same storage: the pivot becomes its reciprocal, so a
        // diagonal 2 turns into 0.5.
        m[k][k] = 1.0 / m[k][k];
        for (int j = 0; j < 4; ++j) {
            if (j != k) {
                m[k][j] = m[k][j] * m[k][k];
            }
        }
        // This step reads the old values of column k, so that column may be rewritten only after
        // the loop has finished.
        for (int i = 0; i < 4; ++i) {
            if (i == k) {
                continue;
            }
            for (int j = 0; j < 4; ++j) {
                if (j != k) {
                    m[i][j] = m[i][j] - m[k][j] * m[i][k];
                }
            }
        }
        for (int i = 0; i < 4; ++i) {
            if (i != k) {
                m[i][k] = -(m[i][k] * m[k][k]);
            }
        }
    }
    // Exchanges are undone last to first, with the roles swapped: a column exchange in the
    // original is a row exchange in the inverse, and a row exchange is a column exchange.
    for (int k = 3; k >= 0; --k) {
        if (colPivot[k] != k) {
            for (int j = 0; j < 4; ++j) {
                swap(m[k][j], m[colPivot[k]][j]);
            }
        }
        if (rowPivot[k] != k) {
            for (int i = 0; i < 4; ++i) {
                swap(m[i][k], m[i][rowPivot[k]]);
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            m_matrix[4 * i + j] = m[i][j];
        }
    }
    return *this;
}

// Transposes in place. That equals the inverse for a pure rotation about the origin, but not for a
// matrix with scaling or translation; Inverse handles those.
ZEMRGeMatrix3d& ZEMRGeMatrix3d::invert() {
    for (int r = 0; r < 4; ++r) {
        // Starting right of the diagonal swaps each pair once; a full loop would swap them back.
        for (int c = r + 1; c < 4; ++c) {
            swap(m_matrix[4 * r + c], m_matrix[4 * c + r]);
        }
    }
    return *this;
}

// The angle is in degrees and the axis may have any non-zero length. About the z axis at the
// origin, 90 degrees takes (1,0,0) to (0,1,0), up to rounding.
ZEMRGeMatrix3d ZEMRGeMatrix3d::Rotation(double angle, const ZEMRGeVector3d& axis,
                                        const ZEMRGePoint3d& centre) {
    double a = axis.x;
    double b = axis.y;
    double c = axis.z;
    const double length = std::sqrt(a * a + b * b + c * c);
    if (length == 0.0) {
        // No direction to turn about: no rotation.
        Reset();
        return *this;
    }
    a /= length;
    b /= length;
    c /= length;
    const double h = std::sqrt(b * b + c * c);

    // Rx turns the axis into the x-z plane.
    ZEMRGeMatrix3d rx;
    double cosX = 1.0;
    double sinX = 0.0;
    // h is zero when the axis lies along x. Rx then stays the identity, which avoids 0 / 0, and Ry
    // alone brings the axis onto z.
    if (h != 0.0) {
        cosX = c / h;
        sinX = b / h;
    }
    rx(1, 1) = cosX;
    rx(1, 2) = sinX;
    rx(2, 1) = -sinX;
    rx(2, 2) = cosX;

    // Ry turns (a, 0, h) onto the z axis.
    ZEMRGeMatrix3d ry;
    ry(0, 0) = h;
    ry(0, 2) = a;
    ry(2, 0) = -a;
    ry(2, 2) = h;

    double theta = angle * kPi / 180.0;
    if (std::isinf(theta) && std::isfinite(angle)) {
        // angle * pi overflows above about 5.7e307 degrees; whole turns change nothing.
        theta = std::fmod(angle, 360.0) * kPi / 180.0;
    }
    ZEMRGeMatrix3d rz;
    rz(0, 0) = std::cos(theta);
    rz(0, 1) = std::sin(theta);
    rz(1, 0) = -std::sin(theta);
    rz(1, 1) = std::cos(theta);

    // Their transposes undo Rx and Ry.
    ZEMRGeMatrix3d rxBack = rx;
    rxBack.invert();
    ZEMRGeMatrix3d ryBack = ry;
    ryBack.invert();

    // Read the product from left to right: centre to the origin, axis onto z, the turn itself,
    // then the same steps undone in reverse order.
    const ZEMRGeMatrix3d toOrigin = Translation(-centre.x, -centre.y, -centre.z);
    const ZEMRGeMatrix3d back = Translation(centre.x, centre.y, centre.z);
    *this = toOrigin * rx * ry * rz * ryBack * rxBack * back;
    return *this;
}

ZEMRGeMatrix3d ZEMRGeMatrix3d::Scaling(double factor, const ZEMRGePoint3d& centre) {
    return ScalingOnAxis(factor, ScaleAll, centre);
}

// A direction outside the four cases gives the identity. With factor 2 along x about x = 3, the
// point x = 5 goes to (5 - 3) * 2 + 3 = 7.
ZEMRGeMatrix3d ZEMRGeMatrix3d::ScalingOnAxis(double factor, Axis_ScaleDirection direction,
                                             const ZEMRGePoint3d& centre) {
    ZEMRGeMatrix3d s;
    switch (direction) {
    case ScaleX:
        s(0, 0) = factor;
        break;
    case ScaleY:
        s(1, 1) = factor;
        break;
    case ScaleZ:
        s(2, 2) = factor;
        break;
    case ScaleAll:
        s(0, 0) = factor;
        s(1, 1) = factor;
        s(2, 2) = factor;
        break;
    default:
        break;
    }
    *this = (Translation(-centre.x, -centre.y, -centre.z) * s) *
            Translation(centre.x, centre.y, centre.z);
    return *this;
}

// Replaces the translation row instead of adding to it, so a second call overrides the first. The
// other entries stay.
ZEMRGeMatrix3d ZEMRGeMatrix3d::Move(ZEMRGePoint3d offset) {
    m_matrix[12] = offset.x;
    m_matrix[13] = offset.y;
    m_matrix[14] = offset.z;
    return *this;
}

ZEMRGeMatrix3d ZEMRGeMatrix3d::Move(const ZEMRGePoint3d& from, const ZEMRGePoint3d& to) {
    return Move(to - from);
}

// The rows are the images of the origin and the unit axes. The axes are not normalised, so any
// scaling shows in their lengths.
void ZEMRGeMatrix3d::GetCoordSystem(ZEMRGePoint3d& origin, ZEMRGeVector3d& xAxis,
                                    ZEMRGeVector3d& yAxis, ZEMRGeVector3d& zAxis) const {
    origin.Set(m_matrix[12], m_matrix[13], m_matrix[14]);
    xAxis.Set(m_matrix[0], m_matrix[1], m_matrix[2]);
    yAxis.Set(m_matrix[4], m_matrix[5], m_matrix[6]);
    zAxis.Set(m_matrix[8], m_matrix[9], m_matrix[10]);
}

void ZEMRGeMatrix3d::swap(double& a, double& b) {
    const double t = a;
    a = b;
    b = t;
}
