// Control and inspection API of the simulated OpenXR runtime (zarnik_simxr.dll).
//
// The runtime is registered in the test prefix as the active OpenXR runtime and is
// reached by the Khronos loader like any other: its only export is
// xrNegotiateLoaderRuntimeInterface. These simxr_* functions are not exports: the
// control library (`zarnik_simxr_control`) loads the same DLL (so the loader and the
// tests share one module instance and one state), negotiates with it and asks the
// runtime's xrGetInstanceProcAddr for each simxr_* name, which only this library
// does. If the DLL cannot be loaded, a call prints why and aborts the process;
// simxr_Available() asks without aborting.
//
// Only C types and OpenXR's own types cross the boundary. Every function may be
// called from any thread; they are serialised with the runtime's own calls.
//
// The model
// ---------
// Room frame: metres, right-handed, +Y up, -Z forward, the floor at y = 0. The
// head pose set here is the room pose of the view (centre eye).
// Reference spaces, each an origin in the room frame:
//   STAGE        the room origin (offered unless simxr_SetStageSupported(0)).
//   LOCAL        the local origin: (x, 1.675, z) with heading yaw, initially (0, 1.675, 0), yaw 0.
//   LOCAL_FLOOR  LOCAL's x, z and yaw at y = 0 (offered on a 1.1 instance, or on 1.0 with
//                XR_EXT_local_floor enabled; else XR_ERROR_REFERENCE_SPACE_UNSUPPORTED).
//   VIEW         the head.
// A recentre moves LOCAL and LOCAL_FLOOR under the head's current x, z and heading
// (the yaw of its forward axis) and queues a reference-space-change-pending event for
// each of the two types the instance can use, with changeTime now and poseValid false.
// Views: two eyes 32 mm either side of the head along its +X axis, orientation the
// head's; field of view tangents 1.18 outward, 1.06 nasal, 1.3333334 up and down (as
// the simulated LibOVR headset); recommended image size 1344 x 1600, maximum 4096.
//
// Clock (XrTime, ns): manual by default, starting at 100 s; it moves only in
// xrWaitFrame (to the next multiple of the display period, 1/90 s) and by
// simxr_AdvanceTime. The wall mode follows the performance counter and xrWaitFrame
// sleeps until the next display period (for the demo and the benchmark).
// xrWaitFrame returns predictedDisplayTime = that vsync + one period.
//
// Session states: xrCreateSession queues IDLE and, unless auto-ready is off, READY
// at the ready delay (in empty polls, below; 0: at once). xrBeginSession queues
// SYNCHRONIZED, VISIBLE and FOCUSED up to the focus target (default FOCUSED). A
// focus target set while running queues the steps to it. An exit request (the
// application's xrRequestExitSession or a scripted one) queues STOPPING; xrEndSession
// then queues IDLE and EXITING (after a scripted stop: IDLE, then READY as at
// creation, so the session can begin again). A scripted loss queues LOSS_PENDING, after which
// the frame, view and action functions return XR_SESSION_LOSS_PENDING where they
// would return XR_SUCCESS. A state counts from the moment its event is queued.
//
// Event timing: a scheduled event is queued by the `afterPolls`-th later call of
// xrPollEvent that finds the queue empty, and that call returns it (0: at once).
// A host that polls until empty once a frame thus counts frames.
//
// Input: one "select button" per hand. While it is down, every select-like input of
// the current interaction profile of that hand reads pressed (select/click, a/click,
// x/click, trigger/click; trigger/value reads 1.0). A boolean action is active while
// the session is FOCUSED, its set is attached and synced, and a suggested binding of
// the current profile (default /interaction_profiles/khr/simple_controller) names it.
//
// Rules: every call is checked against the OpenXR rules the runtime knows (handle
// validity, call order, session state, structure types, swapchain image order,
// frame layers and rectangles, graphics requirements before the session, action
// names and attach order, path syntax). A rule broken is recorded as a violation and
// answered with the error OpenXR prescribes. Forced failures (simxr_FailCall) are not
// violations.
//
// Kept across instances (they belong to the test, not to the runtime): every
// setting, pending failure and the logs. simxr_Reset() restores the defaults and
// clears the logs; it does not touch live objects.
#pragma once

#include <openxr/openxr.h>

#if defined(_WIN32)
#define SIMXR_CALL __cdecl
#else
#define SIMXR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define SIMXR_RUNTIME_NAME "ZarnikVR Simulated OpenXR Runtime"
#define SIMXR_RUNTIME_VERSION XR_MAKE_VERSION(0, 1, 0)
#define SIMXR_SYSTEM_NAME "ZarnikVR Simulated OpenXR Headset"
#define SIMXR_IMAGE_COUNT 3
#define SIMXR_MAX_LAYERS 16

void SIMXR_CALL simxr_Reset(void);

// ---------------------------------------------------------------------------
// Headset

// Until the process's first simxr_* call (any one, reads included) the head looks
// around by the wall clock exactly as the simulated headset's idle motion does
// (simhmd_control.h: SIMHMD_IDLE_*), at 1.675 m over the room origin; the first
// call ends it for good, and the head is then the set pose (upright at 1.675 m by
// default).
void SIMXR_CALL simxr_SetHeadPose(const XrPosef* roomPose);
// A motion as a function of time, called inside runtime calls whenever the head's
// pose at a time is needed; replaces the constant pose until set to null.
typedef void(SIMXR_CALL* SimXrPoseFunction)(void* user, XrTime time, XrPosef* roomPose);
void SIMXR_CALL simxr_SetHeadPoseFunction(SimXrPoseFunction function, void* user);
// Location flags of every located view and of the head in any space (default all
// four valid and tracked bits).
void SIMXR_CALL simxr_SetTrackingFlags(XrSpaceLocationFlags flags);
void SIMXR_CALL simxr_SetRecommendedViewSize(uint32_t width, uint32_t height);
// One eye's only (0 left, 1 right).
void SIMXR_CALL simxr_SetEyeRecommendedViewSize(int eye, uint32_t width, uint32_t height);
// maxSwapchainImageWidth/Height of the system and the views' maxImageRect, and
// the largest swapchain xrCreateSwapchain makes (default 4096 x 4096).
void SIMXR_CALL simxr_SetMaxImageSize(uint32_t width, uint32_t height);
// viewStateFlags of xrLocateViews from now on, whatever simxr_SetTrackingFlags says
// (which then applies to the head in a space only); until simxr_Reset.
void SIMXR_CALL simxr_SetViewStateFlags(XrViewStateFlags flags);
// Eye `eye`'s pose in the head (default 32 mm either side along +X, no rotation);
// null restores the default. Any values, NaN included, go into the located view.
void SIMXR_CALL simxr_SetEyeInHead(int eye, const XrPosef* pose);
void SIMXR_CALL simxr_SetStageSupported(int supported);
// Whether XR_EXT_local_floor is offered (default 1): 0 makes a 1.0 instance one
// without LOCAL_FLOOR.
void SIMXR_CALL simxr_SetLocalFloorExtension(int offered);
// The highest API version xrCreateInstance accepts (default 1.1; 1.0 makes a
// runtime that rejects 1.1 with XR_ERROR_API_VERSION_UNSUPPORTED).
void SIMXR_CALL simxr_SetMaxApiVersion(XrVersion version);

// ---------------------------------------------------------------------------
// Clock

typedef enum SimXrClockMode { SIMXR_CLOCK_MANUAL = 0, SIMXR_CLOCK_WALL = 1 } SimXrClockMode;
void SIMXR_CALL simxr_SetClockMode(SimXrClockMode mode);
XrTime SIMXR_CALL simxr_GetTime(void);
void SIMXR_CALL simxr_AdvanceTime(XrDuration nanoseconds);

// ---------------------------------------------------------------------------
// Session states and events

void SIMXR_CALL simxr_SetAutoReady(int enabled, unsigned int afterPolls);
// SYNCHRONIZED, VISIBLE or FOCUSED.
void SIMXR_CALL simxr_SetFocusTarget(XrSessionState state);

typedef enum SimXrEvent {
    SIMXR_EVENT_READY = 1,                // READY, for a session created with auto-ready off
    SIMXR_EVENT_EXIT_REQUEST = 2,         // STOPPING while running, as a user quitting in the runtime
    SIMXR_EVENT_LOSS_PENDING = 3,         // LOSS_PENDING
    SIMXR_EVENT_RECENTER = 4,             // a recentre (see the top of this file)
    SIMXR_EVENT_STOP = 5,                 // STOPPING while running, not exiting: after xrEndSession,
                                          // IDLE and (auto-ready permitting) READY again
    SIMXR_EVENT_INSTANCE_LOSS_PENDING = 6 // XrEventDataInstanceLossPending, lossTime a period on
} SimXrEvent;
// Applies to the latest live session (a recentre needs none).
void SIMXR_CALL simxr_ScheduleEvent(SimXrEvent event, unsigned int afterPolls);

// shouldRender of xrWaitFrame while VISIBLE or FOCUSED (default 1; always 0 otherwise).
void SIMXR_CALL simxr_SetShouldRender(int shouldRender);

// While set, xrPollEvent never answers XR_EVENT_UNAVAILABLE: with nothing queued it
// makes up an event, in turn an interaction profile change, an event of a type no
// application knows, and the session's current state again (default 0).
void SIMXR_CALL simxr_SetEventFlood(int flood);

#define SIMXR_NEVER 0xffffffffu
// The application's xrRequestExitSession queues STOPPING at the `afterPolls`-th
// later empty poll instead of at once (0, the default); SIMXR_NEVER: not at all.
void SIMXR_CALL simxr_SetExitStoppingDelay(unsigned int afterPolls);

// The next `count` xrWaitFrame answer `time` as predictedDisplayTime (and change
// nothing else); count 0 cancels.
void SIMXR_CALL simxr_SetPredictedDisplayTime(XrTime time, unsigned int count);

// ---------------------------------------------------------------------------
// Input

enum { SIMXR_HAND_LEFT = 0x1, SIMXR_HAND_RIGHT = 0x2 };
void SIMXR_CALL simxr_SetSelect(unsigned int handsDown);
// An interaction profile path, or "" for none bound.
void SIMXR_CALL simxr_SetInteractionProfile(const char* profilePath);

// ---------------------------------------------------------------------------
// Failures

// The next `count` calls of the named runtime function (e.g. "xrGetSystem") return
// `result` and do nothing else; count < 0: every call until simxr_Reset. A child
// process starts with those SIMXR_FAIL_CALLS names failing for good, e.g.
// "xrGetSystem=-35".
void SIMXR_CALL simxr_FailCall(const char* function, XrResult result, int count);
// The next `count` calls of the function that would return XR_SUCCESS do their
// work and return `result` instead (XR_SESSION_LOSS_PENDING, XR_TIMEOUT_EXPIRED...);
// count < 0: every such call until simxr_Reset.
void SIMXR_CALL simxr_AnswerCall(const char* function, XrResult result, int count);

// ---------------------------------------------------------------------------
// Swapchains

// The formats xrEnumerateSwapchainFormats offers, in order, and the only ones
// xrCreateSwapchain accepts (default GL_SRGB8_ALPHA8, GL_RGBA8; a child process
// takes its default from SIMXR_SWAPCHAIN_FORMATS, e.g. "0x8058,0x881A").
void SIMXR_CALL simxr_SetSwapchainFormats(const int64_t* formats, uint32_t count);
// While set, xrWaitSwapchainImage waits out its timeout (at most 2 s) and answers
// XR_TIMEOUT_EXPIRED: no image ever gets ready (default 0).
void SIMXR_CALL simxr_SetImagesNeverReady(int never);

// ---------------------------------------------------------------------------
// Texels

// Reading back released images costs a full read of each per release; off, the
// frame records keep no texels (the benchmark's setting). Default on.
void SIMXR_CALL simxr_SetTexelCapture(int enabled);

// ---------------------------------------------------------------------------
// Records

typedef struct SimXrCall {
    char function[64];
    XrResult result;
    uint64_t handle;  // the call's first handle argument (0 for none)
    int64_t argument; // xrWaitSwapchainImage: the timeout asked for (ns); else 0
} SimXrCall;
unsigned int SIMXR_CALL simxr_GetCallCount(void);
int SIMXR_CALL simxr_GetCall(unsigned int index, SimXrCall* call);
void SIMXR_CALL simxr_ClearCalls(void);

typedef struct SimXrViolation {
    char function[64];
    char rule[192];
    XrResult result; // the error the call returned
} SimXrViolation;
unsigned int SIMXR_CALL simxr_GetViolationCount(void);
int SIMXR_CALL simxr_GetViolation(unsigned int index, SimXrViolation* violation);

typedef struct SimXrFrameView {
    XrPosef pose;
    XrFovf fov;
    XrSwapchain swapchain;
    XrRect2Di imageRect;
    uint32_t imageArrayIndex;
    int32_t imageIndex; // the swapchain image shown: its last released one
} SimXrFrameView;

// One xrEndFrame call, whatever its result.
typedef struct SimXrFrame {
    XrSession session;
    XrResult result;
    XrTime displayTime;
    XrTime predictedDisplayTime; // of the frame begun
    XrEnvironmentBlendMode blendMode;
    uint32_t layerCount;
    // The first layer, when it is a projection layer:
    XrSpace space;
    XrReferenceSpaceType spaceType; // of `space` (0 if unknown)
    XrPosef spacePose;              // its poseInReferenceSpace
    XrCompositionLayerFlags layerFlags;
    uint32_t viewCount;
    SimXrFrameView views[2];
} SimXrFrame;
unsigned int SIMXR_CALL simxr_GetFrameCount(void);
int SIMXR_CALL simxr_GetFrame(unsigned int index, SimXrFrame* frame);
void SIMXR_CALL simxr_ClearFrames(void);
// The texels of view `view`'s image as it was released, for the latest successful
// frame with a projection layer: the whole image, rows bottom-up as GL stores them,
// 4 bytes (GL_RGBA, GL_UNSIGNED_BYTE, stored bytes unchanged) per texel. Returns 1
// when written; width and height (if not null) are written whenever there is an image.
int SIMXR_CALL simxr_ReadFrameTexels(unsigned int view, unsigned char* rgba, unsigned int rgbaSize, int* width,
                                     int* height);

typedef struct SimXrLive {
    unsigned int instances, sessions, spaces, swapchains, actionSets, actions;
} SimXrLive;
void SIMXR_CALL simxr_GetLive(SimXrLive* live);

typedef struct SimXrSessionInfo {
    XrSession session;
    int alive;
    XrSessionState state;
    int running;
    XrViewConfigurationType viewConfiguration; // begun one
    uint64_t framesEnded;                      // successful xrEndFrame calls
} SimXrSessionInfo;
// The latest session created (alive or not). Returns 0 when there is none.
int SIMXR_CALL simxr_GetLatestSession(SimXrSessionInfo* info);

typedef struct SimXrSwapchainInfo {
    XrSession session;
    int alive;
    int64_t format;
    uint32_t width, height, imageCount;
    uint32_t textures[SIMXR_IMAGE_COUNT];
    int32_t lastReleased; // -1 before the first release
} SimXrSwapchainInfo;
int SIMXR_CALL simxr_GetSwapchainInfo(XrSwapchain swapchain, SimXrSwapchainInfo* info);

// Control library only: 1 when the runtime DLL is loaded and has every entry.
int SIMXR_CALL simxr_Available(void);

#ifdef __cplusplus
}
#endif

#define SIMXR_CONTROL_ENTRIES(X) \
    X(simxr_Reset) \
    X(simxr_SetHeadPose) \
    X(simxr_SetHeadPoseFunction) \
    X(simxr_SetTrackingFlags) \
    X(simxr_SetRecommendedViewSize) \
    X(simxr_SetEyeRecommendedViewSize) \
    X(simxr_SetMaxImageSize) \
    X(simxr_SetViewStateFlags) \
    X(simxr_SetEyeInHead) \
    X(simxr_SetStageSupported) \
    X(simxr_SetLocalFloorExtension) \
    X(simxr_SetSwapchainFormats) \
    X(simxr_SetEventFlood) \
    X(simxr_SetExitStoppingDelay) \
    X(simxr_SetImagesNeverReady) \
    X(simxr_SetPredictedDisplayTime) \
    X(simxr_AnswerCall) \
    X(simxr_SetMaxApiVersion) \
    X(simxr_SetClockMode) \
    X(simxr_GetTime) \
    X(simxr_AdvanceTime) \
    X(simxr_SetAutoReady) \
    X(simxr_SetFocusTarget) \
    X(simxr_ScheduleEvent) \
    X(simxr_SetShouldRender) \
    X(simxr_SetSelect) \
    X(simxr_SetInteractionProfile) \
    X(simxr_FailCall) \
    X(simxr_SetTexelCapture) \
    X(simxr_GetCallCount) \
    X(simxr_GetCall) \
    X(simxr_ClearCalls) \
    X(simxr_GetViolationCount) \
    X(simxr_GetViolation) \
    X(simxr_GetFrameCount) \
    X(simxr_GetFrame) \
    X(simxr_ClearFrames) \
    X(simxr_ReadFrameTexels) \
    X(simxr_GetLive) \
    X(simxr_GetLatestSession) \
    X(simxr_GetSwapchainInfo)
