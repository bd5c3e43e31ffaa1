// A runtime library that has only a few of the runtime entries, for the loader's
// test of entries a runtime lacks. Built as LibOVRRT32_1.dll in a folder of its own,
// which the test names in LIBOVR_DLL_DIR.
#include <windows.h>

#include <string.h>

#include "platform/libovr/hmd_runtime.h"

extern "C" {

ovrResult OVR_CALL ovr_Initialize(const ovrInitParams*) { return ovrSuccess; }

void OVR_CALL ovr_Shutdown(void) { }

double OVR_CALL ovr_GetTimeInSeconds(void) { return 42.5; }

ovrResult OVR_CALL ovr_Create(ovrSession* pSession, ovrGraphicsLuid* pLuid)
{
    *pSession = reinterpret_cast<ovrSession>(0x1234);
    if (pLuid) {
        const LUID luid = {7, 0};
        memcpy(pLuid, &luid, sizeof luid);
    }
    return ovrSuccess;
}

} // extern "C"
