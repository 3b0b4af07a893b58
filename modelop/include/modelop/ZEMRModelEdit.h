#pragma once

#include <modelop/CPrintEntityAutoLayout.h>
#include <modelop/ZEMRModelOperationExport.h>

#include <entitydb/ZEMRDBEntity.h>
#include <entitydb/ZEMRDBPrint.h>
#include <geometry/ZEMRGePoint3d.h>
#include <platform/CString.h>

#include <map>

// The command of ModelEdit and ModelResettingOperation.
enum EditModelStyle : int { EditTranslate = 0, EditRotate = 1, EditScale = 2 };

// The axis a command or setting applies to.
enum AxisDirection : int { AxisX = 0, AxisY = 1, AxisZ = 2, AxisAll = 3 };

// Move ranges of the selected model, min and max per axis.
struct MoveRange {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    double zMin = 0.0;
    double zMax = 0.0;
};

// Scale ranges of the selected model, per axis and overall.
struct ScaleRange {
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    double zMin = 0.0;
    double zMax = 0.0;
    double allMin = 0.0;
    double allMax = 0.0;
};

class ZEMRStlProgress;

// The host's edit commands on the selected models, their queries, layout,
// merge and save. Entities that are not print entities take part in none of
// them: they are left out of every selection and every list read here.
class ZEMRMODELOPERATION_EXPORT ZEMRModelEdit {
public:
    using Selection = std::map<int, ZEMRDBEntity*>;

    // The one instance.
    static ZEMRModelEdit* GetModelEditObject();

    ZEMRModelEdit(const ZEMRModelEdit& other);
    ZEMRModelEdit& operator=(const ZEMRModelEdit& other);
    ~ZEMRModelEdit();

    // Moves, rotates or scales every selected model.
    void ModelEdit(EditModelStyle style, double value, AxisDirection axis);
    // Undoes the move, rotation or scale of the selected model with the lowest id.
    void ModelResettingOperation(EditModelStyle style);
    // Sets the selected models down on the platform plane.
    void MoveModelCheckedToPlatfrom();

    // Queries and settings of the one selected model: getters return 1, or 0
    // (output unchanged) when not exactly one model is selected or the axis is
    // not X, Y or Z; setters do nothing unless exactly one model is selected,
    // and set all three axes for AxisAll.
    int GetSelectedModelMoveRange(MoveRange& range);
    int GetSelectedModelCenterPoint(ZEMRGePoint3d& centre);
    int GetSelectedModelAxisDegrees(AxisDirection axis, int& degrees);
    void SetSelectedModelAxisDegrees(AxisDirection axis, int degrees);
    int GetSelectedModelAxisScale(AxisDirection axis, int& value);
    void SetSelectedModelAxisScale(AxisDirection axis, int value);
    int GetSelectedModelAxisScale(int& value);
    void SetSelectedModelAxisScale(int value);
    int GetSelectedModelAxisScaleRange(ScaleRange& range);
    // 1 if moving the selected model's centre to the value on the axis would
    // change it (any axis other than X, Y, Z gives 1), else 0.
    int IsSelecttedModelNeedMove(double value, AxisDirection axis);

    // Centres the selected model with the lowest id on the platform.
    void AutoLayout();

    // Stores every print entity's mesh in the reset store and writes all of
    // them merged as one binary STL file at the path. Returns 1; 0 with an
    // empty reset store when there is no print entity or the file could not
    // be written.
    int MergePrintModel(CString path);
    // As MergePrintModel; on failure why holds one short reason, on success it
    // is cleared.
    int MergePrintModel(CString path, std::string& why);
    // As MergePrintModel with why, telling progress how far the save has got.
    int MergePrintModel(CString path, std::string& why, ZEMRStlProgress& progress);
    // Merges to the path GetPrintModelPathAndCount gives, if there is a model.
    void SaveModel();
    // As SaveModel: 1 when the models were saved or there is none, 0 with the
    // merge's reason in why when they could not be.
    int SaveModel(std::string& why);
    // 1 if some print entity's mesh differs from the one stored at the last
    // merge (facet count, or a vertex farther than kChangedTolerance), else 0
    // (also with no model). A model added since counts as changed unless it
    // has no facets. A model removed since the merge is not noticed: the
    // database interface offers no way to list what the reset store holds.
    int IsModelNeedSaving();
    // count = the number of print entities; path = the model's own name for
    // one, the program directory's PrintModel file for several. Returns 1, or
    // 0 with the path unchanged when there is none.
    int GetPrintModelPathAndCount(CString& path, int& count);
    // The number of print entities.
    int GetPrintModelNumber();
    // The scratch model's fixed path.
    CString GetModelPath();
    // The scratch model's G-code path.
    CString GetModelGCodePath();

private:
    ZEMRModelEdit();

    void ModelTranslate(Selection& selection, double value, AxisDirection axis);
    void ModelRotate(Selection& selection, double value, AxisDirection axis);
    void ModelScale(Selection& selection, double value, AxisDirection axis);
    // The selected print entities.
    static Selection CopySelection();
    // The one selected print entity, or null unless exactly one is selected.
    static ZEMRDBPrint* SingleSelectedPrint();

    static ZEMRModelEdit* m_modelEdit;

    int m_editState = 0;
    double m_editValue = 0.0;
    CPrintEntityAutoLayout m_autoLayout;
};
