// The vendor's runtime behind the runtime seam: each operation is the ovr_* calls
// the library has always made at that step, in the same order, through our loader
// (hmd_runtime_loader.cpp). The session and swap-chain handles are the runtime's own;
// poses, fields of view and sizes are turned into the runtime's records and back
// here, field by field.
//
// Kept between operations: the result of the last ovr_Create, for the exception
// text, the HMD description read for the context size, whose default fields of
// view size the eye textures (the description is read once per start-up), and
// each eye's last field of view and viewport in a layer.
//
// Every pose the runtime gives passes pose_check.h before it goes on: an eye that
// fails keeps its pose, a head that fails is at the origin.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <math.h>

#include "platform/libovr/hmd_runtime.h"
#include "platform/libovr/libovr_diagnosis.h"
#include "platform/pose_check.h"
#include "platform/vr_runtime.h"

namespace {

// A chain longer than this is no chain the library can use (each of its textures is
// set up one by one).
const int maxSwapChainLength = 16;

struct LibOvrStartup {
    ovrResult createResult = ovrSuccess;
    ovrHmdDesc hmd = {};
    // The last field of view and viewport each eye's layer side had; shown false
    // before the first.
    bool shown[2] = {};
    ovrFovPort lastFov[2] = {};
    ovrRecti lastViewport[2] = {};
};

LibOvrStartup startup;

bool usableFov(const ovrFovPort& fov)
{
    return isfinite(fov.UpTan) && isfinite(fov.DownTan) && isfinite(fov.LeftTan) && isfinite(fov.RightTan) &&
           fov.UpTan + fov.DownTan > 0.0f && fov.LeftTan + fov.RightTan > 0.0f;
}

ovrSession ovr(VrSession session) { return static_cast<ovrSession>(session); }

VrSize toSeam(const ovrSizei& size) { return {size.w, size.h}; }

VrPose toSeam(const ovrPosef& pose)
{
    const ovrQuatf& q = pose.Orientation;
    const ovrVector3f& p = pose.Position;
    return {{q.x, q.y, q.z, q.w}, {p.x, p.y, p.z}};
}

ovrPosef toRuntime(const VrPose& pose)
{
    const VrQuat& q = pose.orientation;
    const VrVector3& p = pose.position;
    return {{q.x, q.y, q.z, q.w}, {p.x, p.y, p.z}};
}

ovrFovPort toRuntime(const VrFov& fov) { return {fov.upTan, fov.downTan, fov.leftTan, fov.rightTan}; }

bool initialize()
{
    ovrInitParams params = {};
    params.Flags = ovrInit_RequestVersion | ovrInit_MixedRendering | ovrInit_FocusAware;
    params.RequestedMinorVersion = 19;
    return OVR_SUCCESS(ovr_Initialize(&params));
}

// What ovr_Create writes goes to the caller as written, also on failure.
bool openHeadset(VrSession* session, LUID* adapter)
{
    static_assert(sizeof(ovrGraphicsLuid) == sizeof(LUID), "an adapter LUID is 8 bytes");
    ovrSession created = static_cast<ovrSession>(*session);
    ovrGraphicsLuid luid;
    memcpy(&luid, adapter, sizeof luid);
    startup.createResult = ovr_Create(&created, &luid);
    *session = created;
    memcpy(adapter, &luid, sizeof luid);
    return OVR_SUCCESS(startup.createResult);
}

void failureText(char* text, int size)
{
    ovrErrorInfo errorInfo = {};
    ovr_GetLastErrorInfo(&errorInfo);
    // The runtime's text need not fit, nor even be terminated.
    const int textLength = static_cast<int>(strnlen(errorInfo.ErrorString, sizeof errorInfo.ErrorString));
    snprintf(text, size, "Unable to create OVR session! %d %d: %.*s", static_cast<int>(startup.createResult),
             static_cast<int>(errorInfo.Result), textLength, errorInfo.ErrorString);
    text[size - 1] = '\0';
}

// Half the panel: the context's window is never shown, only its size matters.
VrSize contextSize(VrSession session)
{
    startup.hmd = ovr_GetHmdDesc(ovr(session));
    startup.shown[0] = startup.shown[1] = false;
    return {startup.hmd.Resolution.w / 2, startup.hmd.Resolution.h / 2};
}

bool bindSession(VrSession, HDC, HGLRC) { return true; }

VrSize eyeTextureSize(VrSession session, int eye)
{
    return toSeam(
        ovr_GetFovTextureSize(ovr(session), static_cast<ovrEyeType>(eye), startup.hmd.DefaultEyeFov[eye], 1.0f));
}

bool createEyeSwapchain(VrSession session, int, int width, int height, VrSwapchain* swapchain, int* length)
{
    ovrTextureSwapChainDesc description = {};
    description.Type = ovrTexture_2D;
    description.Format = OVR_FORMAT_R8G8B8A8_UNORM_SRGB;
    description.ArraySize = 1;
    description.Width = width;
    description.Height = height;
    description.MipLevels = 1;
    description.SampleCount = 1;
    description.StaticImage = ovrFalse;
    description.MiscFlags = 0;
    description.BindFlags = 0;
    ovrTextureSwapChain chain = nullptr;
    const ovrResult created = ovr_CreateTextureSwapChainGL(ovr(session), &description, &chain);
    *swapchain = chain;
    *length = 0;
    ovr_GetTextureSwapChainLength(ovr(session), chain, length);
    if (OVR_SUCCESS(created) && (*length < 1 || *length > maxSwapChainLength)) {
        ovr_DestroyTextureSwapChain(ovr(session), chain);
        *swapchain = nullptr;
        *length = 0;
        return false;
    }
    return OVR_SUCCESS(created);
}

unsigned int swapchainTexture(VrSession session, VrSwapchain swapchain, int index)
{
    unsigned int texture = 0;
    ovr_GetTextureSwapChainBufferGL(ovr(session), static_cast<ovrTextureSwapChain>(swapchain), index, &texture);
    return texture;
}

void startTracking(VrSession session)
{
    ovr_SetTrackingOriginType(ovr(session), ovrTrackingOrigin_FloorLevel);
    ovr_RecenterTrackingOrigin(ovr(session));
}

void pollStatus(VrSession session, VrSessionStatus* status)
{
    ovrSessionStatus runtimeStatus = {};
    ovr_GetSessionStatus(ovr(session), &runtimeStatus);
    status->quitRequested = runtimeStatus.ShouldQuit;
    status->recenterRequested = runtimeStatus.ShouldRecenter;
    status->hasInputFocus = runtimeStatus.HasInputFocus;
    status->frameToBegin = true;
    status->sessionLost = runtimeStatus.DisplayLost;
}

void recenter(VrSession session) { ovr_RecenterTrackingOrigin(ovr(session)); }

// The button's state, not a press.
bool enterButtonDown(VrSession session)
{
    ovrInputState input = {};
    ovr_GetInputState(ovr(session), ovrControllerType_Active, &input);
    return (input.Buttons & ovrButton_Enter) != 0;
}

VrPose headPose(VrSession session)
{
    ovrPosef head = ovr_GetTrackingState(ovr(session), 0.0, ovrFalse).HeadPose.ThePose;
    if (!usablePose(head.Orientation, head.Position))
        head = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    return toSeam(head);
}

// The runtime writes the poses in place: what it leaves unwritten stays as given.
void locateEyes(VrSession session, long long frameIndex, const VrFov fov[2], VrPose poses[2], double* sampleTime)
{
    ovrPosef hmdToEyePoses[2];
    for (int eye = 0; eye < 2; ++eye)
        hmdToEyePoses[eye] =
            ovr_GetRenderDesc2(ovr(session), static_cast<ovrEyeType>(eye), toRuntime(fov[eye])).HmdToEyePose;
    ovrPosef located[2] = {toRuntime(poses[0]), toRuntime(poses[1])};
    double time = *sampleTime;
    ovr_GetEyePoses(ovr(session), frameIndex, ovrTrue, hmdToEyePoses, located, &time);
    for (int eye = 0; eye < 2; ++eye)
        if (usablePose(located[eye].Orientation, located[eye].Position))
            poses[eye] = toSeam(located[eye]);
    if (isfinite(time))
        *sampleTime = time;
}

bool beginFrame(VrSession session, long long frameIndex)
{
    const bool lost = ovr_WaitToBeginFrame(ovr(session), frameIndex) == ovrError_DisplayLost;
    ovr_BeginFrame(ovr(session), frameIndex);
    return !lost;
}

bool shouldRender(VrSession) { return true; }

// Preset: a runtime that cannot answer (after shutdown) leaves texture 0.
unsigned int acquireImage(VrSession session, VrSwapchain swapchain)
{
    const ovrTextureSwapChain chain = static_cast<ovrTextureSwapChain>(swapchain);
    int index = 0;
    unsigned int texture = 0;
    ovr_GetTextureSwapChainCurrentIndex(ovr(session), chain, &index);
    ovr_GetTextureSwapChainBufferGL(ovr(session), chain, index, &texture);
    return texture;
}

void releaseImage(VrSession session, VrSwapchain swapchain)
{
    ovr_CommitTextureSwapChain(ovr(session), static_cast<ovrTextureSwapChain>(swapchain));
}

// One eye-fov layer; the texture's origin is its bottom-left corner, as GL's, and
// the viewport counts from the top edge.
bool endFrame(VrSession session, long long frameIndex, const VrFrameLayer* frame)
{
    if (!frame)
        return ovr_EndFrame(ovr(session), frameIndex, nullptr, nullptr, 0) != ovrError_DisplayLost;
    ovrLayerEyeFov layer = {};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.Header.Flags = ovrLayerFlag_TextureOriginAtBottomLeft;
    for (int eye = 0; eye < 2; ++eye) {
        const VrEyeLayer& source = frame->eyes[eye];
        layer.Fov[eye] = toRuntime(source.fov);
        if (source.swapchain) {
            layer.ColorTexture[eye] = static_cast<ovrTextureSwapChain>(source.swapchain);
            const VrImageRect& image = source.image;
            layer.Viewport[eye] = {{image.x, source.textureHeight - (image.y + image.height)},
                                   {image.width, image.height}};
            // A window with no area has no field of view and no image: the eye keeps
            // its last (before any, the headset's default and the whole texture).
            if (usableFov(layer.Fov[eye]) && image.width > 0 && image.height > 0) {
                startup.lastFov[eye] = layer.Fov[eye];
                startup.lastViewport[eye] = layer.Viewport[eye];
                startup.shown[eye] = true;
            } else if (!startup.shown[eye]) {
                startup.lastFov[eye] = startup.hmd.DefaultEyeFov[eye];
                startup.lastViewport[eye] = {{0, 0}, {source.textureWidth, source.textureHeight}};
                startup.shown[eye] = true;
            }
            layer.Fov[eye] = startup.lastFov[eye];
            layer.Viewport[eye] = startup.lastViewport[eye];
        }
        layer.RenderPose[eye] = toRuntime(source.pose);
    }
    layer.SensorSampleTime = frame->sensorSampleTime;
    const ovrLayerHeader* layers[1] = {&layer.Header};
    return ovr_EndFrame(ovr(session), frameIndex, nullptr, layers, 1) != ovrError_DisplayLost;
}

// No session was made when ovr_Create failed: then there is none to destroy.
void destroySession(VrSession session)
{
    if (session)
        ovr_Destroy(ovr(session));
}

void shutdown() { ovr_Shutdown(); }

using GetVersionString = const char*(__cdecl*)(void);

// The loaded runtime library's path and its own version text.
void describe(VrRuntimeDescription* description)
{
    *description = VrRuntimeDescription();
    description->backend = libovrRuntime.backend;
    const HMODULE module = GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME);
    if (!module)
        return;
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), description->runtimeName,
                        sizeof description->runtimeName - 1, nullptr, nullptr);
    const auto getVersion =
        reinterpret_cast<GetVersionString>(reinterpret_cast<void*>(GetProcAddress(module, "ovr_GetVersionString")));
    if (const char* version = getVersion ? getVersion() : nullptr)
        snprintf(description->runtimeVersion, sizeof description->runtimeVersion, "%s", version);
}

} // namespace

extern const VrRuntime libovrRuntime = {
    .name = "libovr",
    .backend = "libovr",
    .initializeFailure = "Failed to initialize libOVR.",
    .checksAdapter = true,
    .keepsContextWindow = false,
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
    .reportInUse = reportLibOvrInUse,
    .reportSearch = reportLibOvrSearch,
    .locate = locateLibOvr,
};
