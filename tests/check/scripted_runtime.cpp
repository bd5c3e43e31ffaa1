// A runtime library for the check's failure reports, its behaviour chosen by
// ZARNIK_TEST_RUNTIME in the check's environment:
//   refuse                ovr_Initialize refuses, with a result and text of its own;
//   preset-pixel-format   a headset whose ovr_Create gives the library's GL window a
//                         single-buffered pixel format first (the window's class
//                         shares one DC), so that the library's final SetPixelFormat
//                         fails for real.
// Built as LibOVRRT32_1.dll in a folder of its own, which the test names to the library.
#include <windows.h>

#include <string.h>

#include "platform/adapter_query.h"
#include "platform/libovr/hmd_runtime.h"
#include "tests/support/pixel_format_preset.h"

namespace {

char behaviour[32] = {};
char lastError[OVR_ERROR_STRING_SIZE] = {};
ovrResult lastResult = ovrSuccess;

} // namespace

extern "C" {

const char* OVR_CALL ovr_GetVersionString(void) { return "a scripted runtime (test)"; }

ovrResult OVR_CALL ovr_Initialize(const ovrInitParams*)
{
    GetEnvironmentVariableA("ZARNIK_TEST_RUNTIME", behaviour, sizeof behaviour);
    if (strcmp(behaviour, "refuse") == 0) {
        lastResult = ovrError_ServiceConnection;
        strcpy(lastError, "The service is not running (test).");
        return lastResult;
    }
    return ovrSuccess;
}

void OVR_CALL ovr_Shutdown(void) { }

void OVR_CALL ovr_GetLastErrorInfo(ovrErrorInfo* info)
{
    info->Result = lastResult;
    memcpy(info->ErrorString, lastError, sizeof lastError);
}

ovrResult OVR_CALL ovr_Create(ovrSession* session, ovrGraphicsLuid* luid)
{
    if (strcmp(behaviour, "preset-pixel-format") == 0)
        presetPixelFormat();
    static int headset;
    *session = reinterpret_cast<ovrSession>(&headset);
    const LUID adapter = defaultAdapterLuid();
    memcpy(luid, &adapter, sizeof adapter);
    return ovrSuccess;
}

void OVR_CALL ovr_Destroy(ovrSession) { }

ovrHmdDesc OVR_CALL ovr_GetHmdDesc(ovrSession)
{
    ovrHmdDesc description = {};
    description.Resolution = {2160, 1200};
    return description;
}

} // extern "C"
