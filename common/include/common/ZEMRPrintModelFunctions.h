#pragma once

#include <common/ZEMRCommonExport.h>

#include <platform/CString.h>

// The print model merge and path query as free functions; they do exactly
// what the members of the same names of ZEMRModelEdit do.
namespace ZEMRCAD {

// Merges every print entity's mesh into one STL file at path and refreshes
// the reset store; the result is that of ZEMRModelEdit::MergePrintModel.
ZEMRCOMMON_EXPORT int MergePrintModel(CString path);
// count = the number of print entities; path = where they would be saved.
// Returns 1 with a path, 0 (path unchanged) with no model.
ZEMRCOMMON_EXPORT int GetPrintModelPathAndCount(CString& path, int& count);

} // namespace ZEMRCAD
