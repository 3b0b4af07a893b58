#include <common/ZEMRPrintModelFunctions.h>

#include <modelop/ZEMRModelEdit.h>

namespace ZEMRCAD {

// One implementation for both exports: the free functions use the members.
int MergePrintModel(CString path) {
    return ZEMRModelEdit::GetModelEditObject()->MergePrintModel(path);
}

int GetPrintModelPathAndCount(CString& path, int& count) {
    return ZEMRModelEdit::GetModelEditObject()->GetPrintModelPathAndCount(path, count);
}

} // namespace ZEMRCAD
