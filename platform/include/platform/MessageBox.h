#pragma once

#include <platform/CString.h>
#include <platform/ZEMRPlatformExport.h>

#include <functional>

namespace platform {

// Shows a message through the installed handler and returns its answer.
ZEMRPLATFORM_EXPORT int AfxMessageBox(const CString& text, unsigned type = 0, unsigned help = 0);

// Installs the handler AfxMessageBox calls; an empty function restores the default,
// which writes the text as UTF-8 to standard error and returns 1.
ZEMRPLATFORM_EXPORT void
SetMessageBoxHandler(std::function<int(const CString&, unsigned, unsigned)> handler);

} // namespace platform

using platform::AfxMessageBox;
