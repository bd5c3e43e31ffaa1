// Control and inspection API of the simulated headset runtime (LibOVRRT32_1.dll on
// x86, LibOVRRT64_1.dll on x64).
//
// The simulated runtime is the library the HMD loader finds and loads in
// ovr_Initialize. Besides the ovr_* runtime entries it exports these simhmd_*
// functions, through which tests and the demo set the headset's state and read back
// everything the product did with it.
//
// Use: link the static library `zarnik_simhmd_control` (never the runtime's import
// library: the product's loader already defines the ovr_* names). Its first call
// loads the runtime library from where the HMD loader looks for it (hmd_runtime_search.h:
// LIBOVR_DLL_DIR first) and keeps it loaded for the life of the process, so the
// loader's ovr_Initialize reaches the same module instance and the same state. If the library cannot be found or lacks
// an entry, the call prints the reason to stderr and aborts the process; simhmd_Available() asks without aborting.
//
// Only C types cross the boundary (each module has its own C++ runtime). Strings
// are copied on both sides. All functions may be called from any thread; they are
// serialised with the runtime's own calls.
//
// The model
// ---------
// Room frame: the tracking space as the sensors see it, metres, right-handed, +Y up,
// -Z forward, the floor at y = 0. The head pose the control API sets is in the room
// frame; its position's y is the head's (centre eye's) height above the floor.
//
// Each session has a tracking origin: a point on the floor (x, z) and a heading
// (yaw). A new session's origin is the room origin with heading 0 and origin type
// ovrTrackingOrigin_EyeLevel. The runtime reports the head relative to it:
//   orientation = inverse(yaw) * room orientation
//   position    = rotate(inverse(yaw), room position - (origin.x, 0, origin.z))
//   FloorLevel: y as above (height above the floor); EyeLevel: y - standingEyeHeight.
// ovr_RecenterTrackingOrigin moves the origin under the head's current room
// position (x, z) and to its current heading: the yaw of the yaw-pitch-roll
// (Y, then X, then Z) decomposition of its orientation, or, when the head points
// within 0.0001 of straight up or down, 2 * atan2(q.y, q.w). It also clears the
// ShouldRecenter status flag. ovr_GetTrackingState's CalibratedOrigin is the
// origin as a room-frame pose.
//
// Clock: the runtime's time (ovr_GetTimeInSeconds, tracking and input time stamps)
// is a simulated clock. By default it is manual: it starts at 100.0 s and moves only
// when the control API moves it (or by the per-frame step, see
// simhmd_SetTimeStepPerEndFrame). The wall mode follows the performance counter and
// makes ovr_WaitToBeginFrame pace frames at the refresh rate (for the demo).
//
// Display timing: vsyncs fall at whole multiples of the refresh period
// (1 / refreshRate, in double precision) of the clock.
//   ovr_GetPredictedDisplayTime(frameIndex) = V + (frameIndex - n) * period
// where V is the first vsync strictly after now (floor(now * rate) + 1) / rate, and
// n is the index after the last frame this session ended (or frameIndex itself while
// the session has ended none).
//
// ovr_GetTrackingState(absTime): the head pose evaluated at absTime (absTime <= 0.0
// means now, the latest sample); HeadPose.TimeInSeconds is the time evaluated.
// Velocities and accelerations are reported as zero.
//
// ovr_GetFovTextureSize(eye, fov, density): unless the profile overrides the eye's
// size, w = ceil(ppt.x * (LeftTan + RightTan) * density - 0.001) and
// h = ceil(ppt.y * (UpTan + DownTan) * density - 0.001), in double precision, with
// ppt the eye's pixels per tangent unit at the centre, each at least 1.
// The small tolerance keeps float noise (1343.9999) from adding a pixel.
//
// ovr_GetHmdDesc accepts a null session (a query before ovr_Create), as the real
// runtime does; it answers from the profile.
//
// ovr_GetRenderDesc2(eye, fov): Fov as given, DistortedViewport the eye's half of
// the panel, PixelsPerTanAngleAtCenter and HmdToEyePose from the profile.
//
// Swap chains are real GL textures made in the GL context current at
// ovr_CreateTextureSwapChainGL (which fails with simhmdError_InvalidOperation when
// none is current): `swapChainLength` textures of the requested size, internal
// format GL_SRGB8_ALPHA8 for the _SRGB formats and GL_RGBA8 for the others, no
// sampling parameters changed, the previous GL_TEXTURE_2D binding restored. The
// current index starts at 0; each commit makes the current buffer the committed
// one and moves the index on by one (modulo the length). There is no limit on
// commits between frames. Destroying a chain (or its session, or shutting down)
// deletes its textures if the context that made them is current, and leaks them
// otherwise.
//
// Frames: ovr_WaitToBeginFrame, ovr_BeginFrame and ovr_EndFrame are checked against
// each session's frame indexes; every irregularity is recorded as an anomaly bit
// (SIMHMD_FRAME_*) in the call record and in the frame record of the next
// ovr_EndFrame, and never changes a result. ovr_EndFrame returns, unless a result
// is forced: ovrError_TextureSwapChainInvalid if a layer names a chain that is not
// a live chain of the session, ovrSuccess_NotVisible while IsVisible is clear, and
// ovrSuccess otherwise.
//
// Fresh at each ovr_Initialize (as a runtime library loaded anew): no sessions, no
// swap chains, last error cleared. Initialising twice without ovr_Shutdown returns
// ovrSuccess and changes nothing. Handles are never reused, so a handle from an
// earlier session or initialisation is rejected (ovrError_InvalidSession /
// ovrError_TextureSwapChainInvalid), never dereferenced.
//
// Kept across ovr_Initialize and ovr_Shutdown (they belong to the headset and its
// test, not to the runtime): the profile, the head pose or motion, the clock, the
// session status flags, the controller, the adapter LUID choice, pending failure
// requests (one-shot requests are used up by the call they fail), the forced
// EndFrame and WaitToBeginFrame results, the reported swap-chain length, the call observer, and the call and frame
// logs. simhmd_Reset() puts all of these back to their defaults and clears the logs; it does not touch sessions or the
// initialised state.
//
// Defaults: the profile of simhmd_GetDefaultProfile; head at (0, 1.675, 0) facing
// forward, tracked in orientation and position; status IsVisible, HmdPresent,
// HmdMounted and HasInputFocus set, the others clear; a connected
// ovrControllerType_Remote with no buttons down; adapter LUID that of DXGI adapter 0
// (CreateDXGIFactory, EnumAdapters(0), GetDesc) read once per process, or zero
// when DXGI has no adapter.
#pragma once

#include "platform/libovr/hmd_runtime.h"

#if defined(_WIN32)
#define SIMHMD_CALL __cdecl
#else
#define SIMHMD_CALL
#endif

// Results of the simulated runtime's own checks, beyond those the library knows.
enum { simhmdError_Unsupported = -1009, simhmdError_InvalidOperation = -1015 };

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Headset profile

typedef struct SimHmdProfile {
    int hmdType; // ovrHmdType reported in ovrHmdDesc.Type
    char productName[64];
    char manufacturer[64];
    short vendorId;
    short productId;
    char serialNumber[24];
    ovrSizei resolution; // the whole panel, both eyes side by side
    float refreshRate;   // Hz
    ovrFovPort defaultEyeFov[ovrEye_Count];
    ovrFovPort maxEyeFov[ovrEye_Count];
    // Pixels per tangent unit at the view centre, at pixel density 1.0.
    ovrVector2f pixelsPerTanAngleAtCenter[ovrEye_Count];
    // When both w and h are > 0, ovr_GetFovTextureSize returns this size for the eye
    // whatever fov and density it is given (a test convenience; 0 x 0 = computed).
    ovrSizei textureSizeOverride[ovrEye_Count];
    ovrPosef hmdToEyePose[ovrEye_Count]; // eye relative to the head (centre eye)
    int swapChainLength;                 // 1 .. SIMHMD_MAX_SWAP_CHAIN_LENGTH
    float standingEyeHeight;             // metres; eye level = floor level minus this
} SimHmdProfile;

// The simulated headset's file name, the vendor runtime's for the process's bit depth.
#if defined(_WIN64)
#define SIMHMD_LIBRARY_FILE "LibOVRRT64_1.dll"
#else
#define SIMHMD_LIBRARY_FILE "LibOVRRT32_1.dll"
#endif

#define SIMHMD_MAX_SWAP_CHAIN_LENGTH 8

// The defaults of a typical PC headset: "ZarnikVR Simulated Headset" by
// "ZarnikVR", type ovrHmd_CV1, panel 2160 x 1200 at 90 Hz; default fov per eye
// UpTan = DownTan = 1.3333334, outer side 1.18, nasal side 1.06 (left eye: LeftTan
// 1.18, RightTan 1.06; right eye mirrored); max fov 1.5 / 1.5 / 1.3 / 1.3;
// 600 pixels per tangent unit both ways, so each eye's texture at density 1.0 is
// 1344 x 1600; no size override; eyes at x = -0.032 (left) and +0.032 (right) m
// (64 mm IPD), y = z = 0, identity orientation; swap chains of 3 buffers; standing
// eye height 1.675 m.
void SIMHMD_CALL simhmd_GetDefaultProfile(SimHmdProfile* profile);
void SIMHMD_CALL simhmd_GetProfile(SimHmdProfile* profile);
// Takes effect at once, for every later runtime call. swapChainLength is clamped to
// 1 .. SIMHMD_MAX_SWAP_CHAIN_LENGTH (applies to chains created later).
void SIMHMD_CALL simhmd_SetProfile(const SimHmdProfile* profile);

// ---------------------------------------------------------------------------
// Clock

typedef enum SimHmdClockMode { SIMHMD_CLOCK_MANUAL = 0, SIMHMD_CLOCK_WALL = 1 } SimHmdClockMode;

double SIMHMD_CALL simhmd_GetTime(void);
void SIMHMD_CALL simhmd_SetTime(double seconds);
void SIMHMD_CALL simhmd_AdvanceTime(double seconds);
// Switching keeps the time continuous: the new mode starts from the current value.
void SIMHMD_CALL simhmd_SetClockMode(SimHmdClockMode mode);
// Manual mode only: every ovr_EndFrame moves the clock on by this much after it is
// recorded (0 = off, the default). Lets a scripted motion play out over frames.
void SIMHMD_CALL simhmd_SetTimeStepPerEndFrame(double seconds);

// ---------------------------------------------------------------------------
// Head tracking (room frame, see the top of this file)

// The idle look-around: until the process's first simhmd_* call that reaches the
// runtime (any one, reads included; simhmd_Available only loads it, and
// SIMHMD_FAIL_CREATE counts as no call), the head stands at the standing eye
// height over the room origin and turns by the wall clock, whatever the simulated
// clock: yaw SIMHMD_IDLE_YAW_DEGREES * sin(2 pi t / SIMHMD_IDLE_YAW_PERIOD), then
// pitch SIMHMD_IDLE_PITCH_DEGREES * sin(2 pi t / SIMHMD_IDLE_PITCH_PERIOD), t the
// seconds since the head was first posed. So a host that never drives the
// simulation (a developer's own, the live check) sees its view follow a head,
// while every program that drives it gets the pose it sets and nothing else: the
// first call ends the motion for good, and the head is then the set pose (by
// default upright at the standing eye height).
#define SIMHMD_IDLE_YAW_DEGREES 35.0
#define SIMHMD_IDLE_YAW_PERIOD 20.0
#define SIMHMD_IDLE_PITCH_DEGREES 12.0
#define SIMHMD_IDLE_PITCH_PERIOD 13.0

// A constant head pose; replaces any motion.
void SIMHMD_CALL simhmd_SetHeadPose(const ovrPosef* pose);

typedef struct SimHmdKeyframe {
    double time; // clock time, seconds
    ovrPosef pose;
} SimHmdKeyframe;

enum { SIMHMD_MOTION_LOOP = 0x1 };

// A scripted motion: keyframes in increasing time (copied, at most 4096). Between
// two keyframes position is interpolated linearly and orientation by the shortest
// slerp; before the first and after the last the end pose holds, unless
// SIMHMD_MOTION_LOOP repeats the script with the period last.time - first.time.
// Replaces any constant pose or function. count 0 holds the current pose.
void SIMHMD_CALL simhmd_SetHeadMotion(const SimHmdKeyframe* keys, unsigned int count, unsigned int flags);

// A motion given as a function of time: called (inside runtime calls, on their
// thread) whenever the head pose at a time is needed; it writes the room pose.
typedef void(SIMHMD_CALL* SimHmdPoseFunction)(void* user, double time, ovrPosef* pose);
void SIMHMD_CALL simhmd_SetHeadPoseFunction(SimHmdPoseFunction function, void* user);

// The room-frame head pose at a time (<= 0.0: now), from whichever source is set.
void SIMHMD_CALL simhmd_GetRoomHeadPose(double time, ovrPosef* pose);

// ovrTrackingState.StatusFlags (default ovrStatus_OrientationTracked |
// ovrStatus_PositionTracked). The pose is reported whatever the flags.
void SIMHMD_CALL simhmd_SetTrackingStatusFlags(unsigned int flags);

// ---------------------------------------------------------------------------
// Session status and controller

// Replaces the whole status that ovr_GetSessionStatus reports.
void SIMHMD_CALL simhmd_SetSessionStatus(const ovrSessionStatus* status);
void SIMHMD_CALL simhmd_GetSessionStatus(ovrSessionStatus* status);

typedef enum SimHmdStatusFlag {
    SIMHMD_STATUS_IS_VISIBLE,
    SIMHMD_STATUS_HMD_PRESENT,
    SIMHMD_STATUS_HMD_MOUNTED,
    SIMHMD_STATUS_DISPLAY_LOST,
    SIMHMD_STATUS_SHOULD_QUIT,
    SIMHMD_STATUS_SHOULD_RECENTER, // cleared again by ovr_RecenterTrackingOrigin
    SIMHMD_STATUS_HAS_INPUT_FOCUS,
    SIMHMD_STATUS_OVERLAY_PRESENT,
} SimHmdStatusFlag;
void SIMHMD_CALL simhmd_SetStatusFlag(SimHmdStatusFlag flag, int value);

// The one connected controller (ovrControllerType_None: none) and its buttons
// (ovrButton_* bits) and touches. ovr_GetInputState answers with them for
// ovrControllerType_Active or a type that includes the connected one (ControllerType
// = the connected type); for any other type it returns ovrSuccess with a zeroed
// record apart from TimeInSeconds.
void SIMHMD_CALL simhmd_SetController(unsigned int controllerType, unsigned int buttons, unsigned int touches);

// ---------------------------------------------------------------------------
// Adapter and failure requests

// The LUID ovr_Create reports; null = that of DXGI adapter 0 (the default).
void SIMHMD_CALL simhmd_SetAdapterLuid(const ovrGraphicsLuid* luid);
// DXGI adapter 0's LUID as the runtime reads it ((0, 0) when there is none).
void SIMHMD_CALL simhmd_GetDxgiAdapterLuid(ovrGraphicsLuid* luid);

// One-shot: the next ovr_Initialize fails with `result` (negative) and
// ovr_GetLastErrorInfo gives `result` and `text` (null: a default text; longer than
// OVR_ERROR_STRING_SIZE - 1 characters is cut). The runtime is left uninitialised,
// ending what an earlier ovr_Initialize had started.
void SIMHMD_CALL simhmd_FailNextInitialize(ovrResult result, const char* text);
// One-shot: the next ovr_Create fails likewise; no session is made and neither
// output is written.
void SIMHMD_CALL simhmd_FailNextCreate(ovrResult result, const char* text);
// As simhmd_FailNextCreate, but ovr_GetLastErrorInfo gives `errorInfoResult` as its
// Result, so that the two codes can be told apart.
void SIMHMD_CALL simhmd_FailNextCreateWithErrorCode(ovrResult result, ovrResult errorInfoResult, const char* text);
// One-shot: the nth ovr_CreateTextureSwapChainGL from now (1 = the next) fails with
// `result`, writes no chain and makes no texture. nth 0 cancels the request.
void SIMHMD_CALL simhmd_FailSwapChainCreation(unsigned int nth, ovrResult result);
// Every later ovr_EndFrame returns `result` instead of its own (the frame is still
// recorded, with this result). ovrSuccess (0) restores the runtime's own results.
void SIMHMD_CALL simhmd_SetEndFrameResult(ovrResult result);
// Likewise for ovr_WaitToBeginFrame (the wait is still recorded and paced).
void SIMHMD_CALL simhmd_SetWaitToBeginFrameResult(ovrResult result);
// ovr_GetTextureSwapChainLength reports `length` for every chain, whatever the
// chain holds (a runtime gone wrong); 0 restores the chains' own lengths.
void SIMHMD_CALL simhmd_SetReportedSwapChainLength(int length);

// Puts every setting listed at the top back to its default and clears both logs.
void SIMHMD_CALL simhmd_Reset(void);

// ---------------------------------------------------------------------------
// Call log: every ovr_* runtime entry called, in order, with its arguments. The
// loader's own utilities (ovr_CalcEyePoses, ovr_GetEyePoses) are not runtime calls:
// ovr_GetEyePoses shows as ovr_GetPredictedDisplayTime, ovr_GetTrackingState and
// ovr_GetTimeInSeconds.

typedef enum SimHmdCallId {
#define SIMHMD_CALL_ID(name) SIMHMD_##name,
    OVR_RUNTIME_ENTRIES(SIMHMD_CALL_ID)
#undef SIMHMD_CALL_ID
        SIMHMD_CALL_ID_COUNT
} SimHmdCallId; // SIMHMD_ovr_Initialize, SIMHMD_ovr_Shutdown, ...

// Frame-order anomalies (bits).
enum {
    SIMHMD_FRAME_WAIT_OUT_OF_ORDER = 0x001,  // wait index not above the previous wait's
    SIMHMD_FRAME_BEGIN_NOT_WAITED = 0x002,   // begin index is not the last waited one
    SIMHMD_FRAME_BEGUN_TWICE = 0x004,        // begin of the frame already begun, not ended
    SIMHMD_FRAME_BEGIN_WHILE_OPEN = 0x008,   // begin while another frame is begun, not ended
    SIMHMD_FRAME_BEGIN_OUT_OF_ORDER = 0x010, // begin index not above the previous begin's
    SIMHMD_FRAME_END_NOT_BEGUN = 0x020,      // end of a frame that is not begun
    SIMHMD_FRAME_END_OUT_OF_ORDER = 0x040,   // end index not above the previous end's
    SIMHMD_FRAME_BAD_LAYER = 0x080,          // null list with a count, or a chain not live in the session
    SIMHMD_FRAME_UNCOMMITTED_CHAIN = 0x100,  // a layer's chain has never been committed
};

typedef struct SimHmdCall {
    unsigned int sequence; // position in the runtime's call order since simhmd_Reset or the first call
    SimHmdCallId id;
    char name[40];      // "ovr_GetTrackingState"
    double time;        // the clock when the call was made
    ovrResult result;   // for entries returning ovrResult; otherwise 0
    ovrSession session; // the session argument; for ovr_Create the created one (or null)

    // Arguments, where the entry has them (otherwise zero):
    long long frameIndex;               // GetPredictedDisplayTime, WaitToBeginFrame, BeginFrame, EndFrame
    int eye;                            // GetFovTextureSize, GetRenderDesc2
    ovrFovPort fov;                     // GetFovTextureSize, GetRenderDesc2
    float pixelsPerDisplayPixel;        // GetFovTextureSize
    double absTime;                     // GetTrackingState
    ovrBool latencyMarker;              // GetTrackingState
    unsigned int controllerType;        // GetInputState
    int originType;                     // SetTrackingOriginType
    ovrTextureSwapChain chain;          // swap-chain entries; for CreateTextureSwapChainGL the created one (or null)
    int bufferIndex;                    // GetTextureSwapChainBufferGL
    ovrTextureSwapChainDesc desc;       // CreateTextureSwapChainGL (zero when desc was null)
    unsigned int layerCount;            // EndFrame
    int hasViewScaleDesc;               // EndFrame
    unsigned int initFlags;             // Initialize (zero when params were null)
    unsigned int requestedMinorVersion; // Initialize
    unsigned int anomalies;             // WaitToBeginFrame, BeginFrame, EndFrame: SIMHMD_FRAME_* bits

    // What the runtime answered, where it answers something (otherwise zero):
    int outInt;       // GetTextureSwapChainLength / CurrentIndex / BufferGL (texture name), GetTrackingOriginType
    double outTime;   // GetPredictedDisplayTime, GetTimeInSeconds, GetTrackingState (pose time)
    ovrSizei outSize; // GetFovTextureSize
    ovrPosef outPose; // GetTrackingState: HeadPose.ThePose; GetRenderDesc2: HmdToEyePose
    ovrGraphicsLuid outLuid; // Create
    unsigned int outButtons; // GetInputState
} SimHmdCall;

// The log keeps the most recent 65536 calls (older ones are dropped; sequence
// numbers keep counting).
unsigned int SIMHMD_CALL simhmd_GetCallCount(void);
// index 0 is the oldest call kept. Returns 0 (and zeroes *call) when out of range.
int SIMHMD_CALL simhmd_GetCall(unsigned int index, SimHmdCall* call);
void SIMHMD_CALL simhmd_ClearCalls(void);

// Called after each runtime call has been carried out and logged, on the caller's
// thread, outside the runtime's lock (it may call simhmd_* functions). Null: none.
typedef void(SIMHMD_CALL* SimHmdCallObserver)(void* user, const SimHmdCall* call);
void SIMHMD_CALL simhmd_SetCallObserver(SimHmdCallObserver observer, void* user);

// ---------------------------------------------------------------------------
// Frame log: one record per ovr_EndFrame.

#define SIMHMD_MAX_LAYERS 4

typedef struct SimHmdFrame {
    unsigned int sequence; // the call sequence number of the ovr_EndFrame
    ovrSession session;
    long long frameIndex;
    ovrResult result;       // what ovr_EndFrame returned
    unsigned int anomalies; // SIMHMD_FRAME_* bits of this end and of the wait and begin of the same index
    double time;            // the clock at the call
    int hasViewScaleDesc;
    ovrViewScaleDesc viewScaleDesc;
    unsigned int layerCount; // as passed
    // The first SIMHMD_MAX_LAYERS layers: an ovrLayerType_EyeFov layer copied whole;
    // another type with its header only (rest zero); a null entry all zero.
    ovrLayerEyeFov layers[SIMHMD_MAX_LAYERS];
    // Per layer and eye, the buffer index last committed in that eye's chain at the
    // time of the call (-1: none, or not a live chain).
    int committedIndex[SIMHMD_MAX_LAYERS][ovrEye_Count];
} SimHmdFrame;

// The log keeps the most recent 4096 frames.
unsigned int SIMHMD_CALL simhmd_GetFrameCount(void);
int SIMHMD_CALL simhmd_GetFrame(unsigned int index, SimHmdFrame* frame);
void SIMHMD_CALL simhmd_ClearFrames(void);

// ---------------------------------------------------------------------------
// Runtime state

typedef struct SimHmdSessionInfo {
    ovrSession session;
    int alive;
    int originType;            // ovrTrackingOrigin
    ovrPosef calibratedOrigin; // room frame
    long long lastWaitedFrame; // -1: none yet (likewise below)
    long long lastBegunFrame;
    long long lastEndedFrame;
    int frameOpen;           // a frame is begun and not ended
    unsigned int frameCount; // ovr_EndFrame calls
} SimHmdSessionInfo;

int SIMHMD_CALL simhmd_IsInitialized(void);
unsigned int SIMHMD_CALL simhmd_GetLiveSessionCount(void);
// The session most recently created since the last ovr_Initialize (alive or not).
// Returns 0 (and zeroes *info) when there is none.
int SIMHMD_CALL simhmd_GetLatestSession(SimHmdSessionInfo* info);

typedef struct SimHmdSwapChainInfo {
    ovrSession session;
    int alive;
    ovrTextureSwapChainDesc desc;
    int length;
    unsigned int textures[SIMHMD_MAX_SWAP_CHAIN_LENGTH]; // GL names, by buffer index
    int currentIndex;
    int lastCommittedIndex; // -1 before the first commit
    unsigned int commitCount;
} SimHmdSwapChainInfo;

// Any chain created since the last ovr_Initialize, alive or destroyed. Returns 0
// (and zeroes *info) for an unknown handle.
int SIMHMD_CALL simhmd_GetSwapChainInfo(ovrTextureSwapChain chain, SimHmdSwapChainInfo* info);

// Reads a live chain's buffer back with glGetTexImage (level 0, GL_RGBA,
// GL_UNSIGNED_BYTE): rows bottom-up as GL stores them, 4 bytes per pixel, the
// stored bytes unchanged (no sRGB conversion). bufferIndex -1 = the last committed
// buffer. Needs the chain's GL context (or one sharing with it) current; restores
// the texture binding and the pack alignment. Returns 1 when the pixels were read:
// width * height * 4 bytes into rgba, which holds rgbaSize bytes. Returns 0 for an
// unknown or dead chain, no committed buffer, no current context, or a null or too
// small buffer; width and height (if not null) are written whenever the buffer
// exists, so a call with a null rgba asks for the size.
int SIMHMD_CALL simhmd_ReadSwapChainPixels(ovrTextureSwapChain chain, int bufferIndex, unsigned char* rgba,
                                           unsigned int rgbaSize, int* width, int* height);

// Control library only (not a runtime export): 1 when the runtime library is found and
// has every simhmd_* entry, else 0. Never aborts.
int SIMHMD_CALL simhmd_Available(void);

#ifdef __cplusplus
}
#endif

// Every simhmd_* export of the runtime library, for the control library and tests.
#define SIMHMD_CONTROL_ENTRIES(X) \
    X(simhmd_GetDefaultProfile) \
    X(simhmd_GetProfile) \
    X(simhmd_SetProfile) \
    X(simhmd_GetTime) \
    X(simhmd_SetTime) \
    X(simhmd_AdvanceTime) \
    X(simhmd_SetClockMode) \
    X(simhmd_SetTimeStepPerEndFrame) \
    X(simhmd_SetHeadPose) \
    X(simhmd_SetHeadMotion) \
    X(simhmd_SetHeadPoseFunction) \
    X(simhmd_GetRoomHeadPose) \
    X(simhmd_SetTrackingStatusFlags) \
    X(simhmd_SetSessionStatus) \
    X(simhmd_GetSessionStatus) \
    X(simhmd_SetStatusFlag) \
    X(simhmd_SetController) \
    X(simhmd_SetAdapterLuid) \
    X(simhmd_GetDxgiAdapterLuid) \
    X(simhmd_FailNextInitialize) \
    X(simhmd_FailNextCreate) \
    X(simhmd_FailNextCreateWithErrorCode) \
    X(simhmd_FailSwapChainCreation) \
    X(simhmd_SetEndFrameResult) \
    X(simhmd_SetWaitToBeginFrameResult) \
    X(simhmd_SetReportedSwapChainLength) \
    X(simhmd_Reset) \
    X(simhmd_GetCallCount) \
    X(simhmd_GetCall) \
    X(simhmd_ClearCalls) \
    X(simhmd_SetCallObserver) \
    X(simhmd_GetFrameCount) \
    X(simhmd_GetFrame) \
    X(simhmd_ClearFrames) \
    X(simhmd_IsInitialized) \
    X(simhmd_GetLiveSessionCount) \
    X(simhmd_GetLatestSession) \
    X(simhmd_GetSwapChainInfo) \
    X(simhmd_ReadSwapChainPixels)
