// openxrRuntime: the runtime seam's operations on the OpenXR backend. The one
// OpenXrRuntime lives here; the seam's session handle is its address and an eye's
// swapchain handle the address of that eye's record, since OpenXR's own handles
// are 64-bit integers on x86, wider than a pointer there (and pointers on x64:
// nothing here takes them for either). Poses cross the seam field by field (an
// XrPosef and a VrPose are both a quaternion x, y, z, w, then a position x, y, z);
// fields of view go in as tangents and out to the layer as angles.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "platform/openxr/openxr_diagnosis.h"
#include "platform/openxr/openxr_runtime.h"
#include "platform/vr_runtime.h"

namespace {

OpenXrRuntime openXr;
OpenXrFailure lastFailure;

VrPose toSeam(const XrPosef& pose)
{
    VrPose out;
    out.orientation = {pose.orientation.x, pose.orientation.y, pose.orientation.z, pose.orientation.w};
    out.position = {pose.position.x, pose.position.y, pose.position.z};
    return out;
}

// There is one backend state whatever handle the bridge holds: a null one (no
// session was made, or it has ended) finds nothing alive in it, so every operation
// does nothing.
OpenXrRuntime& runtimeOf(VrSession) { return openXr; }

int eyeOf(VrSwapchain swapchain)
{
    for (int eye = 0; eye < 2; ++eye)
        if (swapchain == &openXr.eyes[eye])
            return eye;
    return -1;
}

bool initialize()
{
    lastFailure = OpenXrFailure();
    return openxr::createInstance(openXr, lastFailure);
}

bool openHeadset(VrSession* session, LUID* adapter)
{
    // The runtime checks the GPU of the context itself, when the session is made.
    *adapter = LUID();
    if (!openxr::getSystem(openXr, lastFailure))
        return false;
    *session = &openXr;
    return true;
}

void failureText(char* text, int size)
{
    snprintf(text, static_cast<size_t>(size), "Unable to create OpenXR session! %d %s: %s",
             static_cast<int>(lastFailure.result), openxr::resultName(lastFailure.result), lastFailure.call);
    text[size - 1] = '\0';
}

// The context's window is never shown to the user; half the eye's image keeps it
// on a common screen while the context is made.
VrSize contextSize(VrSession session)
{
    const OpenXrRuntime& xr = runtimeOf(session);
    VrSize size = {xr.recommendedWidth[0] / 2, xr.recommendedHeight[0] / 2};
    if (size.width < 1)
        size.width = 1;
    if (size.height < 1)
        size.height = 1;
    return size;
}

bool bindSession(VrSession session, HDC deviceContext, HGLRC renderContext)
{
    return openxr::createSession(runtimeOf(session), deviceContext, renderContext, lastFailure);
}

VrSize eyeTextureSize(VrSession session, int eye)
{
    const OpenXrRuntime& xr = runtimeOf(session);
    return {xr.recommendedWidth[eye], xr.recommendedHeight[eye]};
}

bool createEyeSwapchain(VrSession session, int eye, int width, int height, VrSwapchain* swapchain, int* length)
{
    OpenXrRuntime& xr = runtimeOf(session);
    const bool made = openxr::createEyeSwapchain(xr, eye, width, height, lastFailure);
    *swapchain = made ? &xr.eyes[eye] : nullptr;
    *length = made ? static_cast<int>(xr.eyes[eye].imageCount) : 0;
    return made;
}

unsigned int swapchainTexture(VrSession session, VrSwapchain swapchain, int index)
{
    const int eye = eyeOf(swapchain);
    if (eye < 0 || index < 0 || static_cast<uint32_t>(index) >= openXr.eyes[eye].imageCount)
        return 0;
    return openXr.eyes[eye].textures[index];
}

// The re-zero waits for the first frame in which the head can be located.
void startTracking(VrSession session) { runtimeOf(session).rezeroPending = true; }

void pollStatus(VrSession session, VrSessionStatus* status)
{
    OpenXrRuntime& xr = runtimeOf(session);
    const openxr::OpenXrRequests requests = openxr::pollEvents(xr);
    // STOPPING pauses: no frame until READY begins the session again.
    status->quitRequested = xr.leaving;
    status->recenterRequested = requests.recentre;
    status->hasInputFocus = openxr::focused(xr);
    status->frameToBegin = xr.running && !xr.leaving && !xr.lost;
    status->sessionLost = xr.lost;
}

void recenter(VrSession session) { openxr::recentre(runtimeOf(session)); }

bool enterButtonDown(VrSession session) { return openxr::enterHeld(runtimeOf(session)); }

// The head at the frame's display time, as the eyes will be: the frame is waited
// for here when Enter asks first. Where it cannot be located (or its pose is not
// one to use), at the origin.
VrPose headPose(VrSession session)
{
    XrPosef head = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    openxr::locateHead(runtimeOf(session), head);
    return toSeam(head);
}

// The poses come from the frame's predicted time, so the frame is waited for and
// begun here, unless the head's pose already asked for it.
void locateEyes(VrSession session, long long frameIndex, const VrFov fov[2], VrPose poses[2], double* sampleTime)
{
    OpenXrRuntime& xr = runtimeOf(session);
    if (!openxr::locateEyes(xr))
        return;
    for (int eye = 0; eye < 2; ++eye)
        if (xr.eyeLocated[eye])
            poses[eye] = toSeam(xr.views[eye].pose);
    *sampleTime = static_cast<double>(xr.frameState.predictedDisplayTime) * 1e-9;
}

// Begun in locateEyes already.
bool beginFrame(VrSession session, long long frameIndex) { return !runtimeOf(session).lost; }

bool shouldRender(VrSession session) { return openxr::shouldRender(runtimeOf(session)); }

unsigned int acquireImage(VrSession session, VrSwapchain swapchain)
{
    const int eye = eyeOf(swapchain);
    return eye < 0 ? 0 : openxr::acquireEyeImage(runtimeOf(session), eye);
}

void releaseImage(VrSession session, VrSwapchain swapchain)
{
    const int eye = eyeOf(swapchain);
    if (eye >= 0)
        openxr::releaseEyeImage(runtimeOf(session), eye);
}

bool endFrame(VrSession session, long long frameIndex, const VrFrameLayer* layer)
{
    OpenXrRuntime& xr = runtimeOf(session);
    openxr::OpenXrEyeLayer eyes[2] = {};
    bool withLayer = layer != nullptr;
    for (int eye = 0; withLayer && eye < 2; ++eye) {
        const VrEyeLayer& in = layer->eyes[eye];
        withLayer = eyeOf(in.swapchain) == eye;
        eyes[eye].fov.angleLeft = -atanf(in.fov.leftTan);
        eyes[eye].fov.angleRight = atanf(in.fov.rightTan);
        eyes[eye].fov.angleUp = atanf(in.fov.upTan);
        eyes[eye].fov.angleDown = -atanf(in.fov.downTan);
        eyes[eye].imageRect = {{in.image.x, in.image.y}, {in.image.width, in.image.height}};
    }
    openxr::endFrame(xr, eyes, withLayer);
    return !xr.lost;
}

void destroySession(VrSession session) { openxr::destroySession(runtimeOf(session)); }

void shutdown() { openxr::destroyInstance(openXr); }

void describe(VrRuntimeDescription* description)
{
    description->backend = openxrRuntime.backend;
    description->runtimeName[0] = description->runtimeVersion[0] = description->manifestPath[0] = '\0';
    description->swapchainFormats[0] = '\0';
    if (!openXr.instance)
        return;
    snprintf(description->runtimeName, sizeof description->runtimeName, "%s", openXr.properties.runtimeName);
    const XrVersion v = openXr.properties.runtimeVersion;
    snprintf(description->runtimeVersion, sizeof description->runtimeVersion, "%u.%u.%u",
             static_cast<unsigned>(XR_VERSION_MAJOR(v)), static_cast<unsigned>(XR_VERSION_MINOR(v)),
             static_cast<unsigned>(XR_VERSION_PATCH(v)));
    snprintf(description->manifestPath, sizeof description->manifestPath, "%s", openXr.manifest);
    snprintf(description->swapchainFormats, sizeof description->swapchainFormats, "%s", openXr.offeredFormats);
}

} // namespace

const VrRuntime openxrRuntime = {
    .name = "openxr",
    .backend = "OpenXR",
    .initializeFailure = "Failed to initialize OpenXR.",
    .checksAdapter = false,
    .keepsContextWindow = true,
    .initialize = initialize,
    .openHeadset = openHeadset,
    .failureText = failureText,
    .contextSize = contextSize,
    .bindSession = bindSession,
    .eyeTextureSize = eyeTextureSize,
    .createEyeSwapchain = createEyeSwapchain,
    .swapchainTexture = swapchainTexture,
    .startTracking = startTracking,
    .pollStatus = pollStatus,
    .recenter = recenter,
    .enterButtonDown = enterButtonDown,
    .headPose = headPose,
    .locateEyes = locateEyes,
    .beginFrame = beginFrame,
    .shouldRender = shouldRender,
    .acquireImage = acquireImage,
    .releaseImage = releaseImage,
    .endFrame = endFrame,
    .destroySession = destroySession,
    .shutdown = shutdown,
    .describe = describe,
    .reportInUse = reportOpenXrInUse,
    .reportSearch = reportOpenXrSearch,
    .locate = locateOpenXr,
};
