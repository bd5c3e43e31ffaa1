// A runtime library whose ovr_Initialize never returns, as a runtime whose service
// has stopped answering: the check program must end by its own bound. Built as
// LibOVRRT32_1.dll in a folder of its own, which the test names to the library.
#include <windows.h>

#include "platform/libovr/hmd_runtime.h"

extern "C" {

const char* OVR_CALL ovr_GetVersionString(void) { return "a runtime that never answers (test)"; }

ovrResult OVR_CALL ovr_Initialize(const ovrInitParams*)
{
    for (;;)
        Sleep(INFINITE);
}

void OVR_CALL ovr_Shutdown(void) { }

} // extern "C"
