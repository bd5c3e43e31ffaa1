// The simulated runtime's state, its lock, the clock, the logs and the per-call
// record keeping that every runtime entry goes through.
#include "simhmd/sim_runtime.h"

#include <GL/gl.h>

#include <string.h>

namespace simhmd {

namespace {

// Limits of the two logs. Each addition beyond them drops the oldest entry, so a long run keeps
// its most recent calls and frames.
const size_t maxCalls = 65536;
const size_t maxFrames = 4096;

// Indexed by SimHmdCallId, so the ids must count from 0 in the order of OVR_RUNTIME_ENTRIES.
const char* const callNames[] = {
#define CALL_NAME(name) #name,
    OVR_RUNTIME_ENTRIES(CALL_NAME)
#undef CALL_NAME
};

ovrFovPort fov(float up, float down, float left, float right)
{
    ovrFovPort value;
    value.UpTan = up;
    value.DownTan = down;
    value.LeftTan = left;
    value.RightTan = right;
    return value;
}

} // namespace

namespace {
// Kept outside state() so that DllMain can delete the object when the library is unloaded.
State* instance = nullptr;
}

State& state()
{
    // Made on first use (and thread-safely); released only when the library is
    // unloaded with FreeLibrary, after its last call.
    static State* made = [] {
        // The settings are reached through the pointer, not through state(): a call to state()
        // from inside this initialiser would enter it again before it has finished.
        instance = new State();
        resetSettings(instance->settings);
        return instance;
    }();
    return *made;
}

// The lock is taken before the body runs, since clockNow reads shared state. The time logged is
// that of entry. The record is cleared as raw bytes, so SimHmdCall must stay plain data.
RuntimeCall::RuntimeCall(SimHmdCallId id, ovrSession session) : guard_(state().lock)
{
    memset(&record, 0, sizeof record);
    record.id = id;
    lstrcpynA(record.name, callNames[id], sizeof record.name);
    record.time = clockNow();
    record.session = session;
}

// Runs after the entry's return expression, so the record already holds the result and the
// outputs. Sequence numbers are given on leaving and under the lock, which keeps them in the order
// of the log.
RuntimeCall::~RuntimeCall()
{
    State& s = state();
    record.sequence = s.nextSequence++;
    s.calls.push_back(record);
    if (s.calls.size() > maxCalls)
        s.calls.pop_front();
    // Observer, user pointer and record are copied while the lock is held, because the settings
    // may change once it is released. The observer then runs without this call's lock, so it does
    // not hold up other threads' entries.
    const SimHmdCallObserver observer = s.settings.observer;
    void* const user = s.settings.observerUser;
    const SimHmdCall copy = record;
    guard_.unlock();
    if (observer)
        observer(user, &copy);
}

// Takes no lock of its own; the caller must hold it, as a RuntimeCall does.
void recordFrame(const SimHmdFrame& frame)
{
    State& s = state();
    s.frames.push_back(frame);
    if (s.frames.size() > maxFrames)
        s.frames.pop_front();
}

void defaultProfile(SimHmdProfile& p)
{
    memset(&p, 0, sizeof p);
    p.hmdType = ovrHmd_CV1;
    lstrcpynA(p.productName, "ZarnikVR Simulated Headset", sizeof p.productName);
    lstrcpynA(p.manufacturer, "ZarnikVR", sizeof p.manufacturer);
    p.vendorId = 0x2833;
    p.productId = 0x0031;
    lstrcpynA(p.serialNumber, "SIMHMD000001", sizeof p.serialNumber);
    p.resolution = {2160, 1200};
    p.refreshRate = 90.0f;
    // Outer side wider than the nasal side, as the lenses of a real headset see it.
    p.defaultEyeFov[ovrEye_Left] = fov(1.3333334f, 1.3333334f, 1.18f, 1.06f);
    // The mirror image of the left eye: left and right tangents change places, so the wide side
    // stays outermost.
    p.defaultEyeFov[ovrEye_Right] = fov(1.3333334f, 1.3333334f, 1.06f, 1.18f);
    p.maxEyeFov[ovrEye_Left] = fov(1.5f, 1.5f, 1.3f, 1.3f);
    p.maxEyeFov[ovrEye_Right] = fov(1.5f, 1.5f, 1.3f, 1.3f);
    for (int eye = 0; eye < ovrEye_Count; ++eye) {
        p.pixelsPerTanAngleAtCenter[eye] = {600.0f, 600.0f};
        p.hmdToEyePose[eye].Orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    // Metres from the head's centre along x; the two eyes are 64 mm apart.
    p.hmdToEyePose[ovrEye_Left].Position = {-0.032f, 0.0f, 0.0f};
    p.hmdToEyePose[ovrEye_Right].Position = {0.032f, 0.0f, 0.0f};
    // Must lie between 1 and SIMHMD_MAX_SWAP_CHAIN_LENGTH: it is the number of names written into
    // a chain's fixed array, and the divisor when a commit moves the index on.
    p.swapChainLength = 3;
    p.standingEyeHeight = 1.675f;
}

// Also drops pending failure requests, keyframes and the observer. The profile has to be filled
// before the head pose, which takes its height from it.
void resetSettings(Settings& settings)
{
    settings = Settings();
    defaultProfile(settings.profile);
    settings.headPose.Orientation = {0.0f, 0.0f, 0.0f, 1.0f};
    settings.headPose.Position = {0.0f, settings.profile.standingEyeHeight, 0.0f};
    settings.trackingStatusFlags = ovrStatus_OrientationTracked | ovrStatus_PositionTracked;
    memset(&settings.status, 0, sizeof settings.status);
    settings.status.IsVisible = ovrTrue;
    settings.status.HmdPresent = ovrTrue;
    settings.status.HmdMounted = ovrTrue;
    settings.status.HasInputFocus = ovrTrue;
    settings.controllerType = ovrControllerType_Remote;
}

// Back to manual mode at 100.0 seconds, where time stands still until something moves it.
void resetClock(Clock& clock) { clock = Clock(); }

double clockNow()
{
    const Clock& clock = state().clock;
    if (clock.mode == SIMHMD_CLOCK_MANUAL)
        return clock.manualTime;
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // For instance, with a base of 100.0, a counter 25,000,000 ticks on and a frequency of
    // 10,000,000 per second, the clock reads 102.5.
    return clock.wallBase +
           static_cast<double>(now.QuadPart - clock.counterBase.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void setLastError(ovrResult result, const char* text)
{
    ovrErrorInfo& error = state().runtime.lastError;
    error.Result = result;
    // Text too long for the field is cut and still terminated; null is stored as an empty string.
    lstrcpynA(error.ErrorString, text ? text : "", sizeof error.ErrorString);
}

// An uninitialised runtime is reported ahead of a bad handle. `*error` is written on failure only.
// The pointer leads into the vector and holds until a session is added or the list is replaced.
Session* findSession(ovrSession handle, ovrResult* error)
{
    Runtime& runtime = state().runtime;
    if (!runtime.initialized) {
        *error = ovrError_NotInitialized;
        setLastError(*error, "The runtime is not initialized.");
        return nullptr;
    }
    if (handle) {
        for (Session& session : runtime.sessions)
            if (session.handle == handle && session.alive)
                return &session;
    }
    *error = ovrError_InvalidSession;
    setLastError(*error, "Invalid session.");
    return nullptr;
}

// Finds dead chains as well and records no error, so callers that need a usable chain must check
// `alive` themselves.
SwapChain* findSwapChain(ovrTextureSwapChain handle)
{
    if (!handle)
        return nullptr;
    for (SwapChain& chain : state().runtime.swapChains)
        if (chain.handle == handle)
            return &chain;
    return nullptr;
}

// May be called again for the same chain: the flag lets the textures be deleted at most once. The
// record itself stays in the list.
void releaseSwapChain(SwapChain& chain)
{
    if (!chain.alive)
        return;
    chain.alive = false;
    // GL names belong to the context that made them; with another context (or none)
    // current they cannot be deleted here, and are left to that context.
    if (chain.context && wglGetCurrentContext() == chain.context)
        glDeleteTextures(chain.length, chain.textures);
}

// Changes records in place and removes none, so callers may loop over the sessions while calling
// it.
void endSession(Session& session)
{
    session.alive = false;
    closeMirror(session);
    for (SwapChain& chain : state().runtime.swapChains)
        if (chain.session == session.handle)
            releaseSwapChain(chain);
}

} // namespace simhmd

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // At process exit (reserved non-null) other threads may still be inside; the
    // memory goes with the process anyway.
    if (reason == DLL_PROCESS_DETACH && !reserved) {
        delete simhmd::instance;
        simhmd::instance = nullptr;
    }
    return TRUE;
}
