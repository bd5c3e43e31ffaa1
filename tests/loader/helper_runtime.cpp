// A runtime-shaped library that needs a helper DLL of its own: loaded by full path,
// its helper must come from the runtime's folder, not from the program's folder or
// the current directory, which hold a decoy of the same name.
#include <windows.h>

#include "platform/libovr/hmd_runtime.h"

extern "C" __declspec(dllimport) int searchHelperAnswer(void);

extern "C" {

ovrResult OVR_CALL ovr_Initialize(const ovrInitParams*) { return searchHelperAnswer() == 7 ? ovrSuccess : -1; }

} // extern "C"
