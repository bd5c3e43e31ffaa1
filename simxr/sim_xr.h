// Internal state of the simulated OpenXR runtime, shared by its parts. Every entry
// takes the one lock (Entry) for its whole call, except xrWaitFrame's sleep.
#pragma once

#include <windows.h>
// openxr_platform.h names IUnknown, which WIN32_LEAN_AND_MEAN leaves out.
#include <unknwn.h>

#include <GL/gl.h>

#define XR_USE_PLATFORM_WIN32
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "simxr/simxr_control.h"

namespace simxr {

// Handles carry their kind in the top bits and are never reused, so a stale or
// foreign handle is recognised, never dereferenced.
enum Kind : uint64_t { KIND_INSTANCE = 1, KIND_SESSION, KIND_SPACE, KIND_SWAPCHAIN, KIND_ACTION_SET, KIND_ACTION };

// A handle as the runtime keeps it: its 64-bit value. OpenXR's handle types are
// 64-bit integers in a 32-bit build and pointers in a 64-bit one; a Handle is made
// from either, and as<T>() gives it back as the type an application is handed.
class Handle {
public:
    Handle(uint64_t value = 0) : value_(value) { }
    template <typename T, typename = std::enable_if_t<std::is_pointer_v<T>>>
    Handle(T handle) : value_(reinterpret_cast<uintptr_t>(handle))
    {
    }
    uint64_t value() const { return value_; }
    template <typename T>
    T as() const
    {
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(static_cast<uintptr_t>(value_));
        else
            return static_cast<T>(value_);
    }
    friend bool operator==(Handle a, Handle b) { return a.value_ == b.value_; }
    friend bool operator!=(Handle a, Handle b) { return a.value_ != b.value_; }
    friend bool operator<(Handle a, Handle b) { return a.value_ < b.value_; }

private:
    uint64_t value_;
};

struct Instance {
    XrVersion apiVersion = 0;
    bool localFloor = false; // 1.1, or XR_EXT_local_floor enabled
    bool graphicsRequirementsQueried = false;
    std::deque<XrEventDataBuffer> events;
};

struct Session {
    Handle instance;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    XrSessionState state = XR_SESSION_STATE_UNKNOWN;
    bool running = false;
    bool exitRequested = false;
    bool lossPending = false;
    XrViewConfigurationType viewConfiguration = XR_VIEW_CONFIGURATION_TYPE_MAX_ENUM;
    bool waited = false;    // a successful xrWaitFrame not yet followed by a begin
    bool frameOpen = false; // begun and not ended
    XrTime lastPredicted = 0;
    XrTime waitedPredicted = 0;
    XrTime begunPredicted = 0;
    uint64_t framesEnded = 0;
    bool actionSetsAttached = false;
    std::vector<Handle> syncedSets;
};

struct Space {
    Handle session;
    XrReferenceSpaceType type = XR_REFERENCE_SPACE_TYPE_VIEW;
    XrPosef pose{}; // poseInReferenceSpace
};

struct Swapchain {
    Handle session;
    int64_t format = 0;
    uint32_t width = 0, height = 0;
    GLuint textures[SIMXR_IMAGE_COUNT] = {};
    std::deque<int> acquired; // oldest first
    bool waitedFront = false; // the oldest acquired image was waited on
    int nextAcquire = 0;
    int lastReleased = -1;
    std::vector<unsigned char> releasedTexels; // of lastReleased, when captured
};

struct ActionSet {
    Handle instance;
    std::string name, localizedName;
    bool attached = false;
};

struct Action {
    Handle actionSet;
    std::string name, localizedName;
    XrActionType type = XR_ACTION_TYPE_BOOLEAN_INPUT;
    std::vector<XrPath> subactionPaths;
    bool active = false, state = false, changed = false;
    XrTime lastChange = 0;
};

struct Binding {
    XrPath profile;
    Handle action;
    XrPath path;
};

struct Scheduled {
    SimXrEvent event;
    unsigned int polls;
    Handle session;
};

struct State {
    // Set by the first simxr_* call of the process, never cleared: until then nobody
    // drives the head, and it looks around by itself (see headAt).
    bool controlled = false;
    // Settings (simxr_Reset restores them).
    XrPosef head{};
    SimXrPoseFunction headFunction = nullptr;
    void* headUser = nullptr;
    XrSpaceLocationFlags trackingFlags = 0;
    bool viewFlagsSet = false; // else the views have trackingFlags
    XrViewStateFlags viewFlags = 0;
    bool eyeInHeadSet[2] = {};
    XrPosef eyeInHead[2] = {};
    uint32_t viewWidth[2] = {}, viewHeight[2] = {};
    uint32_t maxImageWidth = 0, maxImageHeight = 0;
    bool stageSupported = true;
    bool localFloorExtension = true;
    std::vector<int64_t> formats;
    bool eventFlood = false;
    unsigned int floodSerial = 0;
    unsigned int exitStoppingPolls = 0; // SIMXR_NEVER: no STOPPING after an exit request
    bool imagesNeverReady = false;
    XrTime forcedPredictedTime = 0;
    unsigned int forcedPredictedCount = 0;
    XrVersion maxApiVersion = 0;
    SimXrClockMode clockMode = SIMXR_CLOCK_MANUAL;
    XrTime manualTime = 0;
    XrTime wallOffset = 0;
    bool autoReady = true;
    unsigned int readyPolls = 0;
    XrSessionState focusTarget = XR_SESSION_STATE_FOCUSED;
    bool shouldRender = true;
    unsigned int selectHands = 0;
    std::string interactionProfile;
    bool texelCapture = true;
    std::map<std::string, std::pair<XrResult, int>> failures;
    std::map<std::string, std::pair<XrResult, int>> answers;
    XrPosef localOrigin{}; // room pose of LOCAL; LOCAL_FLOOR is the same at y = 0

    // Objects.
    uint64_t nextSerial = 1;
    std::map<Handle, Instance> instances;
    std::map<Handle, Session> sessions;
    std::map<Handle, Space> spaces;
    std::map<Handle, Swapchain> swapchains;
    std::map<Handle, ActionSet> actionSets;
    std::map<Handle, Action> actions;
    std::vector<Binding> bindings; // suggested, per instance through their actions
    std::vector<std::string> paths;
    std::vector<Scheduled> scheduled;
    Handle latestSession;
    SimXrSessionInfo latestInfo{};

    // Logs.
    std::vector<SimXrCall> calls;
    std::vector<SimXrViolation> violations;
    std::vector<SimXrFrame> frames;
    std::vector<unsigned char> frameTexels[2];
    int frameTexelSize[2][2] = {};
    std::map<Handle, SimXrSwapchainInfo> swapchainInfos;
};

State& state();
std::mutex& lock();
void resetSettings();

Handle newHandle(Kind kind);
bool isKind(Handle handle, Kind kind);

// One runtime call: records itself with its result when it returns.
class Entry {
public:
    Entry(const char* function, Handle handle);
    ~Entry();
    // A forced failure for this function, if one is pending.
    bool forced(XrResult* result);
    // XR_SUCCESS becomes a pending answer (simxr_AnswerCall) for this function.
    XrResult ret(XrResult result);
    XrResult violation(XrResult result, const char* rule);
    // What the call record keeps of the arguments (SimXrCall::argument).
    void noteArgument(int64_t argument) { argument_ = argument; }

    std::unique_lock<std::mutex> guard;

private:
    const char* function_;
    Handle handle_;
    int64_t argument_ = 0;
    XrResult result_ = XR_SUCCESS;
};

// Returns `r` from the calling entry when a forced failure is pending.
#define SIMXR_FORCED(entry) \
    do { \
        XrResult forcedResult; \
        if ((entry).forced(&forcedResult)) \
            return (entry).ret(forcedResult); \
    } while (0)

XrTime now();
XrTime displayPeriod();
XrPosef headAt(XrTime time);
XrPosef multiply(const XrPosef& a, const XrPosef& b); // a then b in a's frame
XrPosef inverse(const XrPosef& p);
bool validPose(const XrPosef& p);
XrPosef yawOnly(const XrPosef& p);
// Room pose of a space's origin at a time (VIEW follows the head).
XrPosef spaceInRoom(const Space& space, XrTime time);
XrFovf eyeFov(int eye);
XrPosef eyeInHead(int eye);

void queueEvent(Handle instance, const XrEventDataBuffer& event);
void queueState(Handle session, XrSessionState state);
void queueRecenter();
void queueFloodEvent(Handle instance); // simxr_SetEventFlood's next made-up event
void runSchedule();                    // after an empty poll
void destroySession(Handle session);
void destroySwapchain(Handle swapchain);
void destroyActionSet(Handle set);
void updateLatestInfo();

// Makes the session's context current on this thread while alive, when another
// (or none) is; restores the previous one. ok() false when it could not.
class SessionContext {
public:
    explicit SessionContext(const Session& session);
    ~SessionContext();
    bool ok() const { return ok_; }

private:
    HDC previousDc_;
    HGLRC previousContext_;
    bool switched_ = false;
    bool ok_ = false;
};

bool pathString(XrPath path, std::string* out);
bool validPathString(const char* s);
XrPath intern(const std::string& s);

// Entry points looked up by name, per part of the runtime.
PFN_xrVoidFunction instanceFunction(const char* name);
PFN_xrVoidFunction sessionFunction(const char* name);
PFN_xrVoidFunction swapchainFunction(const char* name);
PFN_xrVoidFunction actionFunction(const char* name);
PFN_xrVoidFunction controlFunction(const char* name);

} // namespace simxr
