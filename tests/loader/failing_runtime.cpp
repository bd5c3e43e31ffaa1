// A runtime library whose ovr_Initialize refuses, for the loader's test that such a
// runtime is not kept loaded. Built as LibOVRRT32_1.dll in a folder of its own.
#include <windows.h>

#include "platform/libovr/hmd_runtime.h"

extern "C" {

ovrResult OVR_CALL ovr_Initialize(const ovrInitParams*) { return ovrError_Initialize; }

void OVR_CALL ovr_Shutdown(void) { }

} // extern "C"
