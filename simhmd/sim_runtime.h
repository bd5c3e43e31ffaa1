// Inner state of the simulated headset runtime, shared by its source files: the
// headset's settings (what the control API sets), the runtime's own state (what
// ovr_Initialize starts fresh), the logs, and the one lock that serialises them.
// The behaviour is documented in simhmd_control.h.
#pragma once

#include <windows.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "simhmd/simhmd_control.h"

namespace simhmd {

enum class HeadSource { Constant, Keyframes, Function };

struct FailRequest {
    bool pending = false;
    ovrResult result = 0;
    ovrResult errorInfoResult = 0; // what ovr_GetLastErrorInfo then gives as its Result
    std::string text;
};

// What the control API sets; survives ovr_Initialize and ovr_Shutdown.
struct Settings {
    SimHmdProfile profile;
    HeadSource headSource = HeadSource::Constant;
    ovrPosef headPose;
    std::vector<SimHmdKeyframe> keyframes;
    unsigned int motionFlags = 0;
    SimHmdPoseFunction poseFunction = nullptr;
    void* poseFunctionUser = nullptr;
    unsigned int trackingStatusFlags = 0;
    ovrSessionStatus status;
    unsigned int controllerType = 0;
    unsigned int buttons = 0;
    unsigned int touches = 0;
    bool luidOverridden = false;
    ovrGraphicsLuid luid = {};
    FailRequest failInitialize;
    FailRequest failCreate;
    unsigned int failSwapChainCountdown = 0;
    ovrResult failSwapChainResult = 0;
    ovrResult endFrameResult = 0;
    ovrResult waitToBeginFrameResult = 0;
    int reportedSwapChainLength = 0;
    double timeStepPerEndFrame = 0.0;
    SimHmdCallObserver observer = nullptr;
    void* observerUser = nullptr;
};

struct Clock {
    SimHmdClockMode mode = SIMHMD_CLOCK_MANUAL;
    double manualTime = 100.0;
    double wallBase = 0.0; // clock value when wall mode started
    LARGE_INTEGER counterBase = {};
};

struct Session {
    ovrSession handle = nullptr;
    bool alive = true;
    ovrTrackingOrigin originType = ovrTrackingOrigin_EyeLevel;
    float originX = 0.0f;
    float originZ = 0.0f;
    float originYaw = 0.0f;
    bool hasWaited = false, hasBegun = false, hasEnded = false;
    long long lastWaited = 0, lastBegun = 0, lastEnded = 0;
    unsigned int waitAnomalies = 0; // of the last wait
    bool frameOpen = false;
    long long openFrame = 0;
    unsigned int openAnomalies = 0; // of the open frame's wait and begin
    unsigned int frameCount = 0;
    double nextWaitAllowed = 0.0; // wall-clock pacing
};

struct SwapChain {
    ovrTextureSwapChain handle = nullptr;
    ovrSession session = nullptr;
    bool alive = true;
    ovrTextureSwapChainDesc desc = {};
    int length = 0;
    unsigned int textures[SIMHMD_MAX_SWAP_CHAIN_LENGTH] = {};
    HGLRC context = nullptr; // the GL context the textures were made in
    int currentIndex = 0;
    int lastCommittedIndex = -1;
    unsigned int commitCount = 0;
};

// What ovr_Initialize makes fresh.
struct Runtime {
    bool initialized = false;
    std::vector<Session> sessions;     // since the last ovr_Initialize
    std::vector<SwapChain> swapChains; // likewise
    ovrErrorInfo lastError = {};
};

struct State {
    std::recursive_mutex lock;
    Settings settings;
    Clock clock;
    Runtime runtime;
    std::deque<SimHmdCall> calls;
    std::deque<SimHmdFrame> frames;
    unsigned int nextSequence = 0;
    unsigned int nextHandleSerial = 1; // never reset: handles are never reused
    // Set by the first simhmd_* call of the process, never cleared: until then nobody
    // drives the head, and it looks around by itself (idleHeadPose).
    bool controlled = false;
};

State& state();

// Every simhmd_* export holds one for its call: the lock, and the end of the idle
// motion.
struct ControlCall {
    ControlCall() : guard(state().lock) { state().controlled = true; }
    std::lock_guard<std::recursive_mutex> guard;
};

// Every runtime entry opens a RuntimeCall: it holds the lock for the call, and on
// leaving logs the record, releases the lock and tells the observer.
class RuntimeCall {
public:
    RuntimeCall(SimHmdCallId id, ovrSession session);
    ~RuntimeCall();
    RuntimeCall(const RuntimeCall&) = delete;
    RuntimeCall& operator=(const RuntimeCall&) = delete;

    ovrResult result(ovrResult value)
    {
        record.result = value;
        return value;
    }

    SimHmdCall record;

private:
    std::unique_lock<std::recursive_mutex> guard_;
};

void resetSettings(Settings& settings);
void resetClock(Clock& clock);
double clockNow();

void setLastError(ovrResult result, const char* text);
// The live session for a handle, or null with `*error` set (not initialised,
// unknown or ended session) and the last error recorded.
Session* findSession(ovrSession handle, ovrResult* error);
SwapChain* findSwapChain(ovrTextureSwapChain handle);
void releaseSwapChain(SwapChain& chain);
void endSession(Session& session);

// Tracking (sim_tracking.cpp).
ovrPosef idleHeadPose(double wallSeconds);
ovrPosef roomHeadPose(double time);
float headingOf(const ovrQuatf& q);
void recenter(Session& session);
ovrPosef calibratedOrigin(const Session& session);
ovrTrackingState trackingState(const Session& session, double time);
double predictedDisplayTime(const Session& session, long long frameIndex);

void recordFrame(const SimHmdFrame& frame);

} // namespace simhmd
