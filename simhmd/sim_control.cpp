// The simhmd_* control and inspection exports of the simulated runtime (declared
// and documented in simhmd_control.h). Swap-chain inspection is in
// sim_swapchain.cpp.
#include "simhmd/sim_runtime.h"

#include <string.h>

namespace simhmd {
void defaultProfile(SimHmdProfile& profile);
ovrGraphicsLuid dxgiAdapterLuid();
} // namespace simhmd

using namespace simhmd;

namespace {

// Each export below opens one before it touches state() and holds it to its closing brace.
// simhmd_AdvanceTime and simhmd_SetClockMode call simhmd_SetTime while holding theirs, so
// ControlCall has to allow nesting on one thread.
typedef ControlCall Guard;

const unsigned int maxKeyframes = 4096;

// Arms a one-shot failure: result serves both as the call's return value and as the error info's
// code, until a caller overwrites the second. A null text takes defaultText; an empty one stays
// empty.
void request(FailRequest& failure, ovrResult result, const char* text, const char* defaultText)
{
    failure.pending = true;
    failure.result = result;
    failure.errorInfoResult = result;
    failure.text.assign(text ? text : defaultText);
    // The text is cut to leave room for the terminator in a buffer of OVR_ERROR_STRING_SIZE
    // characters.
    if (failure.text.size() > OVR_ERROR_STRING_SIZE - 1)
        failure.text.resize(OVR_ERROR_STRING_SIZE - 1);
}

} // namespace

extern "C" {

void SIMHMD_CALL simhmd_GetDefaultProfile(SimHmdProfile* profile)
{
    Guard guard;
    defaultProfile(*profile);
}

void SIMHMD_CALL simhmd_GetProfile(SimHmdProfile* profile)
{
    Guard guard;
    *profile = state().settings.profile;
}

void SIMHMD_CALL simhmd_SetProfile(const SimHmdProfile* profile)
{
    Guard guard;
    // A reference to the stored profile, so the clamps below act on the copy the runtime uses and
    // the caller's struct stays as it was. A length of 0 is stored as 1, and simhmd_GetProfile
    // then gives back 1.
    SimHmdProfile& p = state().settings.profile;
    p = *profile;
    if (p.swapChainLength < 1)
        p.swapChainLength = 1;
    if (p.swapChainLength > SIMHMD_MAX_SWAP_CHAIN_LENGTH)
        p.swapChainLength = SIMHMD_MAX_SWAP_CHAIN_LENGTH;
}

double SIMHMD_CALL simhmd_GetTime(void)
{
    Guard guard;
    return clockNow();
}

void SIMHMD_CALL simhmd_SetTime(double seconds)
{
    Guard guard;
    Clock& clock = state().clock;
    // The value goes to the manual time and to the wall base alike, and the counter base is taken
    // at the same moment, so the new time holds in either clock mode.
    clock.manualTime = clock.wallBase = seconds;
    QueryPerformanceCounter(&clock.counterBase);
}

void SIMHMD_CALL simhmd_AdvanceTime(double seconds)
{
    Guard guard;
    simhmd_SetTime(clockNow() + seconds);
}

void SIMHMD_CALL simhmd_SetClockMode(SimHmdClockMode mode)
{
    Guard guard;
    // Read before the mode changes, because clockNow() depends on the mode. Writing it back
    // through simhmd_SetTime lets the new mode carry on from the same instant instead of jumping
    // to its own old base.
    const double now = clockNow();
    // Any value other than SIMHMD_CLOCK_WALL selects the manual clock.
    state().clock.mode = mode == SIMHMD_CLOCK_WALL ? SIMHMD_CLOCK_WALL : SIMHMD_CLOCK_MANUAL;
    simhmd_SetTime(now);
}

void SIMHMD_CALL simhmd_SetTimeStepPerEndFrame(double seconds)
{
    Guard guard;
    state().settings.timeStepPerEndFrame = seconds;
}

void SIMHMD_CALL simhmd_SetHeadPose(const ovrPosef* pose)
{
    Guard guard;
    Settings& settings = state().settings;
    settings.headPose = *pose;
    settings.headSource = HeadSource::Constant;
}

void SIMHMD_CALL simhmd_SetHeadMotion(const SimHmdKeyframe* keys, unsigned int count, unsigned int flags)
{
    Guard guard;
    Settings& settings = state().settings;
    // No keys means going back to a fixed head, at the room path's pose for time 0. The old
    // keyframes stay stored but unused, since headSource no longer names them.
    if (count == 0 || !keys) {
        settings.headPose = roomHeadPose(0.0);
        settings.headSource = HeadSource::Constant;
        return;
    }
    // The keys are copied, so the caller may free its array on return. Keys past the limit are
    // dropped from the end: of 5000, the first 4096 are kept.
    settings.keyframes.assign(keys, keys + (count < maxKeyframes ? count : maxKeyframes));
    settings.motionFlags = flags;
    settings.headSource = HeadSource::Keyframes;
}

void SIMHMD_CALL simhmd_SetHeadPoseFunction(SimHmdPoseFunction function, void* user)
{
    Guard guard;
    Settings& settings = state().settings;
    // A null function would leave nothing to call for a pose, so it selects the same fixed pose as
    // an empty motion does.
    if (!function) {
        settings.headPose = roomHeadPose(0.0);
        settings.headSource = HeadSource::Constant;
        return;
    }
    // The function and its user pointer are kept as given, so both must stay valid for as long as
    // this source is selected.
    settings.poseFunction = function;
    settings.poseFunctionUser = user;
    settings.headSource = HeadSource::Function;
}

void SIMHMD_CALL simhmd_GetRoomHeadPose(double time, ovrPosef* pose)
{
    Guard guard;
    *pose = roomHeadPose(time);
}

void SIMHMD_CALL simhmd_SetTrackingStatusFlags(unsigned int flags)
{
    Guard guard;
    state().settings.trackingStatusFlags = flags;
}

void SIMHMD_CALL simhmd_SetSessionStatus(const ovrSessionStatus* status)
{
    Guard guard;
    state().settings.status = *status;
}

void SIMHMD_CALL simhmd_GetSessionStatus(ovrSessionStatus* status)
{
    Guard guard;
    *status = state().settings.status;
}

void SIMHMD_CALL simhmd_SetStatusFlag(SimHmdStatusFlag flag, int value)
{
    Guard guard;
    ovrSessionStatus& status = state().settings.status;
    // The flag's number is the index into this table, so its order must follow SimHmdStatusFlag: 0
    // reaches IsVisible, 3 DisplayLost, 7 OverlayPresent. A new flag needs its entry at the
    // matching place.
    ovrBool* const flags[] = {&status.IsVisible,     &status.HmdPresent,    &status.HmdMounted,
                              &status.DisplayLost,   &status.ShouldQuit,    &status.ShouldRecenter,
                              &status.HasInputFocus, &status.OverlayPresent};
    // A number outside the table is ignored and leaves the status unchanged.
    if (flag >= 0 && flag < static_cast<int>(sizeof flags / sizeof flags[0]))
        *flags[flag] = value ? ovrTrue : ovrFalse;
}

void SIMHMD_CALL simhmd_SetController(unsigned int controllerType, unsigned int buttons, unsigned int touches)
{
    Guard guard;
    Settings& settings = state().settings;
    settings.controllerType = controllerType;
    settings.buttons = buttons;
    settings.touches = touches;
}

void SIMHMD_CALL simhmd_SetAdapterLuid(const ovrGraphicsLuid* luid)
{
    Guard guard;
    Settings& settings = state().settings;
    // Null ends the override. The LUID stored earlier remains, but luidOverridden now marks it as
    // not in force.
    settings.luidOverridden = luid != nullptr;
    if (luid)
        settings.luid = *luid;
}

void SIMHMD_CALL simhmd_GetDxgiAdapterLuid(ovrGraphicsLuid* luid)
{
    Guard guard;
    *luid = dxgiAdapterLuid();
}

void SIMHMD_CALL simhmd_FailNextInitialize(ovrResult result, const char* text)
{
    Guard guard;
    request(state().settings.failInitialize, result, text, "Simulated runtime initialization failure.");
}

void SIMHMD_CALL simhmd_FailNextCreate(ovrResult result, const char* text)
{
    Guard guard;
    request(state().settings.failCreate, result, text, "Simulated session creation failure.");
}

void SIMHMD_CALL simhmd_FailNextCreateWithErrorCode(ovrResult result, ovrResult errorInfoResult, const char* text)
{
    Guard guard;
    request(state().settings.failCreate, result, text, "Simulated session creation failure.");
    // Must follow request(), which sets errorInfoResult to result. This lets the returned code and
    // the one in the error info differ.
    state().settings.failCreate.errorInfoResult = errorInfoResult;
}

void SIMHMD_CALL simhmd_FailSwapChainCreation(unsigned int nth, ovrResult result)
{
    Guard guard;
    state().settings.failSwapChainCountdown = nth;
    state().settings.failSwapChainResult = result;
}

void SIMHMD_CALL simhmd_SetEndFrameResult(ovrResult result)
{
    Guard guard;
    // Zero, which is ovrSuccess, means no override. Anything else replaces whatever ovr_EndFrame
    // worked out, even its invalid-chain error, but the frame is still closed and recorded.
    state().settings.endFrameResult = result;
}

void SIMHMD_CALL simhmd_SetWaitToBeginFrameResult(ovrResult result)
{
    Guard guard;
    state().settings.waitToBeginFrameResult = result;
}

void SIMHMD_CALL simhmd_SetReportedSwapChainLength(int length)
{
    Guard guard;
    state().settings.reportedSwapChainLength = length;
}

void SIMHMD_CALL simhmd_Reset(void)
{
    Guard guard;
    State& s = state();
    // Settings, clock and logs start afresh, but state().runtime is not touched: sessions stay
    // open and keep their frame indexes, so a frame number reused on one of them still counts as
    // out of order.
    resetSettings(s.settings);
    resetClock(s.clock);
    s.calls.clear();
    s.frames.clear();
    // Calls and frames are numbered from this one sequence, so it restarts together with both
    // logs.
    s.nextSequence = 0;
}

unsigned int SIMHMD_CALL simhmd_GetCallCount(void)
{
    Guard guard;
    return static_cast<unsigned int>(state().calls.size());
}

int SIMHMD_CALL simhmd_GetCall(unsigned int index, SimHmdCall* call)
{
    Guard guard;
    // Past the end the caller gets a zeroed record and 0, not stale memory. Indexes count from the
    // oldest call since the last clear or reset.
    if (index >= state().calls.size()) {
        memset(call, 0, sizeof *call);
        return 0;
    }
    *call = state().calls[index];
    return 1;
}

void SIMHMD_CALL simhmd_ClearCalls(void)
{
    Guard guard;
    state().calls.clear();
}

void SIMHMD_CALL simhmd_SetCallObserver(SimHmdCallObserver observer, void* user)
{
    Guard guard;
    state().settings.observer = observer;
    state().settings.observerUser = user;
}

unsigned int SIMHMD_CALL simhmd_GetFrameCount(void)
{
    Guard guard;
    return static_cast<unsigned int>(state().frames.size());
}

int SIMHMD_CALL simhmd_GetFrame(unsigned int index, SimHmdFrame* frame)
{
    Guard guard;
    if (index >= state().frames.size()) {
        memset(frame, 0, sizeof *frame);
        return 0;
    }
    *frame = state().frames[index];
    return 1;
}

void SIMHMD_CALL simhmd_ClearFrames(void)
{
    Guard guard;
    state().frames.clear();
}

int SIMHMD_CALL simhmd_IsInitialized(void)
{
    Guard guard;
    return state().runtime.initialized ? 1 : 0;
}

unsigned int SIMHMD_CALL simhmd_GetLiveSessionCount(void)
{
    Guard guard;
    unsigned int count = 0;
    // The list also holds sessions that are no longer alive, so its size would count too many.
    for (const Session& session : state().runtime.sessions)
        count += session.alive ? 1 : 0;
    return count;
}

int SIMHMD_CALL simhmd_GetLatestSession(SimHmdSessionInfo* info)
{
    Guard guard;
    memset(info, 0, sizeof *info);
    const std::vector<Session>& sessions = state().runtime.sessions;
    if (sessions.empty())
        return 0;
    // The last session in the list, which may already be dead; info->alive tells.
    const Session& s = sessions.back();
    info->session = s.handle;
    info->alive = s.alive;
    info->originType = s.originType;
    info->calibratedOrigin = calibratedOrigin(s);
    // -1 stands for "not yet", since 0 is a valid frame index. With no session at all, the return
    // above leaves these fields at 0, so check the return value first.
    info->lastWaitedFrame = s.hasWaited ? s.lastWaited : -1;
    info->lastBegunFrame = s.hasBegun ? s.lastBegun : -1;
    info->lastEndedFrame = s.hasEnded ? s.lastEnded : -1;
    info->frameOpen = s.frameOpen;
    info->frameCount = s.frameCount;
    return 1;
}

} // extern "C"
