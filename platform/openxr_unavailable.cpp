// Stands in for the OpenXR backend while this build has none (platform/openxr/
// holds it when it is there): a runtime that never initialises, so that `openxr`
// fails to start and `auto` is the vendor's runtime alone.
#include "platform/vr_runtime.h"

namespace {

bool initialize() { return false; }
bool openHeadset(VrSession*, LUID*) { return false; }
void failureText(char* text, int size)
{
    if (size > 0)
        text[0] = '\0';
}
ovrSizei noSize(VrSession) { return {0, 0}; }
bool bindSession(VrSession, HDC, HGLRC) { return false; }
ovrSizei eyeTextureSize(VrSession, int) { return {0, 0}; }
// Both outputs are written although creation fails: the bridge asks for the length after a failed
// creation too, and finds a null chain of 0 textures.
bool createEyeSwapchain(VrSession, int, int, int, VrSwapchain* swapchain, int* length)
{
    *swapchain = nullptr;
    *length = 0;
    return false;
}
unsigned int swapchainTexture(VrSession, VrSwapchain, int) { return 0; }
void nothing(VrSession) { }
void pollStatus(VrSession, VrSessionStatus* status)
{
    *status = VrSessionStatus();
    // A fresh VrSessionStatus has frameToBegin true, so it is cleared after the reset; left true,
    // it would tell the bridge to go on and begin a frame.
    status->frameToBegin = false;
}
bool enterButtonDown(VrSession) { return false; }
ovrPosef headPose(VrSession)
{
    ovrPosef pose = {};
    // A quaternion of four zeros is no rotation; w = 1 makes the pose the identity, at the origin.
    pose.Orientation.w = 1.0f;
    return pose;
}
void locateEyes(VrSession, long long, const ovrFovPort*, ovrPosef*, double*) { }
// True although no frame is begun, because false here and in endFrame means that the session is
// lost for good.
bool beginFrame(VrSession, long long) { return true; }
bool shouldRender(VrSession) { return false; }
unsigned int acquireImage(VrSession, VrSwapchain) { return 0; }
void releaseImage(VrSession, VrSwapchain) { }
bool endFrame(VrSession, long long, const VrFrameLayer*) { return true; }
void shutdown() { }
void describe(VrRuntimeDescription* description)
{
    *description = VrRuntimeDescription();
    description->backend = "OpenXR";
}

} // namespace

// Filled by position, so the entries must keep the order of VrRuntime's fields. `nothing` stands
// for startTracking, recenter and destroySession, which share one signature; the trailing
// keepsContextWindow is not given and is therefore false.
extern const VrRuntime openxrRuntime = {
    "openxr",
    "Failed to initialize OpenXR.",
    false,
    initialize,
    openHeadset,
    failureText,
    noSize,
    bindSession,
    eyeTextureSize,
    createEyeSwapchain,
    swapchainTexture,
    nothing,
    pollStatus,
    nothing,
    enterButtonDown,
    headPose,
    locateEyes,
    beginFrame,
    shouldRender,
    acquireImage,
    releaseImage,
    endFrame,
    nothing,
    shutdown,
    describe,
};
