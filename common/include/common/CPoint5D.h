#pragma once

#include <common/ZEMRCommonExport.h>
#include <common/ZEMRMachineOperationExport.h>

// Two libraries define members of CPoint5D, so each member carries its own
// export. Where symbols have visibility (not on Windows) the class's type
// information must be visible too, as it is for any exported class.
#if defined(_WIN32)
#define CPOINT5D_TYPE_VISIBILITY
#else
#define CPOINT5D_TYPE_VISIBILITY __attribute__((visibility("default")))
#endif

// A point of the machine's five axes, one double per axis in axis order 0 to 4.
// The class belongs to the machine-control library; getNotZeroAxis is the
// common services' own member.
class CPOINT5D_TYPE_VISIBILITY CPoint5D {
public:
    // Five zeros.
    ZEMRMACHINEOPERATION_EXPORT CPoint5D();
    // The five axis values in axis order.
    ZEMRMACHINEOPERATION_EXPORT CPoint5D(double a0, double a1, double a2, double a3, double a4);
    ZEMRMACHINEOPERATION_EXPORT CPoint5D(const CPoint5D& other);
    CPoint5D& operator=(const CPoint5D& other) = default;
    ZEMRMACHINEOPERATION_EXPORT virtual ~CPoint5D();

    // The value of an axis, 0 to 4.
    double& operator[](int axis) { return m_axis[axis]; }
    double operator[](int axis) const { return m_axis[axis]; }

    // Index of the first axis whose value is farther from zero than
    // kNotZeroTolerance, or -1 when none is (a NaN counts as zero).
    ZEMRCOMMON_EXPORT int getNotZeroAxis() const;

    static constexpr int kAxisCount = 5;
    static constexpr double kNotZeroTolerance = 1e-6;

private:
    double m_axis[kAxisCount];
};
