#pragma once

#include <modelop/ZEMRModelOperationExport.h>

#include <platform/CString.h>

#include <string>

namespace ZEMRCAD {

// Converts NUL-terminated text in the ANSI code page to a wide string; null
// gives an empty string.
ZEMRMODELOPERATION_EXPORT CString MultiByteToWideChar_ZEMR(const char* text);
// Converts the whole wide string to the ANSI code page; the result ends at the
// first NUL. Characters the code page lacks become its default character.
ZEMRMODELOPERATION_EXPORT std::string WideCharToMultiByte_ZEMR(const CString& str);
// The program directory, ending in the native separator: platform::ProgramDirectory,
// whose comment gives the rule.
ZEMRMODELOPERATION_EXPORT CString getFileDirPath();

} // namespace ZEMRCAD
