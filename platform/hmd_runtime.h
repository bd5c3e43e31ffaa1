// Our own declarations of the HMD runtime interface (LibOVR 1.x API shape): the
// types, constants and operations the library uses, and a few that the runtime
// needs to serve them (predicted display time, time, tracking state at a time).
//
// The product calls the ovr_* functions below; the loader (hmd_runtime_loader.cpp)
// implements each by forwarding to the runtime library that ovr_Initialize loads.
// The runtime library exports the entries listed in OVR_RUNTIME_ENTRIES under the
// same names and with the same signatures.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
// The loader's function pointers, the runtime's exports and the log callback must all share this
// convention; in a 32-bit process a mismatch leaves the stack wrong after the call.
#define OVR_CALL __cdecl
#else
#define OVR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t ovrResult;
// One byte wide, and the structs below count on it: a four-byte boolean would move every field
// that follows one.
typedef char ovrBool;
#define ovrFalse ((ovrBool)0)
#define ovrTrue ((ovrBool)1)

enum {
    ovrSuccess = 0,
    ovrSuccess_NotVisible = 1000, // the frame was accepted but is not shown (no focus on the display)
    ovrError_MemoryAllocationFailure = -1000,
    ovrError_InvalidSession = -1002,
    ovrError_Timeout = -1003,
    ovrError_NotInitialized = -1004,
    ovrError_InvalidParameter = -1005,
    ovrError_ServiceError = -1006,
    ovrError_NoHmd = -1007,
    ovrError_Unsupported = -1009,
    ovrError_DeviceUnavailable = -1010,
    ovrError_InvalidOperation = -1015,
    ovrError_LibLoad = -3001,
    ovrError_InitializeVulkan = -3018,
    ovrError_DisplayLost = -6000,
    ovrError_TextureSwapChainFull = -6001,
    ovrError_TextureSwapChainInvalid = -6002,
};

// Test results with these and not against ovrSuccess: ovrSuccess_NotVisible is 1000, so it counts
// as success here, while an equality test would treat a hidden frame as an error.
#define OVR_SUCCESS(result) ((result) >= 0)
#define OVR_FAILURE(result) ((result) < 0)

// Both handles point to structs that are only declared, so callers can pass them on but not look
// inside. Being distinct types, a session and a swap chain cannot be swapped by mistake without a
// compile error.
typedef struct ovrHmdStruct* ovrSession;
typedef struct ovrTextureSwapChainData* ovrTextureSwapChain;

typedef struct ovrVector2i { int x, y; } ovrVector2i;
typedef struct ovrSizei { int w, h; } ovrSizei;
typedef struct ovrRecti { ovrVector2i Pos; ovrSizei Size; } ovrRecti;
typedef struct ovrVector2f { float x, y; } ovrVector2f;
typedef struct ovrVector3f { float x, y, z; } ovrVector3f;
typedef struct ovrQuatf { float x, y, z, w; } ovrQuatf;

// Orientation first (x, y, z, w), then position (x, y, z); metres, tracking frame:
// right-handed, +X right, +Y up, -Z forward.
typedef struct ovrPosef {
    ovrQuatf Orientation;
    ovrVector3f Position;
} ovrPosef;

typedef struct ovrPoseStatef {
    ovrPosef ThePose;
    ovrVector3f AngularVelocity;
    ovrVector3f LinearVelocity;
    ovrVector3f AngularAcceleration;
    ovrVector3f LinearAcceleration;
    // Brings the double to a multiple of 8: the pose takes 28 bytes and the four vectors 48, which
    // makes 76, and these 4 put TimeInSeconds at offset 80.
    char Pad[4];
    double TimeInSeconds;
} ovrPoseStatef;

// Tangents of the half angles from the view centre to each edge.
typedef struct ovrFovPort {
    // A tangent of 1.0 means 45 degrees. The edges need not be symmetric, so the full width of a
    // view is LeftTan + RightTan and the full height UpTan + DownTan, not twice one side.
    float UpTan;
    float DownTan;
    float LeftTan;
    float RightTan;
} ovrFovPort;

// An adapter LUID: LowPart (unsigned 32-bit), then HighPart (signed 32-bit).
typedef struct ovrGraphicsLuid {
    // The same order as the Windows LUID, so the two halves can be compared with an adapter's LUID
    // field by field.
    uint32_t LowPart;
    int32_t HighPart;
} ovrGraphicsLuid;

// The values double as indexes into the two-element arrays below, and ovrEye_Count gives their
// size; it is not an eye to pass to a function.
typedef enum ovrEyeType { ovrEye_Left = 0, ovrEye_Right = 1, ovrEye_Count = 2 } ovrEyeType;

// Decides where height zero lies in reported poses: near the user's eyes or on the floor. Code
// that adds its own eye height should do so only for the first.
typedef enum ovrTrackingOrigin {
    ovrTrackingOrigin_EyeLevel = 0,
    ovrTrackingOrigin_FloorLevel = 1,
} ovrTrackingOrigin;

typedef enum ovrHmdType { ovrHmd_None = 0, ovrHmd_Generic = 1, ovrHmd_CV1 = 14 } ovrHmdType;

typedef struct ovrHmdDesc {
    ovrHmdType Type;
    char Pad0[4];
    char ProductName[64];
    char Manufacturer[64];
    short VendorId;
    short ProductId;
    char SerialNumber[24];
    short FirmwareMajor;
    short FirmwareMinor;
    unsigned int AvailableHmdCaps;
    unsigned int DefaultHmdCaps;
    unsigned int AvailableTrackingCaps;
    unsigned int DefaultTrackingCaps;
    ovrFovPort DefaultEyeFov[ovrEye_Count];
    ovrFovPort MaxEyeFov[ovrEye_Count];
    // Halve the width for one eye: a panel of 2160 by 1200 leaves 1080 by 1200 for each.
    ovrSizei Resolution; // the whole panel, both eyes side by side
    float DisplayRefreshRate;
    char Pad1[4];
} ovrHmdDesc;

typedef struct ovrEyeRenderDesc {
    ovrEyeType Eye;
    ovrFovPort Fov;
    ovrRecti DistortedViewport;
    // Pixels for one unit of tangent, so a view whose LeftTan + RightTan is 2.0 at 600 pixels per
    // unit needs 1200 pixels across.
    ovrVector2f PixelsPerTanAngleAtCenter;
    // Pass this on to the eye pose functions and to ovrViewScaleDesc; the two uses must agree, or
    // the frame is shown for other eye positions than it was drawn for.
    ovrPosef HmdToEyePose; // the eye relative to the head
} ovrEyeRenderDesc;

// Separate bits, tested with &: a value of 0x0003 means both are tracked, while 0x0001 alone
// leaves the position unreliable.
enum { ovrStatus_OrientationTracked = 0x0001, ovrStatus_PositionTracked = 0x0002 };

typedef struct ovrTrackingState {
    ovrPoseStatef HeadPose;
    unsigned int StatusFlags;
    char Pad0[4];
    ovrPoseStatef HandPoses[2];
    unsigned int HandStatusFlags[2];
    ovrPosef CalibratedOrigin;
} ovrTrackingState;

// Nine one-byte flags in a row, so the struct is 9 bytes with no padding. The order matters, as
// the runtime fills it by position.
typedef struct ovrSessionStatus {
    ovrBool IsVisible;
    ovrBool HmdPresent;
    ovrBool HmdMounted;
    ovrBool DisplayLost;
    ovrBool ShouldQuit;
    ovrBool ShouldRecenter;
    ovrBool HasInputFocus;
    ovrBool OverlayPresent;
    ovrBool DepthRequested;
} ovrSessionStatus;

typedef enum ovrControllerType {
    ovrControllerType_None = 0x0000,
    ovrControllerType_LTouch = 0x0001,
    ovrControllerType_RTouch = 0x0002,
    // Both hands together: 0x0001 | 0x0002.
    ovrControllerType_Touch = 0x0003,
    ovrControllerType_Remote = 0x0004,
    ovrControllerType_XBox = 0x0010,
    // The constant does not fit a signed int, so the cast turns it into -1, with every bit set.
    ovrControllerType_Active = (int)0xFFFFFFFF,
} ovrControllerType;

// Bits of ovrInputState.Buttons, which can be set together: 0x00100001 means A and Enter are both
// down. Test with & and not with equality.
enum {
    ovrButton_A = 0x00000001,
    ovrButton_B = 0x00000002,
    ovrButton_X = 0x00000100,
    ovrButton_Y = 0x00000200,
    ovrButton_Enter = 0x00100000,
    ovrButton_Back = 0x00200000,
};

typedef struct ovrInputState {
    double TimeInSeconds;
    unsigned int Buttons;
    unsigned int Touches;
    float IndexTrigger[2];
    float HandTrigger[2];
    ovrVector2f Thumbstick[2];
    ovrControllerType ControllerType;
    // Fills the struct out to 56 bytes, a multiple of 8 as the leading double requires, so the
    // tail padding is explicit.
    char Pad[4];
} ovrInputState;

// userData is the UserData given in ovrInitParams, wide enough to carry a pointer back to the
// caller's own state. A callback must be declared with OVR_CALL too.
typedef void(OVR_CALL* ovrLogCallback)(uintptr_t userData, int level, const char* message);

enum {
    ovrInit_Debug = 0x00000001,
    ovrInit_RequestVersion = 0x00000004,
    ovrInit_Invisible = 0x00000010,
    ovrInit_MixedRendering = 0x00000020,
    ovrInit_FocusAware = 0x00000040,
};

typedef struct ovrInitParams {
    uint32_t Flags;
    // Taken into account only when Flags contains ovrInit_RequestVersion.
    uint32_t RequestedMinorVersion;
    ovrLogCallback LogCallback;
    uintptr_t UserData;
    uint32_t ConnectionTimeoutMS;
} ovrInitParams;

// The runtime's text may be longer than any buffer a caller formats it into.
#define OVR_ERROR_STRING_SIZE 1024
typedef struct ovrErrorInfo {
    ovrResult Result;
    char ErrorString[OVR_ERROR_STRING_SIZE];
} ovrErrorInfo;

typedef enum ovrTextureType { ovrTexture_2D = 0, ovrTexture_2D_External = 1, ovrTexture_Cube = 2 } ovrTextureType;

// The _SRGB formats have the same layout as their plain partners but hold gamma-encoded colour.
// Choosing the wrong one of a pair changes the brightness of the picture, not its shape.
typedef enum ovrTextureFormat {
    OVR_FORMAT_UNKNOWN = 0,
    OVR_FORMAT_B5G6R5_UNORM = 1,
    OVR_FORMAT_B5G5R5A1_UNORM = 2,
    OVR_FORMAT_B4G4R4A4_UNORM = 3,
    OVR_FORMAT_R8G8B8A8_UNORM = 4,
    OVR_FORMAT_R8G8B8A8_UNORM_SRGB = 5,
    OVR_FORMAT_B8G8R8A8_UNORM = 6,
    OVR_FORMAT_B8G8R8A8_UNORM_SRGB = 7,
} ovrTextureFormat;

typedef struct ovrTextureSwapChainDesc {
    ovrTextureType Type;
    ovrTextureFormat Format;
    int ArraySize;
    int Width;
    int Height;
    int MipLevels;
    int SampleCount;
    ovrBool StaticImage;
    // Fills the three bytes after the one-byte flag: seven 4-byte fields end at 28, StaticImage
    // takes byte 28, and MiscFlags starts at 32.
    char Pad[3];
    unsigned int MiscFlags;
    unsigned int BindFlags;
} ovrTextureSwapChainDesc;

typedef enum ovrLayerType {
    ovrLayerType_Disabled = 0,
    ovrLayerType_EyeFov = 1,
    ovrLayerType_Quad = 3,
} ovrLayerType;

enum {
    ovrLayerFlag_HighQuality = 0x01,
    // Needed for images drawn with OpenGL, whose texture rows start at the bottom; without it the
    // picture appears upside down.
    ovrLayerFlag_TextureOriginAtBottomLeft = 0x02,
    ovrLayerFlag_HeadLocked = 0x04,
};

// Must stay the first member of each layer struct. ovr_EndFrame receives only header pointers, and
// Type tells the runtime which full struct lies behind each one.
typedef struct ovrLayerHeader {
    ovrLayerType Type;
    unsigned int Flags;
} ovrLayerHeader;

typedef struct ovrLayerEyeFov {
    ovrLayerHeader Header;
    ovrTextureSwapChain ColorTexture[ovrEye_Count];
    ovrRecti Viewport[ovrEye_Count];
    ovrFovPort Fov[ovrEye_Count];
    // The poses the images were really drawn with, as the runtime corrects for head movement since
    // then. Newer poses put here would make the world appear to shift.
    ovrPosef RenderPose[ovrEye_Count];
    double SensorSampleTime;
} ovrLayerEyeFov;

typedef struct ovrViewScaleDesc {
    ovrPosef HmdToEyePose[ovrEye_Count];
    float HmdSpaceToWorldScaleInMeters;
} ovrViewScaleDesc;

// Operations the library calls (served by the loader).
ovrResult OVR_CALL ovr_Initialize(const ovrInitParams* params);
// Destroy the swap chains and then the session before this call, since neither outlives the
// runtime connection.
void OVR_CALL ovr_Shutdown(void);
// Reports the most recent failure, so read it straight after the call that failed, before another
// one can replace it.
void OVR_CALL ovr_GetLastErrorInfo(ovrErrorInfo* errorInfo);
// Fills both outputs. The LUID names the adapter the headset is attached to, and rendering has to
// take place on that one.
ovrResult OVR_CALL ovr_Create(ovrSession* pSession, ovrGraphicsLuid* pLuid);
void OVR_CALL ovr_Destroy(ovrSession session);
ovrResult OVR_CALL ovr_GetSessionStatus(ovrSession session, ovrSessionStatus* sessionStatus);
ovrHmdDesc OVR_CALL ovr_GetHmdDesc(ovrSession session);
ovrSizei OVR_CALL ovr_GetFovTextureSize(ovrSession session, ovrEyeType eye, ovrFovPort fov,
                                        float pixelsPerDisplayPixel);
ovrEyeRenderDesc OVR_CALL ovr_GetRenderDesc2(ovrSession session, ovrEyeType eyeType, ovrFovPort fov);
ovrResult OVR_CALL ovr_SetTrackingOriginType(ovrSession session, ovrTrackingOrigin origin);
ovrTrackingOrigin OVR_CALL ovr_GetTrackingOriginType(ovrSession session);
ovrResult OVR_CALL ovr_RecenterTrackingOrigin(ovrSession session);
// absTime is on the clock of ovr_GetTimeInSeconds. For rendering, pass the predicted display time
// of the same frame, so that the pose fits the moment the image is seen.
ovrTrackingState OVR_CALL ovr_GetTrackingState(ovrSession session, double absTime, ovrBool latencyMarker);
ovrResult OVR_CALL ovr_GetInputState(ovrSession session, ovrControllerType controllerType,
                                     ovrInputState* inputState);
double OVR_CALL ovr_GetPredictedDisplayTime(ovrSession session, long long frameIndex);
double OVR_CALL ovr_GetTimeInSeconds(void);
// Needs a current OpenGL context. Afterwards ask for the length, fetch the texture name for each
// index from 0 to length - 1, and in each frame draw into the texture at the current index.
ovrResult OVR_CALL ovr_CreateTextureSwapChainGL(ovrSession session, const ovrTextureSwapChainDesc* desc,
                                                ovrTextureSwapChain* outTextureSwapChain);
ovrResult OVR_CALL ovr_GetTextureSwapChainLength(ovrSession session, ovrTextureSwapChain chain, int* outLength);
ovrResult OVR_CALL ovr_GetTextureSwapChainCurrentIndex(ovrSession session, ovrTextureSwapChain chain,
                                                       int* outIndex);
ovrResult OVR_CALL ovr_GetTextureSwapChainBufferGL(ovrSession session, ovrTextureSwapChain chain, int index,
                                                   unsigned int* outTexId);
// Call after drawing and before ovr_EndFrame: it hands the current texture over and moves the
// index on, so fetch the index again for the next frame.
ovrResult OVR_CALL ovr_CommitTextureSwapChain(ovrSession session, ovrTextureSwapChain chain);
void OVR_CALL ovr_DestroyTextureSwapChain(ovrSession session, ovrTextureSwapChain chain);
// Each frame runs wait, begin, end, with the same frameIndex in all three; the index then goes up
// by one.
ovrResult OVR_CALL ovr_WaitToBeginFrame(ovrSession session, long long frameIndex);
ovrResult OVR_CALL ovr_BeginFrame(ovrSession session, long long frameIndex);
ovrResult OVR_CALL ovr_EndFrame(ovrSession session, long long frameIndex, const ovrViewScaleDesc* viewScaleDesc,
                                ovrLayerHeader const* const* layerPtrList, unsigned int layerCount);

// Utilities computed by the loader itself from runtime queries.
void OVR_CALL ovr_CalcEyePoses(ovrPosef headPose, const ovrPosef hmdToEyePose[2], ovrPosef outEyePoses[2]);
// Absent from OVR_RUNTIME_ENTRIES, like ovr_CalcEyePoses, so a runtime library need not export it.
// The time it returns belongs in the layer's SensorSampleTime.
void OVR_CALL ovr_GetEyePoses(ovrSession session, long long frameIndex, ovrBool latencyMarker,
                              const ovrPosef hmdToEyePose[2], ovrPosef outEyePoses[2],
                              double* outSensorSampleTime);

#ifdef __cplusplus
}
#endif

// The entries a runtime library exports, for the loader's table and the simulated
// runtime's exports: X(name). Signatures as declared above.
#define OVR_RUNTIME_ENTRIES(X)               \
    X(ovr_Initialize)                        \
    X(ovr_Shutdown)                          \
    X(ovr_GetLastErrorInfo)                  \
    X(ovr_Create)                            \
    X(ovr_Destroy)                           \
    X(ovr_GetSessionStatus)                  \
    X(ovr_GetHmdDesc)                        \
    X(ovr_GetFovTextureSize)                 \
    X(ovr_GetRenderDesc2)                    \
    X(ovr_SetTrackingOriginType)             \
    X(ovr_GetTrackingOriginType)             \
    X(ovr_RecenterTrackingOrigin)            \
    X(ovr_GetTrackingState)                  \
    X(ovr_GetInputState)                     \
    X(ovr_GetPredictedDisplayTime)           \
    X(ovr_GetTimeInSeconds)                  \
    X(ovr_CreateTextureSwapChainGL)          \
    X(ovr_GetTextureSwapChainLength)         \
    X(ovr_GetTextureSwapChainCurrentIndex)   \
    X(ovr_GetTextureSwapChainBufferGL)       \
    X(ovr_CommitTextureSwapChain)            \
    X(ovr_DestroyTextureSwapChain)           \
    X(ovr_WaitToBeginFrame)                  \
    X(ovr_BeginFrame)                        \
    X(ovr_EndFrame)

// The runtime library's file name, looked up on the standard DLL search path.
#define OVR_RUNTIME_LIBRARY_NAME L"LibOVRRT32_1.dll"
