/*
 * Scans upward from axis 0 and stops at the first hit, so 0, 1e-6, -2, 5, 0 gives 2.
 */
#include <common/CPoint5D.h>

int CPoint5D::getNotZeroAxis() const {
    for (int axis = 0; axis < kAxisCount; ++axis) {
        const double value = m_axis[axis];
        if (value > kNotZeroTolerance || value < -kNotZeroTolerance) {
            return axis;
        }
    }
    return -1;
}
