// The vendor runtime's answers to the live check (VrRuntime::reportInUse and
// reportSearch): the runtime library the process holds, and every place the
// library's own search looks, run again with a reporting hook.
#pragma once

#include "platform/vr_runtime.h"

// "runtime path:" and "runtime version:", from the runtime library loaded in the
// process now.
void reportLibOvrInUse(const VrRuntimeDescription& inUse, VrReportLine line);

// "libOVR search N (place): ..." lines, then, when vrInit gave no session and a
// runtime loads that the library no longer holds, the runtime's own answer to
// ovr_Initialize, asked again with the library's parameters.
void reportLibOvrSearch(bool vrInitGaveNoSession, VrReportLine line);

// "runtime " and the library the search loads, or every place's reason in one line.
bool locateLibOvr(char* text, int size);
