// Our own declarations of the HMD runtime interface (LibOVR 1.x API shape): the
// operations the library uses, and a few that the runtime needs to serve them
// (predicted display time, time, tracking state at a time), over the records of
// hmd_records.h.
//
// The product calls the ovr_* functions below; the loader (hmd_runtime_loader.cpp)
// implements each by forwarding to the runtime library that ovr_Initialize loads.
// The runtime library exports the entries listed in OVR_RUNTIME_ENTRIES under the
// same names and with the same signatures.
#pragma once

#include "platform/libovr/hmd_records.h"

#ifdef __cplusplus
extern "C" {
#endif

// Operations the library calls (served by the loader).
ovrResult OVR_CALL ovr_Initialize(const ovrInitParams* params);
void OVR_CALL ovr_Shutdown(void);
void OVR_CALL ovr_GetLastErrorInfo(ovrErrorInfo* errorInfo);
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
ovrTrackingState OVR_CALL ovr_GetTrackingState(ovrSession session, double absTime, ovrBool latencyMarker);
ovrResult OVR_CALL ovr_GetInputState(ovrSession session, ovrControllerType controllerType, ovrInputState* inputState);
double OVR_CALL ovr_GetPredictedDisplayTime(ovrSession session, long long frameIndex);
double OVR_CALL ovr_GetTimeInSeconds(void);
ovrResult OVR_CALL ovr_CreateTextureSwapChainGL(ovrSession session, const ovrTextureSwapChainDesc* desc,
                                                ovrTextureSwapChain* outTextureSwapChain);
ovrResult OVR_CALL ovr_GetTextureSwapChainLength(ovrSession session, ovrTextureSwapChain chain, int* outLength);
ovrResult OVR_CALL ovr_GetTextureSwapChainCurrentIndex(ovrSession session, ovrTextureSwapChain chain, int* outIndex);
ovrResult OVR_CALL ovr_GetTextureSwapChainBufferGL(ovrSession session, ovrTextureSwapChain chain, int index,
                                                   unsigned int* outTexId);
ovrResult OVR_CALL ovr_CommitTextureSwapChain(ovrSession session, ovrTextureSwapChain chain);
void OVR_CALL ovr_DestroyTextureSwapChain(ovrSession session, ovrTextureSwapChain chain);
ovrResult OVR_CALL ovr_WaitToBeginFrame(ovrSession session, long long frameIndex);
ovrResult OVR_CALL ovr_BeginFrame(ovrSession session, long long frameIndex);
ovrResult OVR_CALL ovr_EndFrame(ovrSession session, long long frameIndex, const ovrViewScaleDesc* viewScaleDesc,
                                ovrLayerHeader const* const* layerPtrList, unsigned int layerCount);

// Utilities computed by the loader itself from runtime queries.
void OVR_CALL ovr_CalcEyePoses(ovrPosef headPose, const ovrPosef hmdToEyePose[2], ovrPosef outEyePoses[2]);
void OVR_CALL ovr_GetEyePoses(ovrSession session, long long frameIndex, ovrBool latencyMarker,
                              const ovrPosef hmdToEyePose[2], ovrPosef outEyePoses[2], double* outSensorSampleTime);

#ifdef __cplusplus
}
#endif

// The entries a runtime library exports, for the loader's table and the simulated
// runtime's exports: X(name). Signatures as declared above.
#define OVR_RUNTIME_ENTRIES(X) \
    X(ovr_Initialize) \
    X(ovr_Shutdown) \
    X(ovr_GetLastErrorInfo) \
    X(ovr_Create) \
    X(ovr_Destroy) \
    X(ovr_GetSessionStatus) \
    X(ovr_GetHmdDesc) \
    X(ovr_GetFovTextureSize) \
    X(ovr_GetRenderDesc2) \
    X(ovr_SetTrackingOriginType) \
    X(ovr_GetTrackingOriginType) \
    X(ovr_RecenterTrackingOrigin) \
    X(ovr_GetTrackingState) \
    X(ovr_GetInputState) \
    X(ovr_GetPredictedDisplayTime) \
    X(ovr_GetTimeInSeconds) \
    X(ovr_CreateTextureSwapChainGL) \
    X(ovr_GetTextureSwapChainLength) \
    X(ovr_GetTextureSwapChainCurrentIndex) \
    X(ovr_GetTextureSwapChainBufferGL) \
    X(ovr_CommitTextureSwapChain) \
    X(ovr_DestroyTextureSwapChain) \
    X(ovr_WaitToBeginFrame) \
    X(ovr_BeginFrame) \
    X(ovr_EndFrame)

// The runtime library's file name: LibOVRRT + the process's bits + _ + major. The
// other bit depth's name is the one a process finds where it looks and cannot load.
// OVR_RUNTIME_LIBRARY_FILE is the same name for narrow texts.
#if defined(_WIN64)
#define OVR_RUNTIME_LIBRARY_FILE "LibOVRRT64_1.dll"
#define OVR_OTHER_RUNTIME_LIBRARY_NAME L"LibOVRRT32_1.dll"
#else
#define OVR_RUNTIME_LIBRARY_FILE "LibOVRRT32_1.dll"
#define OVR_OTHER_RUNTIME_LIBRARY_NAME L"LibOVRRT64_1.dll"
#endif
#define OVR_RUNTIME_LIBRARY_NAME L"" OVR_RUNTIME_LIBRARY_FILE
