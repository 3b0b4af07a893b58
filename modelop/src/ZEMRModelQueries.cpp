#include <modelop/ZEMRModelEdit.h>
#include <modelop/ZEMRModelTolerances.h>

#include <cmath>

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
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return 0;
    }
    switch (axis) {
    case AxisX:
        degrees = print->GetDegreesXAxis();
        return 1;
    case AxisY:
        degrees = print->GetDegreesYAxis();
        return 1;
    case AxisZ:
        degrees = print->GetDegreesZAxis();
        return 1;
    default:
        return 0;
    }
}

void ZEMRModelEdit::SetSelectedModelAxisDegrees(AxisDirection axis, int degrees) {
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return;
    }
    if (axis == AxisX || axis == AxisAll) {
        print->SetDegreesXAxis(degrees);
    }
    if (axis == AxisY || axis == AxisAll) {
        print->SetDegreesYAxis(degrees);
    }
    if (axis == AxisZ || axis == AxisAll) {
        print->SetDegreesZAxis(degrees);
    }
}

int ZEMRModelEdit::GetSelectedModelAxisScale(AxisDirection axis, int& value) {
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return 0;
    }
    switch (axis) {
    case AxisX:
        value = print->GetScaleValueXAxis();
        return 1;
    case AxisY:
        value = print->GetScaleValueYAxis();
        return 1;
    case AxisZ:
        value = print->GetScaleValueZAxis();
        return 1;
    default:
        return 0;
    }
}

void ZEMRModelEdit::SetSelectedModelAxisScale(AxisDirection axis, int value) {
    ZEMRDBPrint* print = SingleSelectedPrint();
    if (print == nullptr) {
        return;
    }
    if (axis == AxisX || axis == AxisAll) {
        print->SetScaleValueXAxis(value);
    }
    if (axis == AxisY || axis == AxisAll) {
        print->SetScaleValueYAxis(value);
    }
    if (axis == AxisZ || axis == AxisAll) {
        print->SetScaleValueZAxis(value);
    }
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
