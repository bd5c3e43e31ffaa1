// Runtime and session entries of the simulated runtime: initialise and shut down,
// sessions, the last error, the headset description and eye geometry from the
// profile, session status and controller input.
#include "simhmd/sim_runtime.h"

#include <dxgi.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace simhmd {

namespace {

// The first adapter in DXGI's order stands for the one the headset hangs on. Any failure on the
// way gives a LUID of zeros rather than an error, so the caller cannot tell why it has none.
ovrGraphicsLuid queryDxgiAdapterLuid()
{
    ovrGraphicsLuid luid = {};
    IDXGIFactory* factory = nullptr;
    if (FAILED(CreateDXGIFactory(IID_IDXGIFactory, reinterpret_cast<void**>(&factory))))
        return luid;
    IDXGIAdapter* adapter = nullptr;
    if (SUCCEEDED(factory->EnumAdapters(0, &adapter))) {
        DXGI_ADAPTER_DESC desc;
        memset(&desc, 0, sizeof desc);
        if (SUCCEEDED(adapter->GetDesc(&desc))) {
            static_assert(sizeof luid == sizeof desc.AdapterLuid, "a LUID is 8 bytes");
            memcpy(&luid, &desc.AdapterLuid, sizeof luid);
        }
        // Each COM object is released once, on the path where it was obtained: the adapter only if
        // enumeration gave one, the factory on every path after its creation.
        adapter->Release();
    }
    factory->Release();
    return luid;
}

} // namespace

// Adapters do not come and go while a process runs; DXGI is slow to start, so it is
// asked once.
ovrGraphicsLuid dxgiAdapterLuid()
{
    // The function-local static runs the query on the first call only. A LUID of zeros from a
    // failed query is kept just the same and not asked for again.
    static const ovrGraphicsLuid luid = queryDxgiAdapterLuid();
    return luid;
}

namespace {

// Pixels along one axis for a field of view: pixels per unit of tangent, times the sum of the two
// half-angle tangents, times the density, rounded up and never below 1.
int textureExtent(float pixelsPerTan, float tanSum, float density)
{
    // The 0.001 absorbs float error that would otherwise cost a whole pixel. With the default
    // profile the height is 600 * (1.3333334 + 1.3333334) = 1600.00005 at density 1; a bare ceil
    // would give 1601, while 1599.99905 rounds up to 1600.
    const double pixels = ceil(double(pixelsPerTan) * double(tanSum) * double(density) - 0.001);
    return pixels < 1.0 ? 1 : static_cast<int>(pixels);
}

// The eye value comes from the caller and indexes the two-element arrays of the profile, so the
// entries that take one check it here before the first lookup.
bool validEye(int eye) { return eye == ovrEye_Left || eye == ovrEye_Right; }

// Ends the live sessions, and with them their swap chains. The records stay in the lists, marked
// dead, until the next successful initialisation replaces the whole Runtime; the last error stays
// readable too. Does nothing when the runtime is not initialised.
void shutDownRuntime()
{
    Runtime& runtime = state().runtime;
    if (!runtime.initialized)
        return;
    for (Session& session : runtime.sessions)
        if (session.alive)
            endSession(session);
    runtime.initialized = false;
}

} // namespace

} // namespace simhmd

using namespace simhmd;

extern "C" {

const char* OVR_CALL ovr_GetVersionString(void) { return "1.19.0 (simulated headset)"; }

// A requested failure is looked at first, so it strikes even when the runtime is already
// initialised. Otherwise a repeated call succeeds and leaves sessions, chains and the last error
// as they are; there is no count, so one ovr_Shutdown undoes any number of these calls.
ovrResult OVR_CALL ovr_Initialize(const ovrInitParams* params)
{
    RuntimeCall call(SIMHMD_ovr_Initialize, nullptr);
    if (params) {
        call.record.initFlags = params->Flags;
        call.record.requestedMinorVersion = params->RequestedMinorVersion;
    }
    State& s = state();
    if (s.settings.failInitialize.pending) {
        // The loader lets a runtime that refuses go, so nothing of an earlier
        // initialisation may outlive the refusal.
        shutDownRuntime();
        FailRequest& request = s.settings.failInitialize;
        // One request fails one call. The error is recorded after the shutdown and no fresh
        // Runtime follows, so ovr_GetLastErrorInfo can still give it.
        request.pending = false;
        setLastError(request.result, request.text.c_str());
        return call.result(request.result);
    }
    if (s.runtime.initialized)
        return call.result(ovrSuccess);
    // Drops the dead sessions and chains and the last error of an earlier run. Settings, clock,
    // logs and the handle serial live outside Runtime, so requests made before this call still
    // hold and an old handle cannot match a new session.
    s.runtime = Runtime();
    s.runtime.initialized = true;
    // For programs that never drive the simulation (the check program): a headset
    // that refuses its session, with this text as the runtime's error.
    if (const char* text = getenv("SIMHMD_FAIL_CREATE")) {
        // The simhmd_ call below marks the process as controlled, which would stop the idle head
        // motion and the mirror. The flag is put back to what it was, so it stays set if a real
        // control call came earlier.
        const bool controlled = s.controlled; // the runtime's own request drives nothing
        simhmd_FailNextCreate(ovrError_NoHmd, text[0] ? text : nullptr);
        s.controlled = controlled;
    }
    return call.result(ovrSuccess);
}

void OVR_CALL ovr_Shutdown(void)
{
    RuntimeCall call(SIMHMD_ovr_Shutdown, nullptr);
    shutDownRuntime();
}

// Works without an initialised runtime, and reading does not clear the error: the same one is
// given until another replaces it or a fresh initialisation empties it.
void OVR_CALL ovr_GetLastErrorInfo(ovrErrorInfo* errorInfo)
{
    RuntimeCall call(SIMHMD_ovr_GetLastErrorInfo, nullptr);
    if (errorInfo)
        *errorInfo = state().runtime.lastError;
}

ovrResult OVR_CALL ovr_Create(ovrSession* pSession, ovrGraphicsLuid* pLuid)
{
    RuntimeCall call(SIMHMD_ovr_Create, nullptr);
    State& s = state();
    if (!s.runtime.initialized) {
        setLastError(ovrError_NotInitialized, "The runtime is not initialized.");
        return call.result(ovrError_NotInitialized);
    }
    // A requested failure comes before the check of pSession and is used up by this call. The code
    // returned and the code left for ovr_GetLastErrorInfo are separate settings and may differ.
    if (s.settings.failCreate.pending) {
        FailRequest& request = s.settings.failCreate;
        request.pending = false;
        setLastError(request.errorInfoResult, request.text.c_str());
        return call.result(request.result);
    }
    if (!pSession) {
        setLastError(ovrError_InvalidParameter, "No place for the session handle.");
        return call.result(ovrError_InvalidParameter);
    }
    Session session;
    // Sessions and swap chains draw on one serial, from different bases: if a session is made
    // first and a chain next, they get 0x10000010 and 0x20000020. The value is only a key for
    // findSession and points at nothing.
    session.handle = reinterpret_cast<ovrSession>(static_cast<uintptr_t>(0x10000000u + 0x10u * s.nextHandleSerial++));
    // The vector may move its elements here, so a Session pointer or reference must not be kept
    // across a call to ovr_Create.
    s.runtime.sessions.push_back(session);
    const ovrGraphicsLuid luid = s.settings.luidOverridden ? s.settings.luid : dxgiAdapterLuid();
    *pSession = session.handle;
    if (pLuid)
        *pLuid = luid;
    // The record was opened without a session, as none existed yet; the new handle is filled in so
    // that the log ties this call to it.
    call.record.session = session.handle;
    call.record.outLuid = luid;
    return call.result(ovrSuccess);
}

// The session's record stays in the list, marked dead. A second destroy of the same handle
// therefore finds no live session and only records an error.
void OVR_CALL ovr_Destroy(ovrSession session)
{
    RuntimeCall call(SIMHMD_ovr_Destroy, session);
    ovrResult error;
    if (Session* s = findSession(session, &error))
        endSession(*s);
}

ovrResult OVR_CALL ovr_GetSessionStatus(ovrSession session, ovrSessionStatus* sessionStatus)
{
    RuntimeCall call(SIMHMD_ovr_GetSessionStatus, session);
    ovrResult error;
    if (!findSession(session, &error)) {
        // The caller's record is cleared on failure, so a program that ignores the result sees no
        // visible headset instead of its previous status.
        if (sessionStatus)
            memset(sessionStatus, 0, sizeof *sessionStatus);
        return call.result(error);
    }
    if (!sessionStatus) {
        setLastError(ovrError_InvalidParameter, "No status record.");
        return call.result(ovrError_InvalidParameter);
    }
    *sessionStatus = state().settings.status;
    return call.result(ovrSuccess);
}

// There is no result code, so failure shows as a description of zeros. A bad session handle also
// records the last error; a null session before initialisation does not.
ovrHmdDesc OVR_CALL ovr_GetHmdDesc(ovrSession session)
{
    RuntimeCall call(SIMHMD_ovr_GetHmdDesc, session);
    ovrHmdDesc desc;
    memset(&desc, 0, sizeof desc);
    ovrResult error;
    // A null session asks about the headset before a session exists.
    if (!(session ? findSession(session, &error) != nullptr : state().runtime.initialized))
        return desc;
    const SimHmdProfile& p = state().settings.profile;
    desc.Type = static_cast<ovrHmdType>(p.hmdType);
    // The size is that of the destination, so the profile's text arrays must be at least as long
    // as those of ovrHmdDesc. The same goes for the two copies below.
    memcpy(desc.ProductName, p.productName, sizeof desc.ProductName);
    memcpy(desc.Manufacturer, p.manufacturer, sizeof desc.Manufacturer);
    desc.VendorId = p.vendorId;
    desc.ProductId = p.productId;
    memcpy(desc.SerialNumber, p.serialNumber, sizeof desc.SerialNumber);
    desc.FirmwareMajor = 1;
    desc.FirmwareMinor = 0;
    desc.AvailableTrackingCaps = desc.DefaultTrackingCaps = 0x0070; // orientation, yaw correction, position
    for (int eye = 0; eye < ovrEye_Count; ++eye) {
        desc.DefaultEyeFov[eye] = p.defaultEyeFov[eye];
        desc.MaxEyeFov[eye] = p.maxEyeFov[eye];
    }
    desc.Resolution = p.resolution;
    desc.DisplayRefreshRate = p.refreshRate;
    return desc;
}

// Gives 0 by 0 on failure. The arguments are logged before any check, so a refused call still
// shows what was asked for.
ovrSizei OVR_CALL ovr_GetFovTextureSize(ovrSession session, ovrEyeType eye, ovrFovPort fov, float pixelsPerDisplayPixel)
{
    RuntimeCall call(SIMHMD_ovr_GetFovTextureSize, session);
    call.record.eye = eye;
    call.record.fov = fov;
    call.record.pixelsPerDisplayPixel = pixelsPerDisplayPixel;
    ovrSizei size = {0, 0};
    ovrResult error;
    if (!findSession(session, &error))
        return size;
    if (!validEye(eye)) {
        setLastError(ovrError_InvalidParameter, "Unknown eye.");
        return size;
    }
    const SimHmdProfile& p = state().settings.profile;
    // An override counts only with both sides above zero, and then field of view and density play
    // no part. With just one side set, both are computed.
    if (p.textureSizeOverride[eye].w > 0 && p.textureSizeOverride[eye].h > 0) {
        size = p.textureSizeOverride[eye];
    } else {
        size.w = textureExtent(p.pixelsPerTanAngleAtCenter[eye].x, fov.LeftTan + fov.RightTan, pixelsPerDisplayPixel);
        size.h = textureExtent(p.pixelsPerTanAngleAtCenter[eye].y, fov.UpTan + fov.DownTan, pixelsPerDisplayPixel);
    }
    call.record.outSize = size;
    return size;
}

ovrEyeRenderDesc OVR_CALL ovr_GetRenderDesc2(ovrSession session, ovrEyeType eyeType, ovrFovPort fov)
{
    RuntimeCall call(SIMHMD_ovr_GetRenderDesc2, session);
    call.record.eye = eyeType;
    call.record.fov = fov;
    ovrEyeRenderDesc desc;
    memset(&desc, 0, sizeof desc);
    ovrResult error;
    if (!findSession(session, &error))
        return desc;
    if (!validEye(eyeType)) {
        setLastError(ovrError_InvalidParameter, "Unknown eye.");
        return desc;
    }
    const SimHmdProfile& p = state().settings.profile;
    desc.Eye = eyeType;
    // The field of view is handed back as given, not limited to the profile's maximum.
    desc.Fov = fov;
    // The panel is split in halves by the eye's value, 0 or 1. With the default 2160 by 1200, the
    // left eye gets 1080 by 1200 at x = 0 and the right eye the same at x = 1080.
    desc.DistortedViewport.Pos = {eyeType * (p.resolution.w / 2), 0};
    desc.DistortedViewport.Size = {p.resolution.w / 2, p.resolution.h};
    desc.PixelsPerTanAngleAtCenter = p.pixelsPerTanAngleAtCenter[eyeType];
    desc.HmdToEyePose = p.hmdToEyePose[eyeType];
    call.record.outPose = desc.HmdToEyePose;
    return desc;
}

ovrResult OVR_CALL ovr_GetInputState(ovrSession session, ovrControllerType controllerType, ovrInputState* inputState)
{
    RuntimeCall call(SIMHMD_ovr_GetInputState, session);
    call.record.controllerType = static_cast<unsigned int>(controllerType);
    ovrResult error;
    if (!findSession(session, &error)) {
        if (inputState)
            memset(inputState, 0, sizeof *inputState);
        return call.result(error);
    }
    if (!inputState) {
        setLastError(ovrError_InvalidParameter, "No input record.");
        return call.result(ovrError_InvalidParameter);
    }
    const Settings& settings = state().settings;
    memset(inputState, 0, sizeof *inputState);
    inputState->TimeInSeconds = clockNow();
    const unsigned int connected = settings.controllerType;
    // The request must cover every connected controller bit, not just some. With both Touch
    // controllers connected (3), a request for the left one alone (1) gives 1 & 3 = 1, which is
    // not 3. The call then still succeeds, with the time filled in but no buttons and no
    // controller type.
    if (connected != ovrControllerType_None && (static_cast<unsigned int>(controllerType) & connected) == connected) {
        inputState->Buttons = settings.buttons;
        inputState->Touches = settings.touches;
        inputState->ControllerType = static_cast<ovrControllerType>(connected);
    }
    call.record.outButtons = inputState->Buttons;
    return call.result(ovrSuccess);
}

} // extern "C"
