// The vendor's runtime behind the runtime seam: each operation is the ovr_* calls
// the library has always made at that step, in the same order, through our loader
// (hmd_runtime_loader.cpp). The session and swap-chain handles are the runtime's own.
//
// Kept between operations: the result of the last ovr_Create, for the exception
// text, and the HMD description read for the context size, whose default fields of
// view size the eye textures (the description is read once per start-up).
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "platform/libovr/hmd_runtime.h"
#include "platform/vr_runtime.h"

namespace {

struct LibOvrStartup {
    ovrResult createResult = ovrSuccess;
    ovrHmdDesc hmd = {};
};

LibOvrStartup startup;

ovrSession ovr(VrSession session) { return static_cast<ovrSession>(session); }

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
ovrSizei contextSize(VrSession session)
{
    startup.hmd = ovr_GetHmdDesc(ovr(session));
    return {startup.hmd.Resolution.w / 2, startup.hmd.Resolution.h / 2};
}

bool bindSession(VrSession, HDC, HGLRC) { return true; }

ovrSizei eyeTextureSize(VrSession session, int eye)
{
    return ovr_GetFovTextureSize(ovr(session), static_cast<ovrEyeType>(eye), startup.hmd.DefaultEyeFov[eye], 1.0f);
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

ovrPosef headPose(VrSession session) { return ovr_GetTrackingState(ovr(session), 0.0, ovrFalse).HeadPose.ThePose; }

void locateEyes(VrSession session, long long frameIndex, const ovrFovPort fov[2], ovrPosef poses[2], double* sampleTime)
{
    ovrPosef hmdToEyePoses[2];
    for (int eye = 0; eye < 2; ++eye)
        hmdToEyePoses[eye] = ovr_GetRenderDesc2(ovr(session), static_cast<ovrEyeType>(eye), fov[eye]).HmdToEyePose;
    ovr_GetEyePoses(ovr(session), frameIndex, ovrTrue, hmdToEyePoses, poses, sampleTime);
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
        if (source.swapchain) {
            layer.ColorTexture[eye] = static_cast<ovrTextureSwapChain>(source.swapchain);
            const VrImageRect& image = source.image;
            layer.Viewport[eye] = {{image.x, source.textureHeight - (image.y + image.height)},
                                   {image.width, image.height}};
        }
        layer.Fov[eye] = source.fov;
        layer.RenderPose[eye] = source.pose;
    }
    layer.SensorSampleTime = frame->sensorSampleTime;
    const ovrLayerHeader* layers[1] = {&layer.Header};
    return ovr_EndFrame(ovr(session), frameIndex, nullptr, layers, 1) != ovrError_DisplayLost;
}

void destroySession(VrSession session) { ovr_Destroy(ovr(session)); }

void shutdown() { ovr_Shutdown(); }

using GetVersionString = const char*(__cdecl*)(void);

// The loaded runtime library's path and its own version text.
void describe(VrRuntimeDescription* description)
{
    *description = VrRuntimeDescription();
    description->backend = "libovr";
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
    "libovr",
    "Failed to initialize libOVR.",
    true,
    initialize,
    openHeadset,
    failureText,
    contextSize,
    bindSession,
    eyeTextureSize,
    createEyeSwapchain,
    swapchainTexture,
    startTracking,
    pollStatus,
    recenter,
    enterButtonDown,
    headPose,
    locateEyes,
    beginFrame,
    shouldRender,
    acquireImage,
    releaseImage,
    endFrame,
    destroySession,
    shutdown,
    describe,
};
