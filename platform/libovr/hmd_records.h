// Our own declarations of the HMD runtime's records (LibOVR 1.x API shape): the
// types and constants the library uses. They are the vendor's binary interface, for
// the vendor's backend, which converts them to the seam's records (vr_records.h) at
// its edge, and for the simulated headset; the operations are in hmd_runtime.h.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
// On 32-bit Windows the calling convention decides who pops the arguments, so a callback declared
// without this macro could unbalance the stack in a build whose default is another convention. On
// x64 the compiler accepts the keyword and ignores it.
#define OVR_CALL __cdecl
#else
#define OVR_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The records below are the runtime's own layouts, byte for byte, 32- and 64-bit;
// the checks at the end of this file hold every size, alignment and offset.
#if defined(__cplusplus)
#define OVR_ALIGNAS(n) alignas(n)
#else
// C before C23 has no alignas keyword without a header, so a C build takes the GCC and Clang
// attribute instead. Both spellings fit between struct and the record's name.
#define OVR_ALIGNAS(n) __attribute__((aligned(n)))
#endif
// The vendor aligns a few records to the pointer size.
#if defined(_WIN64)
#define OVR_PTR_SIZE 8
#else
// Matters most for records whose members would ask for less: ovrGraphicsLuid, made of chars, would
// otherwise have alignment 1.
#define OVR_PTR_SIZE 4
#endif

// Signed, because the sign carries the outcome: negative values are failures, zero and above are
// successes.
typedef int32_t ovrResult;
// One byte in C and C++ alike. The records place these flags back to back, so a wider type would
// move the fields behind them.
typedef char ovrBool;
#define ovrFalse ((ovrBool)0)
#define ovrTrue ((ovrBool)1)

// Success is not a single value: ovrSuccess_NotVisible is positive, so a comparison with
// ovrSuccess would take an accepted frame for a failure. Test with OVR_SUCCESS or OVR_FAILURE, and
// compare with one code only to tell that case apart.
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
    ovrError_Initialize = -3000,
    ovrError_LibLoad = -3001,
    ovrError_LibVersion = -3002,
    ovrError_ServiceConnection = -3003,
    ovrError_ServiceVersion = -3004,
    ovrError_LibSignCheck = -3021,
    ovrError_LibPath = -3022,
    ovrError_LibSymbols = -3023,
    ovrError_DisplayLost = -6000,
    ovrError_TextureSwapChainFull = -6001,
    ovrError_TextureSwapChainInvalid = -6002,
};

// For example 1000 (ovrSuccess_NotVisible) passes and -6000 (ovrError_DisplayLost) does not. Codes
// that are not listed above are still sorted correctly by their sign.
#define OVR_SUCCESS(result) ((result) >= 0)
#define OVR_FAILURE(result) ((result) < 0)

// The structs behind the two handles are never defined here, so code can hold and pass the
// pointers but not look inside. Their separate tags make the compiler reject a swap chain given
// where a session is expected.
typedef struct ovrHmdStruct* ovrSession;
typedef struct ovrTextureSwapChainData* ovrTextureSwapChain;

typedef struct ovrVector2i {
    int x, y;
} ovrVector2i;
typedef struct ovrSizei {
    int w, h;
} ovrSizei;
typedef struct ovrRecti {
    ovrVector2i Pos;
    ovrSizei Size;
} ovrRecti;
typedef struct ovrVector2f {
    float x, y;
} ovrVector2f;
typedef struct ovrVector3f {
    float x, y, z;
} ovrVector3f;
typedef struct ovrQuatf {
    float x, y, z, w;
} ovrQuatf;

// Orientation first (x, y, z, w), then position (x, y, z); metres, tracking frame:
// right-handed, +X right, +Y up, -Z forward.
typedef struct ovrPosef {
    ovrQuatf Orientation;
    ovrVector3f Position;
} ovrPosef;

// The pose and four vectors take 28 + 4 * 12 = 76 bytes. The pad fills 76 to 79, so that the
// double starts at 80, a multiple of 8, and the record ends at 88.
typedef struct ovrPoseStatef {
    ovrPosef ThePose;
    ovrVector3f AngularVelocity;
    ovrVector3f LinearVelocity;
    ovrVector3f AngularAcceleration;
    ovrVector3f LinearAcceleration;
    char Pad[4];
    double TimeInSeconds;
} ovrPoseStatef;

// Tangents of the half angles from the view centre to each edge.
typedef struct ovrFovPort {
    // A tangent, not an angle: 1.0 means an edge 45 degrees from the centre. The four edges are
    // separate because an eye's view need not be symmetric.
    float UpTan;
    float DownTan;
    float LeftTan;
    float RightTan;
} ovrFovPort;

// An adapter LUID as 8 opaque bytes: a Windows LUID (LowPart, then HighPart) has
// the same bytes.
typedef struct OVR_ALIGNAS(OVR_PTR_SIZE) ovrGraphicsLuid {
    // Eight chars already give the size; the alignment on the struct raises only where it may be
    // placed. Compare it with a Windows LUID by its bytes, as the two are unrelated types to the
    // compiler.
    char Reserved[8];
} ovrGraphicsLuid;

// The first two values index the per-eye arrays in the records below, left at 0 and right at 1;
// ovrEye_Count is the length of those arrays and not an eye.
typedef enum ovrEyeType { ovrEye_Left = 0, ovrEye_Right = 1, ovrEye_Count = 2 } ovrEyeType;

// Decides where height zero lies in the poses: at the eyes' level or on the floor. The same head
// position therefore has a different Y under each origin.
typedef enum ovrTrackingOrigin {
    ovrTrackingOrigin_EyeLevel = 0,
    ovrTrackingOrigin_FloorLevel = 1,
} ovrTrackingOrigin;

// The numbers have gaps (1, 2, 5 and 7 are absent), so each is written out; letting the compiler
// count would give later models the wrong value.
typedef enum ovrHmdType {
    ovrHmd_None = 0,
    ovrHmd_DK1 = 3,
    ovrHmd_DKHD = 4,
    ovrHmd_DK2 = 6,
    ovrHmd_CB = 8,
    ovrHmd_Other = 9,
    ovrHmd_E3_2015 = 10,
    ovrHmd_ES06 = 11,
    ovrHmd_ES09 = 12,
    ovrHmd_ES11 = 13,
    ovrHmd_CV1 = 14,
} ovrHmdType;

// Unpadded on 32-bit Windows: the vendor pads after Type and at the end only in
// 64-bit builds.
typedef struct OVR_ALIGNAS(OVR_PTR_SIZE) ovrHmdDesc {
    // The 4 bytes of padding after this field in a 64-bit build move ProductName from offset 4 to
    // 8, and the fields after it shift by the same 4 bytes.
    ovrHmdType Type;
#if defined(_WIN64)
    char Pad0[4];
#endif
    char ProductName[64];
    char Manufacturer[64];
    short VendorId;
    short ProductId;
    // With the four shorts around it the strings leave no gap: in a 64-bit build this runs from
    // 140 to 164, where FirmwareMajor follows at once.
    char SerialNumber[24];
    short FirmwareMajor;
    short FirmwareMinor;
    unsigned int AvailableHmdCaps;
    unsigned int DefaultHmdCaps;
    unsigned int AvailableTrackingCaps;
    unsigned int DefaultTrackingCaps;
    // Both field-of-view arrays are indexed by ovrEyeType: the default is what the runtime
    // suggests for an eye, the maximum is the widest it offers.
    ovrFovPort DefaultEyeFov[ovrEye_Count];
    ovrFovPort MaxEyeFov[ovrEye_Count];
    ovrSizei Resolution; // the whole panel, both eyes side by side
    float DisplayRefreshRate;
#if defined(_WIN64)
    // DisplayRefreshRate ends at 260 in a 64-bit build; these 4 bytes bring the record to 264, a
    // multiple of its 8-byte alignment.
    char Pad1[4];
#endif
} ovrHmdDesc;

// Five members of 4-byte alignment follow each other without a gap: 4 + 16 + 16 + 8 + 28 = 72
// bytes, the same in 32- and 64-bit builds.
typedef struct ovrEyeRenderDesc {
    ovrEyeType Eye;
    ovrFovPort Fov;
    ovrRecti DistortedViewport;
    // Pixels for one unit of tangent, which turns a field of view into a size. At 500
    // horizontally, LeftTan 1.0 and RightTan 1.0 span (1.0 + 1.0) * 500 = 1000 pixels.
    ovrVector2f PixelsPerTanAngleAtCenter;
    ovrPosef HmdToEyePose; // the eye relative to the head
} ovrEyeRenderDesc;

// Independent bits, to be tested with &: a value of 1 has orientation without position, and 3 has
// both.
enum { ovrStatus_OrientationTracked = 0x0001, ovrStatus_PositionTracked = 0x0002 };

typedef struct ovrTrackingState {
    ovrPoseStatef HeadPose;
    unsigned int StatusFlags;
    ovrPoseStatef HandPoses[2]; // 8-aligned: 4 unused bytes before

    // One mask of ovrStatus bits for each entry of HandPoses, in the same order, so a hand's pose
    // should be read together with its own flags.
    unsigned int HandStatusFlags[2];
    // Ends at 280 + 28 = 308. The compiler adds 4 bytes behind it, since the doubles inside the
    // pose states make the whole record 8-aligned, which gives 312.
    ovrPosef CalibratedOrigin;
} ovrTrackingState;

// Eight one-byte flags in a fixed order, so two exchanged fields would keep the size of 8 and only
// the offset checks below would notice.
typedef struct ovrSessionStatus {
    ovrBool IsVisible;
    ovrBool HmdPresent;
    ovrBool HmdMounted;
    ovrBool DisplayLost;
    ovrBool ShouldQuit;
    ovrBool ShouldRecenter;
    ovrBool HasInputFocus;
    ovrBool OverlayPresent;
} ovrSessionStatus;

// The values are bits that combine: LTouch 1 and RTouch 2 together make Touch 3. Active has all 32
// bits set, and the cast makes it the int -1, which keeps the enumerators within int as C
// requires.
typedef enum ovrControllerType {
    ovrControllerType_None = 0x0000,
    ovrControllerType_LTouch = 0x0001,
    ovrControllerType_RTouch = 0x0002,
    ovrControllerType_Touch = 0x0003,
    ovrControllerType_Remote = 0x0004,
    ovrControllerType_XBox = 0x0010,
    ovrControllerType_Active = (int)0xFFFFFFFF,
} ovrControllerType;

// Bits of ovrInputState.Buttons, to be tested with &. A and X held together read as 0x101, so
// comparing the whole mask with one button would miss both.
enum {
    ovrButton_A = 0x00000001,
    ovrButton_B = 0x00000002,
    ovrButton_RThumb = 0x00000004,
    ovrButton_RShoulder = 0x00000008,
    ovrButton_X = 0x00000100,
    ovrButton_Y = 0x00000200,
    ovrButton_LThumb = 0x00000400,
    ovrButton_LShoulder = 0x00000800,
    ovrButton_Up = 0x00010000,
    ovrButton_Down = 0x00020000,
    ovrButton_Left = 0x00040000,
    ovrButton_Right = 0x00080000,
    ovrButton_Enter = 0x00100000,
    ovrButton_Back = 0x00200000,
};

// The runtime writes all of it, the dead-zone-free and raw values included.
typedef struct ovrInputState {
    double TimeInSeconds;
    unsigned int Buttons;
    // A mask separate from Buttons: it reports fingers resting on the controls, which can happen
    // without a press.
    unsigned int Touches;
    // In this and the other two-element arrays of the record, index 0 is the left hand and index 1
    // the right.
    float IndexTrigger[2];
    float HandTrigger[2];
    ovrVector2f Thumbstick[2];
    // At offset 48, after the filtered triggers and sticks. The two groups that follow repeat
    // those 32 bytes of values, first without the dead zone at 52 and then raw at 84.
    ovrControllerType ControllerType;
    float IndexTriggerNoDeadzone[2];
    float HandTriggerNoDeadzone[2];
    ovrVector2f ThumbstickNoDeadzone[2];
    float IndexTriggerRaw[2];
    float HandTriggerRaw[2];
    // Ends at 116; the double at the front makes the record 8-aligned, so it is 120 bytes long.
    // Leaving out the last groups would shorten the buffer that the runtime fills.
    ovrVector2f ThumbstickRaw[2];
} ovrInputState;

// A function given here must carry OVR_CALL as well. userData is the UserData value of
// ovrInitParams, an integer wide enough to hold a pointer.
typedef void(OVR_CALL* ovrLogCallback)(uintptr_t userData, int level, const char* message);

// Bits for ovrInitParams.Flags, combined with |. RequestedMinorVersion counts only when
// ovrInit_RequestVersion is among them.
enum {
    ovrInit_Debug = 0x00000001,
    ovrInit_RequestVersion = 0x00000004,
    ovrInit_Invisible = 0x00000010,
    ovrInit_MixedRendering = 0x00000020,
    ovrInit_FocusAware = 0x00000040,
};

// The explicit 8 matters in a 32-bit build: the five 4-byte members need 20 bytes and alignment 4
// on their own, and the attribute makes that 24 and 8. In a 64-bit build the pointer already asks
// for 8.
typedef struct OVR_ALIGNAS(8) ovrInitParams {
    uint32_t Flags;
    uint32_t RequestedMinorVersion;
    ovrLogCallback LogCallback;
    uintptr_t UserData;
    uint32_t ConnectionTimeoutMS;
} ovrInitParams;

// UTF-8, terminated by the runtime.
#define OVR_ERROR_STRING_SIZE 512
// Two members without padding, 4 + 512 = 516 bytes. The terminator lies within the 512, so the
// text itself has at most 511 bytes.
typedef struct ovrErrorInfo {
    ovrResult Result;
    char ErrorString[OVR_ERROR_STRING_SIZE];
} ovrErrorInfo;

typedef enum ovrTextureType { ovrTexture_2D = 0, ovrTexture_2D_External = 1, ovrTexture_Cube = 2 } ovrTextureType;

// Each channel order comes as a pair, plain and sRGB, whose numbers differ by one. Taking the
// wrong one of a pair keeps the pixel layout but changes how brightness is decoded.
typedef enum ovrTextureFormat {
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
    // StaticImage is a single byte at 28. These three bytes fill 29 to 31, so that MiscFlags
    // starts at 32.
    char Pad[3];
    unsigned int MiscFlags;
    unsigned int BindFlags;
} ovrTextureSwapChainDesc;

// Stored in the header of a layer, the value tells the runtime which record it is looking at. The
// number 2 is skipped, so Quad needs its explicit 3.
typedef enum ovrLayerType {
    ovrLayerType_Disabled = 0,
    ovrLayerType_EyeFov = 1,
    ovrLayerType_Quad = 3,
} ovrLayerType;

// Bits for ovrLayerHeader.Flags. GL puts a texture's origin at the bottom left, so images drawn
// with GL need ovrLayerFlag_TextureOriginAtBottomLeft to appear upright.
enum {
    ovrLayerFlag_HighQuality = 0x01,
    ovrLayerFlag_TextureOriginAtBottomLeft = 0x02,
    ovrLayerFlag_HeadLocked = 0x04,
};

// Stands first in a layer record, so a pointer to the layer is also a pointer to its header. The
// runtime can read Type through it before it knows the rest.
typedef struct OVR_ALIGNAS(OVR_PTR_SIZE) ovrLayerHeader {
    ovrLayerType Type;
    unsigned int Flags;
} ovrLayerHeader;

typedef struct ovrLayerEyeFov {
    ovrLayerHeader Header;
    // Two pointers, 8 bytes in a 32-bit build and 16 in a 64-bit one. That difference puts the
    // members behind them at offsets 8 higher in 64-bit, as with Viewport at 24 instead of 16.
    ovrTextureSwapChain ColorTexture[ovrEye_Count];
    ovrRecti Viewport[ovrEye_Count];
    ovrFovPort Fov[ovrEye_Count];
    // Has to be the pose that the eye's image was really drawn with: the runtime corrects the
    // image for the head's movement since then, and another pose would make the world appear to
    // swim.
    ovrPosef RenderPose[ovrEye_Count];
    double SensorSampleTime;
} ovrLayerEyeFov;

typedef struct ovrViewScaleDesc {
    ovrPosef HmdToEyePose[ovrEye_Count];
    // The size of one world unit in metres: 1.0 when the world is measured in metres, 0.01 when a
    // unit is a centimetre.
    float HmdSpaceToWorldScaleInMeters;
} ovrViewScaleDesc;

#ifdef __cplusplus
}
#endif

// The runtime's layouts: size and alignment of each record, then offset and size
// of each field, those that differ between 32- and 64-bit for the architecture
// built. A record smaller than the runtime's is written past its end, a field
// elsewhere is read as garbage, so a layout that differs must not build.
#if defined(__cplusplus) && defined(_WIN32)
#include <stddef.h>
// Size and alignment are checked apart because either can be right while the other is wrong: a
// record of 8 bytes with alignment 4 would still sit differently inside a larger one. The last
// assertion has no semicolon, which the line using the macro supplies. C builds and other
// platforms skip these checks.
#define OVR_CHECK_RECORD(type, size, align) \
    static_assert(sizeof(type) == (size), #type " is not " #size " bytes"); \
    static_assert(alignof(type) == (align), #type " is not " #align "-aligned")
// The size is checked besides the offset because padding can hide a changed type: a narrower field
// may leave the later offsets as they were. The null pointer is never followed, since sizeof does
// not evaluate its operand.
#define OVR_CHECK_FIELD(type, field, offset, size) \
    static_assert(offsetof(type, field) == (offset), #type "." #field " is not at " #offset); \
    static_assert(sizeof(((type*)0)->field) == (size), #type "." #field " is not " #size " bytes")
// The small vectors and rectangles come first because the larger records are built from them; when
// one of these is wrong, the checks of its users fail as well.
OVR_CHECK_RECORD(ovrVector2i, 8, 4);
OVR_CHECK_FIELD(ovrVector2i, x, 0, 4);
OVR_CHECK_FIELD(ovrVector2i, y, 4, 4);
OVR_CHECK_RECORD(ovrSizei, 8, 4);
OVR_CHECK_FIELD(ovrSizei, w, 0, 4);
OVR_CHECK_FIELD(ovrSizei, h, 4, 4);
OVR_CHECK_RECORD(ovrRecti, 16, 4);
OVR_CHECK_FIELD(ovrRecti, Pos, 0, 8);
OVR_CHECK_FIELD(ovrRecti, Size, 8, 8);
OVR_CHECK_RECORD(ovrVector2f, 8, 4);
OVR_CHECK_FIELD(ovrVector2f, x, 0, 4);
OVR_CHECK_FIELD(ovrVector2f, y, 4, 4);
OVR_CHECK_RECORD(ovrVector3f, 12, 4);
OVR_CHECK_FIELD(ovrVector3f, x, 0, 4);
OVR_CHECK_FIELD(ovrVector3f, y, 4, 4);
OVR_CHECK_FIELD(ovrVector3f, z, 8, 4);
OVR_CHECK_RECORD(ovrQuatf, 16, 4);
OVR_CHECK_FIELD(ovrQuatf, x, 0, 4);
OVR_CHECK_FIELD(ovrQuatf, y, 4, 4);
OVR_CHECK_FIELD(ovrQuatf, z, 8, 4);
OVR_CHECK_FIELD(ovrQuatf, w, 12, 4);
OVR_CHECK_RECORD(ovrPosef, 28, 4);
OVR_CHECK_FIELD(ovrPosef, Orientation, 0, 16);
OVR_CHECK_FIELD(ovrPosef, Position, 16, 12);
OVR_CHECK_RECORD(ovrPoseStatef, 88, 8);
OVR_CHECK_FIELD(ovrPoseStatef, ThePose, 0, 28);
OVR_CHECK_FIELD(ovrPoseStatef, AngularVelocity, 28, 12);
OVR_CHECK_FIELD(ovrPoseStatef, LinearVelocity, 40, 12);
OVR_CHECK_FIELD(ovrPoseStatef, AngularAcceleration, 52, 12);
OVR_CHECK_FIELD(ovrPoseStatef, LinearAcceleration, 64, 12);
// The jump from 64 + 12 = 76 to 80 is the explicit Pad, which has no check of its own.
OVR_CHECK_FIELD(ovrPoseStatef, TimeInSeconds, 80, 8);
OVR_CHECK_RECORD(ovrFovPort, 16, 4);
OVR_CHECK_FIELD(ovrFovPort, UpTan, 0, 4);
OVR_CHECK_FIELD(ovrFovPort, DownTan, 4, 4);
OVR_CHECK_FIELD(ovrFovPort, LeftTan, 8, 4);
OVR_CHECK_FIELD(ovrFovPort, RightTan, 12, 4);
OVR_CHECK_RECORD(ovrErrorInfo, 516, 4);
OVR_CHECK_FIELD(ovrErrorInfo, Result, 0, 4);
OVR_CHECK_FIELD(ovrErrorInfo, ErrorString, 4, 512);
OVR_CHECK_RECORD(ovrEyeRenderDesc, 72, 4);
OVR_CHECK_FIELD(ovrEyeRenderDesc, Eye, 0, 4);
OVR_CHECK_FIELD(ovrEyeRenderDesc, Fov, 4, 16);
OVR_CHECK_FIELD(ovrEyeRenderDesc, DistortedViewport, 20, 16);
OVR_CHECK_FIELD(ovrEyeRenderDesc, PixelsPerTanAngleAtCenter, 36, 8);
OVR_CHECK_FIELD(ovrEyeRenderDesc, HmdToEyePose, 44, 28);
OVR_CHECK_RECORD(ovrTrackingState, 312, 8);
OVR_CHECK_FIELD(ovrTrackingState, HeadPose, 0, 88);
OVR_CHECK_FIELD(ovrTrackingState, StatusFlags, 88, 4);
// Two pose states of 88 bytes, 176 in all. StatusFlags ends at 92, and the doubles in the poses
// push this array to the next multiple of 8.
OVR_CHECK_FIELD(ovrTrackingState, HandPoses, 96, 176);
OVR_CHECK_FIELD(ovrTrackingState, HandStatusFlags, 272, 8);
OVR_CHECK_FIELD(ovrTrackingState, CalibratedOrigin, 280, 28);
// Alignment 1, as it holds nothing but chars; it can stand at an odd address inside another
// record.
OVR_CHECK_RECORD(ovrSessionStatus, 8, 1);
OVR_CHECK_FIELD(ovrSessionStatus, IsVisible, 0, 1);
OVR_CHECK_FIELD(ovrSessionStatus, HmdPresent, 1, 1);
OVR_CHECK_FIELD(ovrSessionStatus, HmdMounted, 2, 1);
OVR_CHECK_FIELD(ovrSessionStatus, DisplayLost, 3, 1);
OVR_CHECK_FIELD(ovrSessionStatus, ShouldQuit, 4, 1);
OVR_CHECK_FIELD(ovrSessionStatus, ShouldRecenter, 5, 1);
OVR_CHECK_FIELD(ovrSessionStatus, HasInputFocus, 6, 1);
OVR_CHECK_FIELD(ovrSessionStatus, OverlayPresent, 7, 1);
OVR_CHECK_RECORD(ovrInputState, 120, 8);
OVR_CHECK_FIELD(ovrInputState, TimeInSeconds, 0, 8);
OVR_CHECK_FIELD(ovrInputState, Buttons, 8, 4);
OVR_CHECK_FIELD(ovrInputState, Touches, 12, 4);
OVR_CHECK_FIELD(ovrInputState, IndexTrigger, 16, 8);
OVR_CHECK_FIELD(ovrInputState, HandTrigger, 24, 8);
OVR_CHECK_FIELD(ovrInputState, Thumbstick, 32, 16);
OVR_CHECK_FIELD(ovrInputState, ControllerType, 48, 4);
OVR_CHECK_FIELD(ovrInputState, IndexTriggerNoDeadzone, 52, 8);
OVR_CHECK_FIELD(ovrInputState, HandTriggerNoDeadzone, 60, 8);
OVR_CHECK_FIELD(ovrInputState, ThumbstickNoDeadzone, 68, 16);
OVR_CHECK_FIELD(ovrInputState, IndexTriggerRaw, 84, 8);
OVR_CHECK_FIELD(ovrInputState, HandTriggerRaw, 92, 8);
OVR_CHECK_FIELD(ovrInputState, ThumbstickRaw, 100, 16);
OVR_CHECK_RECORD(ovrTextureSwapChainDesc, 40, 4);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, Type, 0, 4);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, Format, 4, 4);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, ArraySize, 8, 4);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, Width, 12, 4);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, Height, 16, 4);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, MipLevels, 20, 4);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, SampleCount, 24, 4);
// Size 1 here and MiscFlags at 32 below together hold the three pad bytes in place.
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, StaticImage, 28, 1);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, MiscFlags, 32, 4);
OVR_CHECK_FIELD(ovrTextureSwapChainDesc, BindFlags, 36, 4);
OVR_CHECK_RECORD(ovrViewScaleDesc, 60, 4);
OVR_CHECK_FIELD(ovrViewScaleDesc, HmdToEyePose, 0, 56);
OVR_CHECK_FIELD(ovrViewScaleDesc, HmdSpaceToWorldScaleInMeters, 56, 4);
// The records that the vendor lays out differently for 64-bit processes.
#if defined(_WIN64)
OVR_CHECK_RECORD(ovrGraphicsLuid, 8, 8);
OVR_CHECK_FIELD(ovrGraphicsLuid, Reserved, 0, 8);
// The members end at 24 + 4 = 28, and the 8-byte alignment rounds the size up to 32.
OVR_CHECK_RECORD(ovrInitParams, 32, 8);
OVR_CHECK_FIELD(ovrInitParams, Flags, 0, 4);
OVR_CHECK_FIELD(ovrInitParams, RequestedMinorVersion, 4, 4);
OVR_CHECK_FIELD(ovrInitParams, LogCallback, 8, 8);
OVR_CHECK_FIELD(ovrInitParams, UserData, 16, 8);
OVR_CHECK_FIELD(ovrInitParams, ConnectionTimeoutMS, 24, 4);
OVR_CHECK_RECORD(ovrHmdDesc, 264, 8);
OVR_CHECK_FIELD(ovrHmdDesc, Type, 0, 4);
// Offset 8 proves that Pad0 is there; without it the string would start at 4.
OVR_CHECK_FIELD(ovrHmdDesc, ProductName, 8, 64);
OVR_CHECK_FIELD(ovrHmdDesc, Manufacturer, 72, 64);
OVR_CHECK_FIELD(ovrHmdDesc, VendorId, 136, 2);
OVR_CHECK_FIELD(ovrHmdDesc, ProductId, 138, 2);
OVR_CHECK_FIELD(ovrHmdDesc, SerialNumber, 140, 24);
OVR_CHECK_FIELD(ovrHmdDesc, FirmwareMajor, 164, 2);
OVR_CHECK_FIELD(ovrHmdDesc, FirmwareMinor, 166, 2);
OVR_CHECK_FIELD(ovrHmdDesc, AvailableHmdCaps, 168, 4);
OVR_CHECK_FIELD(ovrHmdDesc, DefaultHmdCaps, 172, 4);
OVR_CHECK_FIELD(ovrHmdDesc, AvailableTrackingCaps, 176, 4);
OVR_CHECK_FIELD(ovrHmdDesc, DefaultTrackingCaps, 180, 4);
OVR_CHECK_FIELD(ovrHmdDesc, DefaultEyeFov, 184, 32);
OVR_CHECK_FIELD(ovrHmdDesc, MaxEyeFov, 216, 32);
OVR_CHECK_FIELD(ovrHmdDesc, Resolution, 248, 8);
OVR_CHECK_FIELD(ovrHmdDesc, DisplayRefreshRate, 256, 4);
OVR_CHECK_RECORD(ovrLayerHeader, 8, 8);
OVR_CHECK_FIELD(ovrLayerHeader, Type, 0, 4);
OVR_CHECK_FIELD(ovrLayerHeader, Flags, 4, 4);
OVR_CHECK_RECORD(ovrLayerEyeFov, 152, 8);
OVR_CHECK_FIELD(ovrLayerEyeFov, Header, 0, 8);
OVR_CHECK_FIELD(ovrLayerEyeFov, ColorTexture, 8, 16);
OVR_CHECK_FIELD(ovrLayerEyeFov, Viewport, 24, 32);
OVR_CHECK_FIELD(ovrLayerEyeFov, Fov, 56, 32);
OVR_CHECK_FIELD(ovrLayerEyeFov, RenderPose, 88, 56);
OVR_CHECK_FIELD(ovrLayerEyeFov, SensorSampleTime, 144, 8);
// A handle of another size would shift the layer's fields and also be passed wrongly as an
// argument.
static_assert(sizeof(ovrSession) == 8 && sizeof(ovrTextureSwapChain) == 8, "handles are pointers");
#else
OVR_CHECK_RECORD(ovrGraphicsLuid, 8, 4);
OVR_CHECK_FIELD(ovrGraphicsLuid, Reserved, 0, 8);
// Pointer and uintptr_t shrink to 4 bytes here, so the timeout moves from 24 to 16, while the
// alignment stays at 8 as in the 64-bit build.
OVR_CHECK_RECORD(ovrInitParams, 24, 8);
OVR_CHECK_FIELD(ovrInitParams, Flags, 0, 4);
OVR_CHECK_FIELD(ovrInitParams, RequestedMinorVersion, 4, 4);
OVR_CHECK_FIELD(ovrInitParams, LogCallback, 8, 4);
OVR_CHECK_FIELD(ovrInitParams, UserData, 12, 4);
OVR_CHECK_FIELD(ovrInitParams, ConnectionTimeoutMS, 16, 4);
// Eight bytes less than in a 64-bit build: neither of the two 4-byte pads exists, and 252 + 4 =
// 256 needs no rounding.
OVR_CHECK_RECORD(ovrHmdDesc, 256, 4);
OVR_CHECK_FIELD(ovrHmdDesc, Type, 0, 4);
OVR_CHECK_FIELD(ovrHmdDesc, ProductName, 4, 64);
OVR_CHECK_FIELD(ovrHmdDesc, Manufacturer, 68, 64);
OVR_CHECK_FIELD(ovrHmdDesc, VendorId, 132, 2);
OVR_CHECK_FIELD(ovrHmdDesc, ProductId, 134, 2);
OVR_CHECK_FIELD(ovrHmdDesc, SerialNumber, 136, 24);
OVR_CHECK_FIELD(ovrHmdDesc, FirmwareMajor, 160, 2);
OVR_CHECK_FIELD(ovrHmdDesc, FirmwareMinor, 162, 2);
OVR_CHECK_FIELD(ovrHmdDesc, AvailableHmdCaps, 164, 4);
OVR_CHECK_FIELD(ovrHmdDesc, DefaultHmdCaps, 168, 4);
OVR_CHECK_FIELD(ovrHmdDesc, AvailableTrackingCaps, 172, 4);
OVR_CHECK_FIELD(ovrHmdDesc, DefaultTrackingCaps, 176, 4);
OVR_CHECK_FIELD(ovrHmdDesc, DefaultEyeFov, 180, 32);
OVR_CHECK_FIELD(ovrHmdDesc, MaxEyeFov, 212, 32);
OVR_CHECK_FIELD(ovrHmdDesc, Resolution, 244, 8);
OVR_CHECK_FIELD(ovrHmdDesc, DisplayRefreshRate, 252, 4);
OVR_CHECK_RECORD(ovrLayerHeader, 8, 4);
OVR_CHECK_FIELD(ovrLayerHeader, Type, 0, 4);
OVR_CHECK_FIELD(ovrLayerHeader, Flags, 4, 4);
// Still 8-aligned although its header is only 4-aligned here, because SensorSampleTime is a
// double. The poses end at 80 + 56 = 136, already a multiple of 8, so no gap comes before it.
OVR_CHECK_RECORD(ovrLayerEyeFov, 144, 8);
OVR_CHECK_FIELD(ovrLayerEyeFov, Header, 0, 8);
OVR_CHECK_FIELD(ovrLayerEyeFov, ColorTexture, 8, 8);
OVR_CHECK_FIELD(ovrLayerEyeFov, Viewport, 16, 32);
OVR_CHECK_FIELD(ovrLayerEyeFov, Fov, 48, 32);
OVR_CHECK_FIELD(ovrLayerEyeFov, RenderPose, 80, 56);
OVR_CHECK_FIELD(ovrLayerEyeFov, SensorSampleTime, 136, 8);
static_assert(sizeof(ovrSession) == 4 && sizeof(ovrTextureSwapChain) == 4, "handles are pointers");
#endif
static_assert(sizeof(ovrBool) == 1, "ovrBool is a char");
// C++ leaves the size of a plain enum to the compiler, and an option such as GCC's -fshort-enums
// would shrink these to a byte or two and pull the following fields forward.
static_assert(sizeof(ovrEyeType) == 4 && sizeof(ovrHmdType) == 4 && sizeof(ovrTrackingOrigin) == 4 &&
                  sizeof(ovrControllerType) == 4 && sizeof(ovrTextureType) == 4 && sizeof(ovrTextureFormat) == 4 &&
                  sizeof(ovrLayerType) == 4,
              "every enum is a 4-byte int");
// The runtime's own values: a flag or code that differs from them
// would be sent or tested as another one, which no layout check sees.
#define OVR_CHECK_VALUE(name, value) \
    static_assert(static_cast<unsigned int>(name) == static_cast<unsigned int>(value), #name " is not " #value)
// Both sides are cast to unsigned int, so negative codes compare by their bits: -1000 becomes
// 4294966296 on either side.
OVR_CHECK_VALUE(ovrSuccess, 0);
OVR_CHECK_VALUE(ovrSuccess_NotVisible, 1000);
OVR_CHECK_VALUE(ovrError_MemoryAllocationFailure, -1000);
OVR_CHECK_VALUE(ovrError_InvalidSession, -1002);
OVR_CHECK_VALUE(ovrError_Timeout, -1003);
OVR_CHECK_VALUE(ovrError_NotInitialized, -1004);
OVR_CHECK_VALUE(ovrError_InvalidParameter, -1005);
OVR_CHECK_VALUE(ovrError_ServiceError, -1006);
OVR_CHECK_VALUE(ovrError_NoHmd, -1007);
OVR_CHECK_VALUE(ovrError_Initialize, -3000);
OVR_CHECK_VALUE(ovrError_LibLoad, -3001);
OVR_CHECK_VALUE(ovrError_LibVersion, -3002);
OVR_CHECK_VALUE(ovrError_ServiceConnection, -3003);
OVR_CHECK_VALUE(ovrError_ServiceVersion, -3004);
OVR_CHECK_VALUE(ovrError_LibSignCheck, -3021);
OVR_CHECK_VALUE(ovrError_LibPath, -3022);
OVR_CHECK_VALUE(ovrError_LibSymbols, -3023);
OVR_CHECK_VALUE(ovrError_DisplayLost, -6000);
OVR_CHECK_VALUE(ovrError_TextureSwapChainFull, -6001);
OVR_CHECK_VALUE(ovrError_TextureSwapChainInvalid, -6002);
OVR_CHECK_VALUE(ovrInit_Debug, 0x1);
OVR_CHECK_VALUE(ovrInit_RequestVersion, 0x4);
OVR_CHECK_VALUE(ovrInit_Invisible, 0x10);
OVR_CHECK_VALUE(ovrInit_MixedRendering, 0x20);
OVR_CHECK_VALUE(ovrInit_FocusAware, 0x40);
OVR_CHECK_VALUE(ovrHmd_None, 0);
OVR_CHECK_VALUE(ovrHmd_DK1, 3);
OVR_CHECK_VALUE(ovrHmd_DKHD, 4);
OVR_CHECK_VALUE(ovrHmd_DK2, 6);
OVR_CHECK_VALUE(ovrHmd_CB, 8);
OVR_CHECK_VALUE(ovrHmd_Other, 9);
OVR_CHECK_VALUE(ovrHmd_E3_2015, 10);
OVR_CHECK_VALUE(ovrHmd_ES06, 11);
OVR_CHECK_VALUE(ovrHmd_ES09, 12);
OVR_CHECK_VALUE(ovrHmd_ES11, 13);
OVR_CHECK_VALUE(ovrHmd_CV1, 14);
OVR_CHECK_VALUE(ovrEye_Left, 0);
OVR_CHECK_VALUE(ovrEye_Right, 1);
OVR_CHECK_VALUE(ovrEye_Count, 2);
OVR_CHECK_VALUE(ovrTrackingOrigin_EyeLevel, 0);
OVR_CHECK_VALUE(ovrTrackingOrigin_FloorLevel, 1);
OVR_CHECK_VALUE(ovrControllerType_None, 0);
OVR_CHECK_VALUE(ovrControllerType_LTouch, 0x1);
OVR_CHECK_VALUE(ovrControllerType_RTouch, 0x2);
OVR_CHECK_VALUE(ovrControllerType_Touch, 0x3);
OVR_CHECK_VALUE(ovrControllerType_Remote, 0x4);
OVR_CHECK_VALUE(ovrControllerType_XBox, 0x10);
// The enumerator is the int -1 and the literal is unsigned; after the casts both are 0xFFFFFFFF,
// with no warning about mixed signs.
OVR_CHECK_VALUE(ovrControllerType_Active, 0xFFFFFFFF);
OVR_CHECK_VALUE(ovrButton_A, 0x1);
OVR_CHECK_VALUE(ovrButton_B, 0x2);
OVR_CHECK_VALUE(ovrButton_RThumb, 0x4);
OVR_CHECK_VALUE(ovrButton_RShoulder, 0x8);
OVR_CHECK_VALUE(ovrButton_X, 0x100);
OVR_CHECK_VALUE(ovrButton_Y, 0x200);
OVR_CHECK_VALUE(ovrButton_LThumb, 0x400);
OVR_CHECK_VALUE(ovrButton_LShoulder, 0x800);
OVR_CHECK_VALUE(ovrButton_Up, 0x10000);
OVR_CHECK_VALUE(ovrButton_Down, 0x20000);
OVR_CHECK_VALUE(ovrButton_Left, 0x40000);
OVR_CHECK_VALUE(ovrButton_Right, 0x80000);
OVR_CHECK_VALUE(ovrButton_Enter, 0x100000);
OVR_CHECK_VALUE(ovrButton_Back, 0x200000);
OVR_CHECK_VALUE(ovrTexture_2D, 0);
OVR_CHECK_VALUE(ovrTexture_2D_External, 1);
OVR_CHECK_VALUE(ovrTexture_Cube, 2);
// A wrong format number would still be a valid one for the runtime, so the mistake would show up
// only as wrong colours.
OVR_CHECK_VALUE(OVR_FORMAT_R8G8B8A8_UNORM, 4);
OVR_CHECK_VALUE(OVR_FORMAT_R8G8B8A8_UNORM_SRGB, 5);
OVR_CHECK_VALUE(OVR_FORMAT_B8G8R8A8_UNORM, 6);
OVR_CHECK_VALUE(OVR_FORMAT_B8G8R8A8_UNORM_SRGB, 7);
OVR_CHECK_VALUE(ovrLayerType_Disabled, 0);
OVR_CHECK_VALUE(ovrLayerType_EyeFov, 1);
OVR_CHECK_VALUE(ovrLayerType_Quad, 3);
OVR_CHECK_VALUE(ovrLayerFlag_HighQuality, 0x1);
OVR_CHECK_VALUE(ovrLayerFlag_TextureOriginAtBottomLeft, 0x2);
OVR_CHECK_VALUE(ovrLayerFlag_HeadLocked, 0x4);
OVR_CHECK_VALUE(ovrStatus_OrientationTracked, 0x1);
OVR_CHECK_VALUE(ovrStatus_PositionTracked, 0x2);
#undef OVR_CHECK_RECORD
#undef OVR_CHECK_VALUE
#undef OVR_CHECK_FIELD
#endif
