// The OpenXR backend: the headset reached through the Khronos loader (linked in
// statically) and whatever OpenXR runtime the system registers as active.
//
// One plain struct, OpenXrRuntime, holds everything the backend keeps between
// calls; the runtime seam's operations (openxr_seam.cpp) own the one there is and
// pass it to every operation. Start-up runs in vrInit's order: instance, system,
// (the caller makes its GL window and context), session on that context,
// swapchains. Per frame: pollEvents, the select button, beginFrame (through
// locateHead when Enter moves the pilot, else through locateEyes), locateEyes;
// then per eye acquireEyeImage / releaseEyeImage, and endFrame. destroySession
// and destroyInstance take everything down, children first.
//
// Nothing here reports to the user: a failed step returns false and leaves the
// call and its result in OpenXrFailure, for the caller to turn into a box or an
// exception. Everything runs on the frame thread, where the GL context is current.
#pragma once

#include "platform/openxr/openxr_headers.h"

struct OpenXrFailure {
    const char* call = "";
    XrResult result = XR_SUCCESS;
};

struct OpenXrEyeImages {
    XrSwapchain swapchain = XR_NULL_HANDLE;
    int width = 0, height = 0;
    uint32_t imageCount = 0;
    GLuint textures[8] = {};
    // An image acquired whose wait has not yet succeeded: the next frame waits on
    // it again instead of acquiring another.
    bool pending = false;
    bool waited = false;
    uint32_t pendingIndex = 0;
    bool released = false; // in this frame, ready for the layer
};

struct OpenXrRuntime {
    XrInstance instance = XR_NULL_HANDLE;
    XrVersion apiVersion = 0; // the one the instance was made with
    bool localFloorExtension = false;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    XrInstanceProperties properties = {XR_TYPE_INSTANCE_PROPERTIES};
    int recommendedWidth[2] = {}, recommendedHeight[2] = {};
    XrEnvironmentBlendMode blendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;

    XrSession session = XR_NULL_HANDLE;
    XrSessionState sessionState = XR_SESSION_STATE_UNKNOWN;
    bool running = false;
    bool lost = false; // a frame call answered that the session or instance is lost

    // The floor-level base (identity, or at the assumed floor under LOCAL), the
    // head, and the library's own space: the base re-zeroed under the head.
    XrReferenceSpaceType floorType = XR_REFERENCE_SPACE_TYPE_STAGE;
    float floorHeight = 0.0f; // the base's origin in the type's own frame
    XrSpace floorSpace = XR_NULL_HANDLE;
    XrSpace viewSpace = XR_NULL_HANDLE;
    XrSpace space = XR_NULL_HANDLE;
    bool rezeroPending = true;

    XrActionSet actionSet = XR_NULL_HANDLE;
    XrAction enterAction = XR_NULL_HANDLE;

    OpenXrEyeImages eyes[2];

    // The frame between beginFrame and endFrame; frameWaited: waited for since the
    // latest pollEvents, so that one getEyeTransforms waits once.
    bool frameBegun = false;
    bool frameWaited = false;
    XrFrameState frameState = {XR_TYPE_FRAME_STATE};
    XrTime latestTime = 0; // the latest predicted display time, 0 before the first
    bool eyesLocated = false;
    XrView views[2] = {{XR_TYPE_VIEW}, {XR_TYPE_VIEW}};

    char manifest[1024] = {}; // the runtime manifest the loader chose, "" if unknown
};

namespace openxr {

// --- Instance and system

// The instance with XR_KHR_opengl_enable, API 1.1, else 1.0 where the runtime
// refuses 1.1. False: no runtime, or it makes no instance.
bool createInstance(OpenXrRuntime& xr, OpenXrFailure& failure);
// The head-mounted system, its recommended view sizes and blend mode. False: no
// headset now, or none of that form.
bool getSystem(OpenXrRuntime& xr, OpenXrFailure& failure);
// "XR_ERROR_FORM_FACTOR_UNAVAILABLE" and so on; "XR_UNKNOWN_RESULT" for others.
const char* resultName(XrResult result);
// Token integrity above medium, as the loader judges it: such a process (every
// Wine process among them) has XR_RUNTIME_JSON ignored, as the loader's runtime
// documentation says.
bool processIsElevated();

// --- Session, its events and the select action

// The graphics requirements, then the session bound to the given DC and context,
// its spaces and the select action. False: the runtime gives no session.
bool createSession(OpenXrRuntime& xr, HDC dc, HGLRC context, OpenXrFailure& failure);

struct OpenXrRequests {
    bool quit = false;     // STOPPING, EXITING or LOSS_PENDING: the user leaves
    bool recentre = false; // the runtime moved the floor's origin
};
// Every pending event: READY begins the session, STOPPING ends it. Starts the
// caller's frame: the next beginFrame waits for a new one.
OpenXrRequests pollEvents(OpenXrRuntime& xr);
bool focused(const OpenXrRuntime& xr);
// The select button (state, not a press), read only while FOCUSED.
bool enterHeld(OpenXrRuntime& xr);

// --- Swapchains

// Eye `eye`'s GL_SRGB8_ALPHA8 swapchain and its textures. False when the format is
// not offered or the swapchain cannot be made.
bool createEyeSwapchain(OpenXrRuntime& xr, int eye, int width, int height, OpenXrFailure& failure);
// The eye's image to write this frame (acquired and waited, bounded), or 0.
GLuint acquireEyeImage(OpenXrRuntime& xr, int eye);
void releaseEyeImage(OpenXrRuntime& xr, int eye);

// --- Spaces

// Re-zeroes the library's space at the head's position and heading, the floor's
// height kept, at the frame's predicted display time: now when the frame has been
// waited for, else once it has; until the head can be located, at the first frame
// where it can.
void recentre(OpenXrRuntime& xr);
// The head in the library's space at the frame's predicted display time (the
// frame is waited for and begun first); false when it cannot be located.
bool locateHead(OpenXrRuntime& xr, XrPosef& head);

// --- The frame

// xrWaitFrame and xrBeginFrame while the session runs, once per pollEvents, then
// any pending re-zero. True when a frame is begun.
bool beginFrame(OpenXrRuntime& xr);
// Both eyes in the library's space at the frame's predicted time. False when the
// views could not be located (the last located ones stay).
bool locateEyes(OpenXrRuntime& xr);
bool shouldRender(const OpenXrRuntime& xr);

struct OpenXrEyeLayer {
    XrFovf fov;
    XrRect2Di imageRect; // GL's convention: from the image's bottom-left corner
};
// Ends the frame begun, with one projection layer of the released images when
// `withLayer`, else with none. Does nothing when no frame was begun. A frame call
// that answers XR_ERROR_SESSION_LOST or XR_ERROR_INSTANCE_LOST sets `lost`.
void endFrame(OpenXrRuntime& xr, const OpenXrEyeLayer eyes[2], bool withLayer);

// --- Shutdown

// The action set, spaces, swapchains and session, children first; the instance
// stays.
void destroySession(OpenXrRuntime& xr);
// The instance, after its session; leaves the struct as new.
void destroyInstance(OpenXrRuntime& xr);

} // namespace openxr
