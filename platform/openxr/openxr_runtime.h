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
// ends a running session as OpenXR asks (an exit request, empty frames until
// STOPPING) and takes everything down, children first; destroyInstance the rest.
//
// The session follows OpenXR's lifecycle: READY begins it, STOPPING ends it and
// pauses (no frames; READY may come again), EXITING, LOSS_PENDING and an instance
// loss are the user leaving, and a lost session or instance (from any call) is the
// end of it. Every wait on the runtime is bounded: events are read a bounded number
// per call, a frame's image waits share one budget of about two frame periods.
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

// A runtime that hands out more images than this per swapchain is not one to
// trust with a frame.
inline constexpr uint32_t maxSwapchainImages = 16;

struct OpenXrEyeImages {
    XrSwapchain swapchain = XR_NULL_HANDLE;
    int width = 0, height = 0;
    uint32_t imageCount = 0;
    GLuint textures[maxSwapchainImages] = {};
    // An image acquired whose wait has not yet succeeded: the next frame waits on
    // it again instead of acquiring another.
    bool pending = false;
    bool waited = false;
    uint32_t pendingIndex = 0;
    bool released = false; // in this frame, ready for the layer
    // The last field of view and image rectangle a layer had: an eye window with
    // no area has neither, and keeps these.
    bool shown = false;
    XrFovf lastFov = {};
    XrRect2Di lastRect = {};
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
    // The performance counter at the first xrBeginSession that failed in this
    // READY, 0 while none has: a session that cannot begin for a second is lost.
    LONGLONG beginFailingSince = 0;
    // EXITING, LOSS_PENDING or an instance loss pending: the user leaves, for good.
    bool leaving = false;
    // A call answered that the session or instance is lost, or the session never
    // began: nothing more is asked of either but their destruction.
    bool lost = false;
    // vrDestroy is ending the session: READY begins nothing.
    bool ending = false;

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
    // What xrEnumerateSwapchainFormats offered, for the live check when none is
    // sRGB: "GL_RGBA8 (0x8058), ...", "" before the query.
    char offeredFormats[256] = {};

    // The frame between beginFrame and endFrame; frameWaited: waited for since the
    // latest pollEvents, so that one getEyeTransforms waits once.
    bool frameBegun = false;
    bool frameWaited = false;
    XrFrameState frameState = {XR_TYPE_FRAME_STATE};
    XrTime latestTime = 0; // the latest positive predicted display time, 0 before one
    // When the frame's image waits give up: about two frame periods after its begin.
    LONGLONG imageWaitDeadline = 0;
    // Each eye's last usable located view, and whether there has been one.
    bool eyeLocated[2] = {};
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
// The comparison itself, of a token's integrity level (its SID's last sub-authority).
bool integrityIsElevated(DWORD integrityLevel);

// --- Session, its events and the select action

// The graphics requirements, then the session bound to the given DC and context,
// its spaces and the select action. False: the runtime gives no session.
bool createSession(OpenXrRuntime& xr, HDC dc, HGLRC context, OpenXrFailure& failure);

struct OpenXrRequests {
    bool recentre = false; // the runtime moved the floor's origin
};
// The pending events, a bounded number per call (the rest wait for the next), each
// handled before the next is read: READY begins the session (again on the
// following calls while it fails), STOPPING ends it; `leaving` and `lost` say
// whether the user has left. Starts the caller's frame: the next beginFrame waits
// for a new one.
OpenXrRequests pollEvents(OpenXrRuntime& xr);
bool focused(const OpenXrRuntime& xr);
// The select button (state, not a press), read only while FOCUSED.
bool enterHeld(OpenXrRuntime& xr);

// --- Swapchains

// Eye `eye`'s GL_SRGB8_ALPHA8 swapchain and its textures. False when the format is
// not offered (offeredFormats names those that are) or the swapchain cannot be
// made.
bool createEyeSwapchain(OpenXrRuntime& xr, int eye, int width, int height, OpenXrFailure& failure);
// The eye's image to write this frame (acquired and waited within the frame's
// budget), or 0.
GLuint acquireEyeImage(OpenXrRuntime& xr, int eye);
void releaseEyeImage(OpenXrRuntime& xr, int eye);

// --- Spaces

// Re-zeroes the library's space at the head's position and heading, the floor's
// height kept, at the frame's predicted display time: now when the frame has been
// waited for, else once it has; until the head can be located, at the first frame
// where it can.
void recentre(OpenXrRuntime& xr);
// The head in the library's space at the frame's predicted display time (the
// frame is waited for and begun first); false when it cannot be located, or its
// pose is not one to use (pose_check.h).
bool locateHead(OpenXrRuntime& xr, XrPosef& head);

// --- The frame

// xrWaitFrame and xrBeginFrame while the session runs, once per pollEvents, then
// any pending re-zero. True when a frame is begun.
bool beginFrame(OpenXrRuntime& xr);
// Both eyes in the library's space at the frame's predicted time. An eye whose
// view is not located, or not usable (pose_check.h), keeps its last one; the other
// follows. False when neither eye was located now.
bool locateEyes(OpenXrRuntime& xr);
bool shouldRender(const OpenXrRuntime& xr);

struct OpenXrEyeLayer {
    XrFovf fov;
    XrRect2Di imageRect; // GL's convention: from the image's bottom-left corner
};
// Ends the frame begun, with one projection layer of the released images when
// `withLayer`, else with none. An eye whose field of view or rectangle is empty
// keeps its last ones. Does nothing when no frame was begun, the session is lost,
// or the frame has no positive display time (the next begin discards it).
void endFrame(OpenXrRuntime& xr, const OpenXrEyeLayer eyes[2], bool withLayer);

// --- Results

// Every runtime answer after the session exists goes through here: a lost session
// or instance sets `lost`, XR_SESSION_LOSS_PENDING means the state is LOSS_PENDING.
XrResult noted(OpenXrRuntime& xr, XrResult result);
// The performance counter, and a span of seconds in its units.
LONGLONG counterNow();
LONGLONG counterTicks(double seconds);

// --- Shutdown

// A running session ended as OpenXR asks: xrRequestExitSession, empty frames until
// STOPPING (at most a second), xrEndSession. Then the action set, spaces,
// swapchains and session, children first; the instance stays.
void destroySession(OpenXrRuntime& xr);
// The instance, after its session; leaves the struct as new.
void destroyInstance(OpenXrRuntime& xr);

} // namespace openxr
