#pragma once

#include <entitydb/ZEMRDBEntity.h>
#include <entitydb/ZEMRDatabaseExport.h>

#include <geometry/ZEMRGeMatrix3d.h>
#include <geometry/ZEMRGePoint3d.h>
#include <geometry/ZEMRGePrint.h>
#include <geometry/ZEMRGeVector3d.h>

#include <vector>

// A printable model: a mesh with the way it has been edited since it was loaded.
//
// The print keeps the mesh as loaded (SetPrint) and two accumulated parts:
//   - the move: the offset of the model's own centre from where it was loaded;
//   - the linear part: that of every RotateBy, TransFromBy and Scale, in turn.
// The current mesh is always the loaded mesh transformed by the linear part
// about its own centre, then moved. The linear part splits into a stretch of
// the model as loaded followed by a turn (polar decomposition: a symmetric
// matrix times an orthogonal one); ResettingModelScalse keeps the turn alone,
// ResettingModelRotate the stretch alone (the model as loaded, stretched as it
// is now), and both keep the move. The model's own centre is the centre of
// the loaded mesh's bounds, carried along by moves and by rotations about other
// points; a scale keeps it where it is.
// Until the first edit the current mesh is the loaded mesh itself, so changes
// made through GetPrint before then become part of it; later ones last until
// the next edit or reset, which rebuild the current mesh from the loaded one.
class ZEMRDATABASE_EXPORT ZEMRDBPrint : public ZEMRDBEntity {
public:
    // No facets, no edits, degree values 0 and scale values 100.
    ZEMRDBPrint();
    ZEMRDBPrint(const ZEMRDBPrint& other);
    ZEMRDBPrint& operator=(const ZEMRDBPrint& other);
    ~ZEMRDBPrint() override;

    // Bounds of the current mesh.
    void GetMinMaxPoint(ZEMRGePoint3d& min, ZEMRGePoint3d& max) override;
    // Nothing to draw without a view.
    void Draw() override;
    // Moves the model so that `from` lands on `to`; changes the mesh.
    void Move(ZEMRGePoint3d from, const ZEMRGePoint3d& to) override;
    // Moves the model by the offset; changes the mesh.
    void Move(const ZEMRGePoint3d& offset) override;
    // Rotates about the axis through the centre; a zero axis does nothing.
    void RotateBy(double angle, const ZEMRGeVector3d& axis, const ZEMRGePoint3d& centre) override;
    // Applies the matrix: its 3 x 3 part joins the linear part, the rest the move.
    void TransFromBy(const ZEMRGeMatrix3d& matrix) override;
    // Scales along the platform's X, Y, Z (or all three) about the model's own
    // centre; any other direction does nothing.
    void Scale(double factor, Axis_ScaleDirection direction) override;
    // Scales uniformly about the model's own centre.
    void Scale(double factor) override;
    // The model's own centre (the pivot of its rotations and scales).
    void GetCenterPoint(ZEMRGePoint3d& centre) override;

    // The current mesh.
    ZEMRGePrint& GetPrint();
    // Takes a copy of the mesh as the loaded mesh and clears all edits.
    void SetPrint(const ZEMRGePrint& mesh);
    // Takes the facets over as the loaded mesh and clears all edits.
    void SetPrint(std::vector<Triangle>&& triangles);
    // Centre of the current mesh's bounds.
    void GetCenterPointBoundingBox(ZEMRGePoint3d& centre);
    // The transformation that takes the mesh as loaded to the current mesh (points as row
    // vectors): the linear part about the model's own centre, then the move. The identity
    // before the first edit.
    ZEMRGeMatrix3d GetPlacement() const;
    // Undoes the accumulated move; keeps turn and stretch.
    void ResettingModelMove();
    // Undoes the accumulated turn; keeps move and stretch.
    void ResettingModelRotate();
    // Undoes the accumulated stretch; keeps move and turn.
    void ResettingModelScalse();

    // Per-axis values the host keeps for its dialogs; storing one changes
    // nothing else.
    int GetDegreesXAxis() const;
    void SetDegreesXAxis(int degrees);
    int GetDegreesYAxis() const;
    void SetDegreesYAxis(int degrees);
    int GetDegreesZAxis() const;
    void SetDegreesZAxis(int degrees);
    int GetScaleValueXAxis() const;
    void SetScaleValueXAxis(int value);
    int GetScaleValueYAxis() const;
    void SetScaleValueYAxis(int value);
    int GetScaleValueZAxis() const;
    void SetScaleValueZAxis(int value);
    int GetScaleValue() const;
    void SetScaleValue(int value);

    // Range of the bounding-box centre along X that keeps the model on the
    // platform. When the model is wider than the platform both ends are the
    // middle of the would-be range.
    void GetXMoveRange(double& min, double& max);
    // As GetXMoveRange, along Y.
    void GetYMoveRange(double& min, double& max);
    // Range of the centre along Z from standing on the platform plane to
    // touching the platform's height.
    void GetZMoveRange(double& min, double& max);
    // Range of a scale factor along X: from kMinScaleFactor to the factor at
    // which the model spans the platform's width (infinity for no extent).
    void GetXScaleRange(double& min, double& max);
    // As GetXScaleRange, along Y and the platform's depth.
    void GetYScaleRange(double& min, double& max);
    // As GetXScaleRange, along Z and the platform's height.
    void GetZScaleRange(double& min, double& max);
    // Range of a uniform factor: the tightest of the three.
    void GetScaleRange(double& min, double& max);

    // The smallest scale factor the ranges offer.
    static constexpr double kMinScaleFactor = 0.01;

private:
    ZEMRGePoint3d Pivot() const;
    void ApplyMove(const ZEMRGePoint3d& offset);
    void ApplyTransform(const ZEMRGeMatrix3d& matrix, bool turns, bool stretches);
    void KeepLoaded();
    void Rebuild();
    void GetMoveRange(int axis, double& min, double& max);
    void GetAxisScaleRange(int axis, double& min, double& max);

    void ClearEdits();

    ZEMRGePrint m_loaded; // kept from the first edit on
    ZEMRGePrint m_current;
    bool m_loadedKept = false;
    ZEMRGePoint3d m_loadedCentre;
    ZEMRGePoint3d m_move;
    ZEMRGeMatrix3d m_linear;  // translation row always zero
    bool m_turned = false;    // the linear part may hold a turn
    bool m_stretched = false; // the linear part may hold a stretch
    int m_degrees[3] = {0, 0, 0};
    int m_scaleValues[3] = {100, 100, 100};
    int m_scaleValue = 100;
};
