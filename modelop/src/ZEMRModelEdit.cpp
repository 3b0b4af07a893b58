/*
 * Edits the selected models: moving, turning, scaling, resetting and placing them on the platform.
 * Each operation starts from CopySelection, which keeps the print entities alone, and the
 * static_casts to ZEMRDBPrint further down rely on that filter. ModelEdit picks the operation by
 * style and hands the same selection to one of three helpers, which loop over it. The selection is
 * read afresh on each call and not kept between calls.
 */
#include <modelop/ZEMRModelEdit.h>
#include <modelop/ZEMRModelTolerances.h>

#include <entitydb/ZEMDBEntityDatabase.h>

#include <cmath>
#include <mutex>

ZEMRModelEdit* ZEMRModelEdit::m_modelEdit = nullptr;

ZEMRModelEdit* ZEMRModelEdit::GetModelEditObject() {
    static std::once_flag created;
    // Threads racing for the first use wait here until the object exists, so they all return the
    // same one.
    std::call_once(created, [] { m_modelEdit = new ZEMRModelEdit(); });
    return m_modelEdit;
}

ZEMRModelEdit::ZEMRModelEdit() = default;

ZEMRModelEdit::ZEMRModelEdit(const ZEMRModelEdit& other) = default;

ZEMRModelEdit& ZEMRModelEdit::operator=(const ZEMRModelEdit& other) = default;

ZEMRModelEdit::~ZEMRModelEdit() = default;

// The map is a copy but its pointers are not: edits made through it reach the selected entities
// themselves.
ZEMRModelEdit::Selection ZEMRModelEdit::CopySelection() {
    Selection prints;
    for (const auto& [id, entity] : ZEMDBEntityDatabase::GetInterFace()->GetSelectEntity()) {
        if (dynamic_cast<ZEMRDBPrint*>(entity) != nullptr) {
            prints.emplace(id, entity);
        }
    }
    return prints;
}

ZEMRDBPrint* ZEMRModelEdit::SingleSelectedPrint() {
    const Selection selection = CopySelection();
    // Null stands for both no print selected and several; selected entities of other kinds do not
    // count.
    if (selection.size() != 1) {
        return nullptr;
    }
    return static_cast<ZEMRDBPrint*>(selection.begin()->second);
}

void ZEMRModelEdit::ModelEdit(EditModelStyle style, double value, AxisDirection axis) {
    Selection selection = CopySelection();
    if (selection.empty()) {
        return;
    }
    switch (style) {
    case EditTranslate:
        ModelTranslate(selection, value, axis);
        break;
    case EditRotate:
        ModelRotate(selection, value, axis);
        break;
    case EditScale:
        ModelScale(selection, value, axis);
        break;
    default:
        break;
    }
}

// The value is the coordinate the box centre should reach, not a distance. With a centre at x = 10
// and a value of 25 along X, the offset is (15, 0, 0); a repeat gives a zero offset. Several
// models therefore end up with the same centre coordinate on that axis.
void ZEMRModelEdit::ModelTranslate(Selection& selection, double value, AxisDirection axis) {
    for (const auto& [id, entity] : selection) {
        auto* print = static_cast<ZEMRDBPrint*>(entity);
        ZEMRGePoint3d centre;
        print->GetCenterPointBoundingBox(centre);
        ZEMRGePoint3d target = centre;
        switch (axis) {
        case AxisX:
            target.x = value;
            break;
        case AxisY:
            target.y = value;
            break;
        case AxisZ:
            target.z = value;
            break;
        default:
            break;
        }
        const ZEMRGePoint3d offset(target.x - centre.x, target.y - centre.y, target.z - centre.z);
        const double length =
            std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        // Already in place: this model stays, the next ones still move.
        if (length < ZEMRCAD::kStillMoveDistance) {
            continue;
        }
        print->Move(offset);
    }
}

void ZEMRModelEdit::ModelRotate(Selection& selection, double value, AxisDirection axis) {
    ZEMRGeVector3d axisVector;
    switch (axis) {
    case AxisX:
        axisVector.Set(1.0, 0.0, 0.0);
        break;
    case AxisY:
        axisVector.Set(0.0, 1.0, 0.0);
        break;
    case AxisZ:
        axisVector.Set(0.0, 0.0, 1.0);
        break;
    default:
        // No axis to turn about.
        return;
    }
    // The centre is read for each model, so each turns about its own centre and not about a shared
    // one.
    for (const auto& [id, entity] : selection) {
        ZEMRGePoint3d centre;
        entity->GetCenterPoint(centre);
        entity->RotateBy(value, axisVector, centre);
    }
}

void ZEMRModelEdit::ModelScale(Selection& selection, double value, AxisDirection axis) {
    for (const auto& [id, entity] : selection) {
        // The cast carries the number over unchecked, so both enums must keep matching values for
        // each axis.
        entity->Scale(value, static_cast<Axis_ScaleDirection>(axis));
    }
}

void ZEMRModelEdit::ModelResettingOperation(EditModelStyle style) {
    const Selection selection = CopySelection();
    if (selection.empty()) {
        return;
    }
    // The first entry alone is reset, whereas ModelEdit changes the whole selection.
    auto* print = static_cast<ZEMRDBPrint*>(selection.begin()->second);
    switch (style) {
    case EditTranslate:
        print->ResettingModelMove();
        break;
    case EditRotate:
        print->ResettingModelRotate();
        break;
    case EditScale:
        print->ResettingModelScalse();
        break;
    default:
        break;
    }
}

void ZEMRModelEdit::MoveModelCheckedToPlatfrom() {
    Selection selection = CopySelection();
    // An empty selection is passed on too; there is no early return here.
    ZEMDBEntityDatabase::GetInterFace()->MoveToXYPlane(selection);
}

void ZEMRModelEdit::AutoLayout() {
    const Selection selection = CopySelection();
    if (selection.empty()) {
        return;
    }
    // One model is centred: the first in the selection's order.
    m_autoLayout.MoveToPlatfromCenter(selection.begin()->second);
}
