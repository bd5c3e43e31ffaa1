// The HMD runtime loader: every ovr_* operation of hmd_runtime.h, forwarded to the
// runtime library that ovr_Initialize finds (hmd_runtime_search.h) and loads, and
// ovr_Shutdown unloads. While no runtime is loaded, or the runtime lacks an entry,
// an operation answers ovrError_NotInitialized and writes no handle, count or
// index; records come back zeroed (ovr_GetLastErrorInfo: Result -1004, empty
// text), times 0.0, sizes 0 x 0; ovr_Destroy and ovr_Shutdown do nothing.
//
// ovr_CalcEyePoses and ovr_GetEyePoses are the loader's own utilities, built on the
// runtime's queries. Nothing here allocates, logs or throws; the table is written
// only by ovr_Initialize and ovr_Shutdown, which the host calls on its one thread.
#include <windows.h>

#include <string.h>

#include "platform/libovr/hmd_runtime.h"
#include "platform/libovr/hmd_runtime_search.h"
#include "platform/vr_pose_math.h"

namespace {

// Holds the loaded library and one function pointer for each name in OVR_RUNTIME_ENTRIES. The
// pointer types are taken from the declarations in hmd_runtime.h, so signature and calling
// convention follow them; the leading :: is needed because each member has the same name as the
// global function it mirrors.
struct RuntimeTable {
    HMODULE library;
#define DECLARE_ENTRY(name) decltype(&::name) name;
    OVR_RUNTIME_ENTRIES(DECLARE_ENTRY)
#undef DECLARE_ENTRY
};

// Static storage makes this all null before the first ovr_Initialize, so the forwarding functions
// need no separate "loaded" flag: each tests its own pointer, which also covers a loaded runtime
// that lacks that entry.
RuntimeTable runtime;

// Clears the object byte by byte, padding included, so T must be a plain record without
// constructors or virtual functions. Serves both the answers given without a runtime and the
// emptying of the table.
template <typename T>
T zeroed()
{
    T value;
    memset(&value, 0, sizeof value);
    return value;
}

// Empties the table before releasing the library, so that no entry is left pointing into code that
// FreeLibrary may unmap. It gives back the one reference that ovr_Initialize took.
void unloadRuntime()
{
    HMODULE library = runtime.library;
    runtime = zeroed<RuntimeTable>();
    if (library)
        FreeLibrary(library);
}

// The braces fill by position, so x, y, z, w must stay in the order of VrQuat's fields.
VrQuat toSeam(const ovrQuatf& q) { return {q.x, q.y, q.z, q.w}; }

VrVector3 toSeam(const ovrVector3f& v) { return {v.x, v.y, v.z}; }

} // namespace

extern "C" {

// Loads and resolves a runtime only if none is held, then asks it to start. A further call while
// one is loaded skips the search and goes straight to the same library, so the table keeps a
// single library reference however often this is called.
ovrResult OVR_CALL ovr_Initialize(const ovrInitParams* params)
{
    if (!runtime.library) {
        // Searched anew on each call that finds none loaded: a runtime whose own
        // ovr_Initialize refused was unloaded.
        HMODULE library = loadHmdRuntimeLibrary();
        if (!library)
            return ovrError_LibLoad;
        runtime.library = library;
// GetProcAddress gives null for an export the library lacks, and that null is stored as it is.
// Only ovr_Initialize is required below; any other gap surfaces later as that operation's own
// no-runtime answer.
#define RESOLVE_ENTRY(name) \
    runtime.name = reinterpret_cast<decltype(&::name)>(reinterpret_cast<void*>(GetProcAddress(library, #name)));
        OVR_RUNTIME_ENTRIES(RESOLVE_ENTRY)
#undef RESOLVE_ENTRY
        // A library that cannot be initialised is no runtime.
        if (!runtime.ovr_Initialize) {
            unloadRuntime();
            return ovrError_LibLoad;
        }
    }
    // An initialised runtime stays loaded; one that refuses is not kept half-way.
    const ovrResult result = runtime.ovr_Initialize(params);
    // The result is kept in a local because the unload clears the table; the caller still receives
    // the runtime's own code, not a loader error.
    if (OVR_FAILURE(result))
        unloadRuntime();
    return result;
}

// The runtime's own shutdown must run while its code is still mapped, hence before the unload. A
// second call finds no library and returns.
void OVR_CALL ovr_Shutdown(void)
{
    if (!runtime.library)
        return;
    if (runtime.ovr_Shutdown)
        runtime.ovr_Shutdown();
    unloadRuntime();
}

// Once a failed ovr_Initialize has unloaded the runtime, the answer comes from the second branch:
// Result is ovrError_NotInitialized, not the code the runtime refused with. A null errorInfo is
// accepted there.
void OVR_CALL ovr_GetLastErrorInfo(ovrErrorInfo* errorInfo)
{
    if (runtime.ovr_GetLastErrorInfo) {
        runtime.ovr_GetLastErrorInfo(errorInfo);
    } else if (errorInfo) {
        memset(errorInfo, 0, sizeof *errorInfo);
        errorInfo->Result = ovrError_NotInitialized;
    }
}

// Without a runtime *pSession and *pLuid keep whatever they held, so the caller must look at the
// result before using them.
ovrResult OVR_CALL ovr_Create(ovrSession* pSession, ovrGraphicsLuid* pLuid)
{
    return runtime.ovr_Create ? runtime.ovr_Create(pSession, pLuid) : ovrError_NotInitialized;
}

// Sessions have to be destroyed before ovr_Shutdown: afterwards the entry is null and the call
// reaches no runtime.
void OVR_CALL ovr_Destroy(ovrSession session)
{
    if (runtime.ovr_Destroy)
        runtime.ovr_Destroy(session);
}

// The record is cleared on the no-runtime path, so a caller that reads it despite the error finds
// every flag off rather than stale values.
ovrResult OVR_CALL ovr_GetSessionStatus(ovrSession session, ovrSessionStatus* sessionStatus)
{
    if (runtime.ovr_GetSessionStatus)
        return runtime.ovr_GetSessionStatus(session, sessionStatus);
    if (sessionStatus)
        memset(sessionStatus, 0, sizeof *sessionStatus);
    return ovrError_NotInitialized;
}

// There is no result code here, so a missing runtime shows only as a description whose fields are
// all zero.
ovrHmdDesc OVR_CALL ovr_GetHmdDesc(ovrSession session)
{
    return runtime.ovr_GetHmdDesc ? runtime.ovr_GetHmdDesc(session) : zeroed<ovrHmdDesc>();
}

ovrSizei OVR_CALL ovr_GetFovTextureSize(ovrSession session, ovrEyeType eye, ovrFovPort fov, float pixelsPerDisplayPixel)
{
    return runtime.ovr_GetFovTextureSize ? runtime.ovr_GetFovTextureSize(session, eye, fov, pixelsPerDisplayPixel)
                                         : zeroed<ovrSizei>();
}

ovrEyeRenderDesc OVR_CALL ovr_GetRenderDesc2(ovrSession session, ovrEyeType eyeType, ovrFovPort fov)
{
    return runtime.ovr_GetRenderDesc2 ? runtime.ovr_GetRenderDesc2(session, eyeType, fov) : zeroed<ovrEyeRenderDesc>();
}

ovrResult OVR_CALL ovr_SetTrackingOriginType(ovrSession session, ovrTrackingOrigin origin)
{
    return runtime.ovr_SetTrackingOriginType ? runtime.ovr_SetTrackingOriginType(session, origin)
                                             : ovrError_NotInitialized;
}

// Zero is returned without a runtime and may equal a real origin, so this call cannot be used to
// find out whether a runtime is loaded.
ovrTrackingOrigin OVR_CALL ovr_GetTrackingOriginType(ovrSession session)
{
    return runtime.ovr_GetTrackingOriginType ? runtime.ovr_GetTrackingOriginType(session)
                                             : static_cast<ovrTrackingOrigin>(0);
}

ovrResult OVR_CALL ovr_RecenterTrackingOrigin(ovrSession session)
{
    return runtime.ovr_RecenterTrackingOrigin ? runtime.ovr_RecenterTrackingOrigin(session) : ovrError_NotInitialized;
}

ovrTrackingState OVR_CALL ovr_GetTrackingState(ovrSession session, double absTime, ovrBool latencyMarker)
{
    return runtime.ovr_GetTrackingState ? runtime.ovr_GetTrackingState(session, absTime, latencyMarker)
                                        : zeroed<ovrTrackingState>();
}

// As with the session status, the no-runtime path clears the record, so no button or axis from an
// earlier poll seems to be still held.
ovrResult OVR_CALL ovr_GetInputState(ovrSession session, ovrControllerType controllerType, ovrInputState* inputState)
{
    if (runtime.ovr_GetInputState)
        return runtime.ovr_GetInputState(session, controllerType, inputState);
    if (inputState)
        memset(inputState, 0, sizeof *inputState);
    return ovrError_NotInitialized;
}

double OVR_CALL ovr_GetPredictedDisplayTime(ovrSession session, long long frameIndex)
{
    return runtime.ovr_GetPredictedDisplayTime ? runtime.ovr_GetPredictedDisplayTime(session, frameIndex) : 0.0;
}

double OVR_CALL ovr_GetTimeInSeconds(void)
{
    return runtime.ovr_GetTimeInSeconds ? runtime.ovr_GetTimeInSeconds() : 0.0;
}

ovrResult OVR_CALL ovr_CreateTextureSwapChainGL(ovrSession session, const ovrTextureSwapChainDesc* desc,
                                                ovrTextureSwapChain* outTextureSwapChain)
{
    return runtime.ovr_CreateTextureSwapChainGL
               ? runtime.ovr_CreateTextureSwapChainGL(session, desc, outTextureSwapChain)
               : ovrError_NotInitialized;
}

// *outLength is left alone on the no-runtime path; a caller that loops over the buffers must check
// the result first.
ovrResult OVR_CALL ovr_GetTextureSwapChainLength(ovrSession session, ovrTextureSwapChain chain, int* outLength)
{
    return runtime.ovr_GetTextureSwapChainLength ? runtime.ovr_GetTextureSwapChainLength(session, chain, outLength)
                                                 : ovrError_NotInitialized;
}

ovrResult OVR_CALL ovr_GetTextureSwapChainCurrentIndex(ovrSession session, ovrTextureSwapChain chain, int* outIndex)
{
    return runtime.ovr_GetTextureSwapChainCurrentIndex
               ? runtime.ovr_GetTextureSwapChainCurrentIndex(session, chain, outIndex)
               : ovrError_NotInitialized;
}

ovrResult OVR_CALL ovr_GetTextureSwapChainBufferGL(ovrSession session, ovrTextureSwapChain chain, int index,
                                                   unsigned int* outTexId)
{
    return runtime.ovr_GetTextureSwapChainBufferGL
               ? runtime.ovr_GetTextureSwapChainBufferGL(session, chain, index, outTexId)
               : ovrError_NotInitialized;
}

ovrResult OVR_CALL ovr_CommitTextureSwapChain(ovrSession session, ovrTextureSwapChain chain)
{
    return runtime.ovr_CommitTextureSwapChain ? runtime.ovr_CommitTextureSwapChain(session, chain)
                                              : ovrError_NotInitialized;
}

void OVR_CALL ovr_DestroyTextureSwapChain(ovrSession session, ovrTextureSwapChain chain)
{
    if (runtime.ovr_DestroyTextureSwapChain)
        runtime.ovr_DestroyTextureSwapChain(session, chain);
}

// The runtime is called with the caller's frameIndex unchanged. The loader keeps no frame state,
// so the order wait, begin, end and the matching index are up to the caller.
ovrResult OVR_CALL ovr_WaitToBeginFrame(ovrSession session, long long frameIndex)
{
    return runtime.ovr_WaitToBeginFrame ? runtime.ovr_WaitToBeginFrame(session, frameIndex) : ovrError_NotInitialized;
}

ovrResult OVR_CALL ovr_BeginFrame(ovrSession session, long long frameIndex)
{
    return runtime.ovr_BeginFrame ? runtime.ovr_BeginFrame(session, frameIndex) : ovrError_NotInitialized;
}

// The layer pointers are handed over as they are; nothing is copied here, so they must stay valid
// for the length of the call.
ovrResult OVR_CALL ovr_EndFrame(ovrSession session, long long frameIndex, const ovrViewScaleDesc* viewScaleDesc,
                                ovrLayerHeader const* const* layerPtrList, unsigned int layerCount)
{
    return runtime.ovr_EndFrame ? runtime.ovr_EndFrame(session, frameIndex, viewScaleDesc, layerPtrList, layerCount)
                                : ovrError_NotInitialized;
}

// Composes each eye's pose from the head pose and that eye's fixed offset from the head. Both
// parts are computed before the output is written, so hmdToEyePose and outEyePoses may be the same
// array.
void OVR_CALL ovr_CalcEyePoses(ovrPosef headPose, const ovrPosef hmdToEyePose[2], ovrPosef outEyePoses[2])
{
    for (int eye = 0; eye < ovrEye_Count; ++eye) {
        // The offset is given in the head's own axes and must be turned with the head before it is
        // added. With the head at (0, 1.6, 0) turned 180 degrees about y, an offset of (-0.032, 0,
        // 0) becomes (0.032, 0, 0), and the eye lands at (0.032, 1.6, 0).
        const VrVector3 offset = rotate(toSeam(headPose.Orientation), toSeam(hmdToEyePose[eye].Position));
        // The order matters: the eye's own rotation applies first, then the head's. Swapped
        // operands would give a wrong view for eyes that are canted.
        const VrQuat orientation = multiply(toSeam(headPose.Orientation), toSeam(hmdToEyePose[eye].Orientation));
        outEyePoses[eye].Orientation = {orientation.x, orientation.y, orientation.z, orientation.w};
        outEyePoses[eye].Position = {headPose.Position.x + offset.x, headPose.Position.y + offset.y,
                                     headPose.Position.z + offset.z};
    }
}

// Needs room for two poses in outEyePoses, which is written without a null check;
// outSensorSampleTime may be null.
void OVR_CALL ovr_GetEyePoses(ovrSession session, long long frameIndex, ovrBool latencyMarker,
                              const ovrPosef hmdToEyePose[2], ovrPosef outEyePoses[2], double* outSensorSampleTime)
{
    // Without the runtime's clock and tracking there is no pose to compose: zeroed
    // poses, as every other query answers then.
    if (!runtime.ovr_GetPredictedDisplayTime || !runtime.ovr_GetTrackingState || !runtime.ovr_GetTimeInSeconds) {
        // The parameter is really a pointer, so sizeof outEyePoses would give the pointer's size;
        // the two poses are counted out instead.
        memset(outEyePoses, 0, 2 * sizeof(ovrPosef));
        if (outSensorSampleTime)
            *outSensorSampleTime = 0.0;
        return;
    }
    // Tracking is asked for the moment this frame is expected to be shown, not for now, so the
    // poses are predicted ahead to match what the wearer will see.
    const double displayTime = runtime.ovr_GetPredictedDisplayTime(session, frameIndex);
    const ovrTrackingState tracking = runtime.ovr_GetTrackingState(session, displayTime, latencyMarker);
    ovr_CalcEyePoses(tracking.HeadPose.ThePose, hmdToEyePose, outEyePoses);
    // Read after the tracking query, this is the time the sample was taken, not the predicted
    // display time.
    if (outSensorSampleTime)
        *outSensorSampleTime = runtime.ovr_GetTimeInSeconds();
}

} // extern "C"
