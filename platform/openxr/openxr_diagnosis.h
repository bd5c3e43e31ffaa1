// The OpenXR backend's answers to the live check (VrRuntime::reportInUse and
// reportSearch): what the library's instance said of its runtime, and what the
// Khronos loader reads to find one (the active runtime's registry value, its
// manifest, the manifest's library), read again by the check itself.
#pragma once

#include "platform/vr_runtime.h"

// "runtime name:", "runtime version:" and "runtime manifest:", as the library's
// describe() gave them.
void reportOpenXrInUse(const VrRuntimeDescription& inUse, VrReportLine line);

// "OpenXR ..." lines: XR_RUNTIME_JSON and whether the loader heeds it, the active
// runtime's registry value (HKLM\SOFTWARE\Khronos\OpenXR\1 ActiveRuntime, this
// process's view), the manifest and the library it names; when vrInit gave no
// session, the check's own instance and system, made with the library's code, and
// the result by name of the step that failed.
void reportOpenXrSearch(bool vrInitGaveNoSession, VrReportLine line);

// "manifest " and the manifest the loader would take, when the library it names loads and speaks to
// the loader; else why not, in one line.
bool locateOpenXr(char* text, int size);
