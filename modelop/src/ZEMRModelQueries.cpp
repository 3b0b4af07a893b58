#include <modelop/ZEMRModelEdit.h>
#include <modelop/ZEMRModelTolerances.h>

#include <cmath>

namespace {

// The getter and setter of one axis's value of a print entity.
struct AxisValueAccess {
    int (ZEMRDBPrint::*get)() const;
    void (ZEMRDBPrint::*set)(int);
};

// Indexed by AxisX, AxisY, AxisZ.
using AxisValues = AxisValueAccess[3];

const AxisValues kDegrees = {
    {&ZEMRDBPrint::GetDegreesXAxis, &ZEMRDBPrint::SetDegreesXAxis},
    {&ZEMRDBPrint::GetDegreesYAxis, &ZEMRDBPrint::SetDegreesYAxis},
    {&ZEMRDBPrint::GetDegreesZAxis, &ZEMRDBPrint::SetDegreesZAxis},
};

const AxisValues kScaleValues = {
    {&ZEMRDBPrint::GetScaleValueXAxis, &ZEMRDBPrint::SetScaleValueXAxis},
    {&ZEMRDBPrint::GetScaleValueYAxis, &ZEMRDBPrint::SetScaleValueYAxis},
    {&ZEMRDBPrint::GetScaleValueZAxis, &ZEMRDBPrint::SetScaleValueZAxis},
};

bool IsSingleAxis(AxisDirection axis) {
    return axis == AxisX || axis == AxisY || axis == AxisZ;
}

// 1 with the axis's value, or 0 (value unchanged) without a print or for
// an axis other than X, Y and Z.
int GetAxisValue(const ZEMRDBPrint* print, const AxisValues& access, AxisDirection axis,
                 int& value) {
    if (print == nullptr || !IsSingleAxis(axis)) {
        return 0;
    }
    value = (print->*access[axis].get)();
    return 1;
}

// Sets the axis's value, or all three for AxisAll; nothing without a print.
void SetAxisValue(ZEMRDBPrint* print, const AxisValues& access, AxisDirection axis, int value) {
    if (print == nullptr) {
        return;
    }
    for (int each = AxisX; each <= AxisZ; ++each) {
        if (axis == each || axis == AxisAll) {
            (print->*access[each].set)(value);
        }
    }
}

} // namespace

int ZEMRModelEdit::GetSelectedModelMoveRange(MoveRange& range) {
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return 0;
    }
    print->GetXMoveRange(range.xMin, range.xMax);
    print->GetYMoveRange(range.yMin, range.yMax);
    print->GetZMoveRange(range.zMin, range.zMax);
    return 1;
}

int ZEMRModelEdit::GetSelectedModelCenterPoint(ZEMRGePoint3d& centre) {
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return 0;
    }
    print->GetCenterPointBoundingBox(centre);
    return 1;
}

int ZEMRModelEdit::GetSelectedModelAxisDegrees(AxisDirection axis, int& degrees) {
    return GetAxisValue(SingleSelectedPrint(), kDegrees, axis, degrees);
}

void ZEMRModelEdit::SetSelectedModelAxisDegrees(AxisDirection axis, int degrees) {
    SetAxisValue(SingleSelectedPrint(), kDegrees, axis, degrees);
}

int ZEMRModelEdit::GetSelectedModelAxisScale(AxisDirection axis, int& value) {
    return GetAxisValue(SingleSelectedPrint(), kScaleValues, axis, value);
}

void ZEMRModelEdit::SetSelectedModelAxisScale(AxisDirection axis, int value) {
    SetAxisValue(SingleSelectedPrint(), kScaleValues, axis, value);
}

int ZEMRModelEdit::GetSelectedModelAxisScale(int& value) {
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return 0;
    }
    value = print->GetScaleValue();
    return 1;
}

void ZEMRModelEdit::SetSelectedModelAxisScale(int value) {
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return;
    }
    print->SetScaleValue(value);
}

int ZEMRModelEdit::GetSelectedModelAxisScaleRange(ScaleRange& range) {
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return 0;
    }
    print->GetXScaleRange(range.xMin, range.xMax);
    print->GetYScaleRange(range.yMin, range.yMax);
    print->GetZScaleRange(range.zMin, range.zMax);
    print->GetScaleRange(range.allMin, range.allMax);
    return 1;
}

int ZEMRModelEdit::IsSelecttedModelNeedMove(double value, AxisDirection axis) {
    ZEMRGePoint3d centre;
    GetSelectedModelCenterPoint(centre);
    double current = 0.0;
    switch (axis) {
    case AxisX:
        current = centre.x;
        break;
    case AxisY:
        current = centre.y;
        break;
    case AxisZ:
        current = centre.z;
        break;
    default:
        return 1;
    }
    // Written so that a NaN value needs a move.
    return std::fabs(value - current) < ZEMRCAD::kCentreTolerance ? 0 : 1;
}
