// The runtime's state, its call records, clock, pose arithmetic, event queue, the
// negotiation with the loader and the control API.
#include "simxr/sim_xr.h"

#include <openxr/openxr_loader_negotiation.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace simxr {

namespace {

// 1e9 / 90 cut to whole nanoseconds, so 90 periods add up to 999,999,990 ns, 10 ns short of a
// second.
const XrTime period = 11111111; // ns, 90 Hz
// Applied to the call list and the violation list separately. Once a list is full, later records
// are dropped and the earliest stay until the list is cleared.
const size_t maxRecords = 200000;

// Text that does not fit is cut and still zero-terminated; a null source gives an empty string.
void copyName(char* to, size_t size, const char* from) { snprintf(to, size, "%s", from ? from : ""); }

} // namespace

// The static is built on first use, so the settings initialiser further down can call this while
// the module's other statics are still being set up. No lock is taken here: Entry and Control hold
// lock() around their use of the result.
State& state()
{
    static State s;
    return s;
}

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

// Restores settings and empties the schedule and the records. Live instances, sessions, spaces and
// swapchains stay, as do the interned paths, the handle serial and the controlled flag. The
// environment variables are read again each time, so a reset brings their effect back instead of
// the built-in defaults.
void resetSettings()
{
    State& s = state();
    s.head = XrPosef{{0, 0, 0, 1}, {0, 1.675f, 0}};
    s.headFunction = nullptr;
    s.headUser = nullptr;
    s.trackingFlags = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
                      XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
    s.viewFlagsSet = false;
    s.viewFlags = 0;
    for (int eye = 0; eye < 2; ++eye) {
        s.eyeInHeadSet[eye] = false;
        s.viewWidth[eye] = 1344;
        s.viewHeight[eye] = 1600;
    }
    s.maxImageWidth = s.maxImageHeight = 4096;
    s.stageSupported = true;
    s.localFloorExtension = true;
    s.formats = {0x8C43 /* GL_SRGB8_ALPHA8 */, 0x8058 /* GL_RGBA8 */};
    // A child process of a test (the live check) takes its formats from here.
    if (const char* list = getenv("SIMXR_SWAPCHAIN_FORMATS")) {
        // Once the variable is set the built-in pair is gone, even if the text yields no number at
        // all; the list is then empty.
        s.formats.clear();
        for (const char* p = list; *p;) {
            char* end = nullptr;
            // Base 0 takes decimal and 0x notation alike: "0x8C43,32856" gives 0x8C43 and 0x8058.
            // Text that does not start a number leaves end at p, which ends the loop and keeps the
            // formats read so far.
            const long long format = strtoll(p, &end, 0);
            if (end == p)
                break;
            s.formats.push_back(format);
            p = *end == ',' ? end + 1 : end;
        }
    }
    s.eventFlood = false;
    s.exitStoppingPolls = 0;
    s.imagesNeverReady = false;
    s.forcedPredictedCount = 0;
    s.maxApiVersion = XR_MAKE_VERSION(1, 1, 0xffffffffu);
    s.clockMode = SIMXR_CLOCK_MANUAL;
    // 100 s in nanoseconds. OpenXR treats times of zero or below as invalid, so the manual clock
    // has to start above zero.
    s.manualTime = 100ll * 1000000000ll;
    s.autoReady = true;
    s.readyPolls = 0;
    s.focusTarget = XR_SESSION_STATE_FOCUSED;
    s.shouldRender = true;
    s.selectHands = 0;
    s.interactionProfile = "/interaction_profiles/khr/simple_controller";
    s.texelCapture = true;
    s.failures.clear();
    s.answers.clear();
    // A child process's failing calls, "xrGetSystem=-35,xrCreateSession=-38": every
    // call of each fails so.
    if (const char* list = getenv("SIMXR_FAIL_CALLS")) {
        for (const char* p = list; *p;) {
            const char* equals = strchr(p, '=');
            if (!equals)
                break;
            char* end = nullptr;
            const long result = strtol(equals + 1, &end, 10);
            // A count of -1 is not positive, so forced() does not count it down and the entry
            // lasts until the next reset. In "xrGetSystem=-35" the key is the text before the
            // equals sign and the result is -35.
            s.failures[std::string(p, equals)] = {XrResult(result), -1};
            p = *end == ',' ? end + 1 : end;
        }
    }
    // Equal to the default head pose above, so an unmoved head sits exactly at the origin of LOCAL
    // space. Change the two together.
    s.localOrigin = XrPosef{{0, 0, 0, 1}, {0, 1.675f, 0}};
    s.scheduled.clear();
    s.calls.clear();
    s.violations.clear();
    s.frames.clear();
    for (auto& t : s.frameTexels)
        t.clear();
    memset(s.frameTexelSize, 0, sizeof s.frameTexelSize);
}

// The kind fills the top byte and a serial shared by every kind fills the lower 56 bits: kind 2
// with serial 5 gives 0x0200000000000005. Since resetSettings leaves the serial alone, a handle
// kept from before a reset cannot turn up again for a new object.
Handle newHandle(Kind kind) { return (uint64_t(kind) << 56) | state().nextSerial++; }

// Tests the tag only. A destroyed object's handle still passes, so liveness needs a lookup in the
// matching map.
bool isKind(Handle handle, Kind kind) { return (handle.value() >> 56) == kind; }

// Takes lock() for the length of a runtime call. The mutex is not recursive, so code holding this
// guard must not enter another runtime or control function on the same thread.
Entry::Entry(const char* function, Handle handle) : guard(lock()), function_(function), handle_(handle) { }

// Writes the call record when the entry goes out of scope, with the result last given to ret().
// The body may have released the guard in the meantime, so it is taken again before shared state
// is touched; as a member, it is released only after this body has run.
Entry::~Entry()
{
    if (!guard.owns_lock())
        guard.lock();
    State& s = state();
    if (s.calls.size() < maxRecords) {
        SimXrCall call{};
        copyName(call.function, sizeof call.function, function_);
        call.result = result_;
        call.handle = handle_.value();
        call.argument = argument_;
        s.calls.push_back(call);
    }
    updateLatestInfo();
}

// Looks up a planned failure and uses up one of its counts. With a count of 2 the first call
// lowers it to 1, the second to 0, which erases the entry, and the third call finds nothing. The
// result is only handed to the caller here; it enters the call record when it is passed to ret().
bool Entry::forced(XrResult* result)
{
    auto it = state().failures.find(function_);
    if (it == state().failures.end())
        return false;
    *result = it->second.first;
    if (it->second.second > 0 && --it->second.second == 0)
        state().failures.erase(it);
    return true;
}

// Stores the result for the call record, first swapping XR_SUCCESS for a planned answer if there
// is one. Unlike forced(), this acts at the end, so whatever the entry has already done stands.
// Errors pass unchanged and use up none of the answer's count.
XrResult Entry::ret(XrResult result)
{
    if (result == XR_SUCCESS) {
        auto it = state().answers.find(function_);
        if (it != state().answers.end()) {
            result = it->second.first;
            if (it->second.second > 0 && --it->second.second == 0)
                state().answers.erase(it);
        }
    }
    result_ = result;
    return result;
}

// Notes the broken rule and then goes through ret(), so the same result also appears in the call
// record. When the violation list is full the result is still returned as usual.
XrResult Entry::violation(XrResult result, const char* rule)
{
    State& s = state();
    if (s.violations.size() < maxRecords) {
        SimXrViolation v{};
        copyName(v.function, sizeof v.function, function_);
        copyName(v.rule, sizeof v.rule, rule);
        v.result = result;
        s.violations.push_back(v);
    }
    return ret(result);
}

XrTime displayPeriod() { return period; }

// Nanoseconds from whichever clock is selected. It reads shared settings, so the caller must hold
// lock().
XrTime now()
{
    State& s = state();
    if (s.clockMode == SIMXR_CLOCK_MANUAL)
        return s.manualTime;
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    // Floating point keeps the product from overflowing: with a 10 MHz counter, ticks times 1e9
    // would pass the 64-bit signed limit after about 15 minutes of uptime.
    const long double ns = (long double)counter.QuadPart * 1e9L / (long double)frequency.QuadPart;
    return XrTime(ns) + s.wallOffset;
}

namespace {

// The idle look-around of a process that never drives the runtime, by the wall
// clock: the simulated headset's (simhmd_control.h), the same turns and periods.
XrPosef idleHead()
{
    // Fixed at the first call, so the motion starts at t = 0 with the head level and facing
    // straight ahead.
    static const LONGLONG base = [] {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return counter.QuadPart;
    }();
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    const double t = double(counter.QuadPart - base) / double(frequency.QuadPart);
    const double pi = 3.14159265358979323846;
    // Swings 35 degrees to either side every 20 s, while the pitch swings 12 degrees every 13 s.
    // At t = 5 s the sine is 1 and the head is turned 35 degrees to the left. The combined motion
    // repeats after 260 s.
    const double yaw = 35.0 * pi / 180.0 * sin(2.0 * pi * t / 20.0);
    const double pitch = 12.0 * pi / 180.0 * sin(2.0 * pi * t / 13.0);
    const double cy = cos(0.5 * yaw), sy = sin(0.5 * yaw), cp = cos(0.5 * pitch), sp = sin(0.5 * pitch);
    // Yaw about +Y, then pitch about the turned X.
    return XrPosef{{float(cy * sp), float(sy * cp), float(-sy * sp), float(cy * cp)}, {0, 1.675f, 0}};
}

} // namespace

// The idle motion lasts until the first control call of any sort, even a plain query such as
// simxr_GetTime, because constructing a Control sets the flag. A reset does not bring it back.
XrPosef headAt(XrTime time)
{
    State& s = state();
    if (!s.controlled)
        return idleHead();
    XrPosef pose = s.head;
    // The function receives the fixed head pose as a starting value and may change all or part of
    // it. It runs while the caller holds lock(), so calling the runtime or the control API from
    // inside it would block on that same mutex.
    if (s.headFunction)
        s.headFunction(s.headUser, time, &pose);
    return pose;
}

namespace {

// Hamilton product: the resulting rotation applies b first and then a, so the order of the
// arguments matters.
XrQuaternionf qmul(const XrQuaternionf& a, const XrQuaternionf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Computes q * v * conjugate(q). The conjugate equals the inverse only for a unit quaternion; any
// other length would also scale the vector by the length squared.
XrVector3f rotate(const XrQuaternionf& q, const XrVector3f& v)
{
    const XrQuaternionf p{v.x, v.y, v.z, 0};
    const XrQuaternionf c{-q.x, -q.y, -q.z, q.w};
    const XrQuaternionf r = qmul(qmul(q, p), c);
    return {r.x, r.y, r.z};
}

} // namespace

// Takes b, given in a's frame, into the frame a is given in. With a at height 1.675 and turned 90
// degrees about +Y, a b placed at (0, 0, -1) lands at (-1, 1.675, 0).
XrPosef multiply(const XrPosef& a, const XrPosef& b)
{
    const XrVector3f t = rotate(a.orientation, b.position);
    return {qmul(a.orientation, b.orientation), {a.position.x + t.x, a.position.y + t.y, a.position.z + t.z}};
}

// Relies on a unit orientation, as rotate does. Multiplying a pose by its inverse gives the
// identity, up to rounding.
XrPosef inverse(const XrPosef& p)
{
    const XrQuaternionf c{-p.orientation.x, -p.orientation.y, -p.orientation.z, p.orientation.w};
    const XrVector3f t = rotate(c, p.position);
    return {c, {-t.x, -t.y, -t.z}};
}

// The finite check is needed for the position, which the length test does not look at. The
// quaternion's length may be off by one hundredth, from 0.99 to 1.01, which leaves room for float
// rounding in the application.
bool validPose(const XrPosef& p)
{
    const float v[7] = {p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w,
                        p.position.x,    p.position.y,    p.position.z};
    for (float f : v)
        if (!isfinite(f))
            return false;
    const float n = sqrtf(p.orientation.x * p.orientation.x + p.orientation.y * p.orientation.y +
                          p.orientation.z * p.orientation.z + p.orientation.w * p.orientation.w);
    return fabsf(n - 1.0f) <= 0.01f;
}

XrPosef yawOnly(const XrPosef& p)
{
    // The heading of the forward (-Z) axis projected on the floor.
    const XrVector3f f = rotate(p.orientation, {0, 0, -1});
    // Looking ahead, f is (0, 0, -1) and the yaw is 0; looking along -X, f is (-1, 0, 0) and
    // atan2f(1, 0) gives 90 degrees. Pitch and roll drop out, while the position, height included,
    // is kept.
    const float yaw = atan2f(-f.x, -f.z);
    return {{0, sinf(yaw / 2), 0, cosf(yaw / 2)}, p.position};
}

// Resolves a space to room coordinates, where y = 0 is the floor. Only VIEW depends on the time.
// Types without a case, STAGE among them, use the room's own origin. The space's pose goes on the
// right of the product because it is an offset within the reference frame.
XrPosef spaceInRoom(const Space& space, XrTime time)
{
    State& s = state();
    XrPosef origin{{0, 0, 0, 1}, {0, 0, 0}};
    switch (space.type) {
    case XR_REFERENCE_SPACE_TYPE_VIEW:
        origin = headAt(time);
        break;
    case XR_REFERENCE_SPACE_TYPE_LOCAL:
        origin = s.localOrigin;
        break;
    case XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR:
        origin = s.localOrigin;
        origin.position.y = 0;
        break;
    default:
        break;
    }
    return multiply(origin, space.pose);
}

XrFovf eyeFov(int eye)
{
    // Tangents turned into angles: about 49.7 degrees outward, 46.7 towards the nose and 53.1 up
    // and down. XrFovf is ordered left, right, up, down with left and down negative, so the right
    // eye is the left one mirrored.
    const float outward = atanf(1.18f), nasal = atanf(1.06f), vertical = atanf(1.3333334f);
    return eye == 0 ? XrFovf{-outward, nasal, vertical, -vertical} : XrFovf{-nasal, outward, vertical, -vertical};
}

// Without an override the eyes sit 64 mm apart, level with the head and parallel to it.
XrPosef eyeInHead(int eye)
{
    if (state().eyeInHeadSet[eye])
        return state().eyeInHead[eye];
    return {{0, 0, 0, 1}, {eye == 0 ? -0.032f : 0.032f, 0, 0}};
}

// An event for an instance that is no longer live is dropped silently.
void queueEvent(Handle instance, const XrEventDataBuffer& event)
{
    auto it = state().instances.find(instance);
    if (it != state().instances.end())
        it->second.events.push_back(event);
}

// The session's state changes at once, before the application has polled the event, so the runtime
// can be several states ahead of what the application knows. Whether a transition is legal is not
// checked here; that is left to the caller.
void queueState(Handle sessionHandle, XrSessionState newState)
{
    auto it = state().sessions.find(sessionHandle);
    if (it == state().sessions.end())
        return;
    it->second.state = newState;
    XrEventDataBuffer buffer{};
    // The concrete event is written over the front of the zeroed buffer, which is the form in
    // which queues hold every type of event.
    auto* e = reinterpret_cast<XrEventDataSessionStateChanged*>(&buffer);
    e->type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
    e->next = nullptr;
    e->session = sessionHandle.as<XrSession>();
    e->state = newState;
    e->time = now();
    queueEvent(it->second.instance, buffer);
}

// Moves the LOCAL origin to the head's heading and floor position but keeps its height, so
// recentering while crouched does not lower the space. A head at (1, 1.2, 2) leaves the origin at
// (1, 1.675, 2). The origin has already moved when the events are queued.
void queueRecenter()
{
    State& s = state();
    const XrPosef head = yawOnly(headAt(now()));
    s.localOrigin.orientation = head.orientation;
    s.localOrigin.position.x = head.position.x;
    s.localOrigin.position.z = head.position.z;
    for (auto& [handle, instance] : s.instances) {
        for (XrReferenceSpaceType type : {XR_REFERENCE_SPACE_TYPE_LOCAL, XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR}) {
            // LOCAL_FLOOR follows the same origin, but an instance without that space type must
            // not be told about it.
            if (type == XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR && !instance.localFloor)
                continue;
            for (auto& [sessionHandle, session] : s.sessions) {
                if (session.instance != handle)
                    continue;
                XrEventDataBuffer buffer{};
                auto* e = reinterpret_cast<XrEventDataReferenceSpaceChangePending*>(&buffer);
                e->type = XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING;
                e->next = nullptr;
                e->session = sessionHandle.as<XrSession>();
                e->referenceSpaceType = type;
                e->changeTime = now();
                // Says that the offset between the old and new origin is not given; the identity
                // below only fills the field.
                e->poseValid = XR_FALSE;
                e->poseInPreviousSpace = XrPosef{{0, 0, 0, 1}, {0, 0, 0}};
                instance.events.push_back(buffer);
            }
        }
    }
}

// Queues one event per call, cycling through three types by a serial that is shared between
// instances and not restarted by a reset.
void queueFloodEvent(Handle instance)
{
    State& s = state();
    Handle session;
    // With several sessions on the instance, the last in map order is used; with none, the handle
    // stays null.
    for (auto& [handle, live] : s.sessions)
        if (live.instance == instance)
            session = handle;
    XrEventDataBuffer buffer{};
    switch (s.floodSerial++ % 3) {
    case 0: {
        auto* e = reinterpret_cast<XrEventDataInteractionProfileChanged*>(&buffer);
        e->type = XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED;
        e->session = session.as<XrSession>();
        break;
    }
    case 1:
        // A type from an extension the application never enabled.
        buffer.type = static_cast<XrStructureType>(1000999000);
        break;
    default: {
        // A state event needs a live session to read the state from, and at() below would throw
        // without one. The serial has already moved on, so the next call continues with the next
        // type.
        if (session == Handle())
            return;
        auto* e = reinterpret_cast<XrEventDataSessionStateChanged*>(&buffer);
        e->type = XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED;
        e->session = session.as<XrSession>();
        // Repeats the state the session is already in. Unlike queueState, this changes nothing in
        // the session.
        e->state = s.sessions.at(session).state;
        e->time = now();
        break;
    }
    }
    queueEvent(instance, buffer);
}

// Counts every scheduled event down by one and then carries out those that have reached zero, in
// the order they were scheduled. An event set for 3 polls fires on the third run; one set for 0
// fires on the next.
void runSchedule()
{
    State& s = state();
    std::vector<Scheduled> due;
    for (auto it = s.scheduled.begin(); it != s.scheduled.end();) {
        if (it->polls > 0)
            --it->polls;
        if (it->polls == 0) {
            due.push_back(*it);
            it = s.scheduled.erase(it);
        } else {
            ++it;
        }
    }
    for (const Scheduled& d : due) {
        // Looked up afresh for each event, because the session may have been destroyed since
        // scheduling or changed by an event just before it. Apart from a recenter, events whose
        // session is gone have no effect.
        auto session = s.sessions.find(d.session);
        const bool alive = session != s.sessions.end();
        switch (d.event) {
        case SIMXR_EVENT_READY:
            if (alive && session->second.state == XR_SESSION_STATE_IDLE && !session->second.running)
                queueState(d.session, XR_SESSION_STATE_READY);
            break;
        case SIMXR_EVENT_EXIT_REQUEST:
            // The flag makes a second request do nothing, and simxr_SetFocusTarget skips a session
            // that carries it.
            if (alive && session->second.running && !session->second.exitRequested) {
                session->second.exitRequested = true;
                queueState(d.session, XR_SESSION_STATE_STOPPING);
            }
            break;
        case SIMXR_EVENT_STOP:
            if (alive && session->second.running && session->second.state != XR_SESSION_STATE_STOPPING)
                queueState(d.session, XR_SESSION_STATE_STOPPING);
            break;
        case SIMXR_EVENT_LOSS_PENDING:
            // Needs a live session but not a running one, and fires once per session.
            if (alive && !session->second.lossPending) {
                session->second.lossPending = true;
                queueState(d.session, XR_SESSION_STATE_LOSS_PENDING);
            }
            break;
        case SIMXR_EVENT_RECENTER:
            queueRecenter();
            break;
        case SIMXR_EVENT_INSTANCE_LOSS_PENDING:
            if (alive) {
                XrEventDataBuffer buffer{};
                auto* e = reinterpret_cast<XrEventDataInstanceLossPending*>(&buffer);
                e->type = XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING;
                e->next = nullptr;
                // The loss is announced for one display period ahead.
                e->lossTime = now() + displayPeriod();
                queueEvent(session->second.instance, buffer);
            }
            break;
        }
    }
}

void updateLatestInfo()
{
    State& s = state();
    auto it = s.sessions.find(s.latestSession);
    if (it == s.sessions.end()) {
        // Only the alive flag is cleared. The other fields keep the values of the last update, so
        // a test can still read the state and frame count of a session that has been destroyed.
        s.latestInfo.alive = 0;
        return;
    }
    const Session& x = it->second;
    s.latestInfo.session = s.latestSession.as<XrSession>();
    s.latestInfo.alive = 1;
    s.latestInfo.state = x.state;
    s.latestInfo.running = x.running;
    s.latestInfo.viewConfiguration = x.viewConfiguration;
    s.latestInfo.framesEnded = x.framesEnded;
}

// Makes the session's GL context current for the life of this object. If it already is, nothing is
// switched and nothing is restored later. Current contexts belong to a thread, so construct and
// destroy it on the same one.
SessionContext::SessionContext(const Session& session)
    : previousDc_(wglGetCurrentDC()), previousContext_(wglGetCurrentContext())
{
    if (previousContext_ == session.context) {
        ok_ = true;
        return;
    }
    ok_ = wglMakeCurrent(session.dc, session.context) != FALSE;
    switched_ = ok_;
}

SessionContext::~SessionContext()
{
    // Skipped unless the constructor really switched. A null previous context is restored as well,
    // which leaves the thread with none current.
    if (switched_)
        wglMakeCurrent(previousDc_, previousContext_);
}

// Accepts an absolute path without a trailing slash that fits XR_MAX_PATH_LENGTH with its
// terminator. The loop checks a component when it reaches the slash or end behind it, so
// "/user//hand" fails on an empty component and "/user/../hand" on the dots.
bool validPathString(const char* s)
{
    if (!s || s[0] != '/')
        return false;
    const size_t n = strlen(s);
    if (n < 2 || n >= XR_MAX_PATH_LENGTH || s[n - 1] == '/')
        return false;
    const char* component = s + 1;
    for (const char* p = s + 1;; ++p) {
        if (*p == '/' || *p == 0) {
            const size_t len = size_t(p - component);
            if (len == 0 || (len == 1 && component[0] == '.') ||
                (len == 2 && component[0] == '.' && component[1] == '.'))
                return false;
            if (*p == 0)
                return true;
            component = p + 1;
            continue;
        }
        const char c = *p;
        // Upper case is not allowed: "/User" is refused at the U.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.'))
            return false;
    }
}

// A path's value is its position in the list plus one, which keeps 0 free for XR_NULL_PATH. The
// first string gets 1, the same string again gets 1, a new one gets 2. Entries must therefore not
// be removed or reordered. The syntax is not checked here.
XrPath intern(const std::string& str)
{
    auto& paths = state().paths;
    for (size_t i = 0; i < paths.size(); ++i)
        if (paths[i] == str)
            return XrPath(i + 1);
    paths.push_back(str);
    return XrPath(paths.size());
}

// Undoes intern. For the null path or a number not handed out yet it returns false and leaves the
// output as it was.
bool pathString(XrPath path, std::string* out)
{
    const auto& paths = state().paths;
    if (path == XR_NULL_PATH || path > paths.size())
        return false;
    *out = paths[size_t(path - 1)];
    return true;
}

namespace {

XRAPI_ATTR XrResult XRAPI_CALL getInstanceProcAddr(XrInstance instance, const char* name, PFN_xrVoidFunction* function)
{
    Entry e("xrGetInstanceProcAddr", instance);
    if (!name || !function)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "name and function must not be null");
    *function = nullptr;
    // The loader looks every function up before an instance exists.
    if (instance != XR_NULL_HANDLE && !state().instances.count(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (!strcmp(name, "xrGetInstanceProcAddr"))
        *function = reinterpret_cast<PFN_xrVoidFunction>(getInstanceProcAddr);
    if (!*function)
        *function = instanceFunction(name);
    if (!*function)
        *function = sessionFunction(name);
    if (!*function)
        *function = swapchainFunction(name);
    if (!*function)
        *function = actionFunction(name);
    // Control names resolve only without an instance. Asked for with a live instance, the same
    // name ends as XR_ERROR_FUNCTION_UNSUPPORTED.
    if (!*function && instance == XR_NULL_HANDLE)
        *function = controlFunction(name);
    return e.ret(*function ? XR_SUCCESS : XR_ERROR_FUNCTION_UNSUPPORTED);
}

} // namespace

} // namespace simxr

using namespace simxr;

extern "C" XRAPI_ATTR XrResult XRAPI_CALL xrNegotiateLoaderRuntimeInterface(const XrNegotiateLoaderInfo* loaderInfo,
                                                                            XrNegotiateRuntimeRequest* runtimeRequest)
{
    // Structure types, versions and sizes must match exactly, while the version ranges only have
    // to overlap: the loader's interface range must include the current version, and its API range
    // must touch 1.0 to 1.1. A refusal leaves the request unwritten.
    if (!loaderInfo || !runtimeRequest || loaderInfo->structType != XR_LOADER_INTERFACE_STRUCT_LOADER_INFO ||
        loaderInfo->structVersion != XR_LOADER_INFO_STRUCT_VERSION ||
        loaderInfo->structSize != sizeof(XrNegotiateLoaderInfo) ||
        runtimeRequest->structType != XR_LOADER_INTERFACE_STRUCT_RUNTIME_REQUEST ||
        runtimeRequest->structVersion != XR_RUNTIME_INFO_STRUCT_VERSION ||
        runtimeRequest->structSize != sizeof(XrNegotiateRuntimeRequest) ||
        loaderInfo->minInterfaceVersion > XR_CURRENT_LOADER_RUNTIME_VERSION ||
        loaderInfo->maxInterfaceVersion < XR_CURRENT_LOADER_RUNTIME_VERSION ||
        loaderInfo->minApiVersion > XR_MAKE_VERSION(1, 1, 0xffffffffu) ||
        loaderInfo->maxApiVersion < XR_MAKE_VERSION(1, 0, 0))
        return XR_ERROR_INITIALIZATION_FAILED;
    runtimeRequest->runtimeInterfaceVersion = XR_CURRENT_LOADER_RUNTIME_VERSION;
    // Fixed at 1.1; the limit set with simxr_SetMaxApiVersion is not consulted during negotiation.
    runtimeRequest->runtimeApiVersion = XR_API_VERSION_1_1;
    runtimeRequest->getInstanceProcAddr = getInstanceProcAddr;
    return XR_SUCCESS;
}

// ---------------------------------------------------------------------------
// Control API: reached only through getInstanceProcAddr with no instance.

namespace {

// Opened first in each control function. The lock is held before the flag is set, and the session
// snapshot is refreshed before the lock is released. As the mutex is not recursive, control
// functions must not call one another.
struct Control {
    Control() : guard(lock()) { state().controlled = true; }
    ~Control() { updateLatestInfo(); }
    std::lock_guard<std::mutex> guard;
};

// Settings hold their defaults before the first call.
const bool initialised = [] {
    // Called directly, not through simxr_Reset: a Control would set the controlled flag and end
    // the idle head motion before anyone had asked for it.
    resetSettings();
    return true;
}();

} // namespace

extern "C" {

void SIMXR_CALL simxr_Reset(void)
{
    Control c;
    resetSettings();
}

// A null pose keeps the current fixed pose and only removes the pose function, which would
// otherwise go on overriding it.
void SIMXR_CALL simxr_SetHeadPose(const XrPosef* roomPose)
{
    Control c;
    if (roomPose)
        state().head = *roomPose;
    state().headFunction = nullptr;
}

void SIMXR_CALL simxr_SetHeadPoseFunction(SimXrPoseFunction function, void* user)
{
    Control c;
    state().headFunction = function;
    state().headUser = user;
}

void SIMXR_CALL simxr_SetTrackingFlags(XrSpaceLocationFlags flags)
{
    Control c;
    state().trackingFlags = flags;
}

void SIMXR_CALL simxr_SetRecommendedViewSize(uint32_t width, uint32_t height)
{
    Control c;
    for (int eye = 0; eye < 2; ++eye) {
        state().viewWidth[eye] = width;
        state().viewHeight[eye] = height;
    }
}

void SIMXR_CALL simxr_SetEyeRecommendedViewSize(int eye, uint32_t width, uint32_t height)
{
    Control c;
    if (eye < 0 || eye > 1)
        return;
    state().viewWidth[eye] = width;
    state().viewHeight[eye] = height;
}

void SIMXR_CALL simxr_SetMaxImageSize(uint32_t width, uint32_t height)
{
    Control c;
    state().maxImageWidth = width;
    state().maxImageHeight = height;
}

void SIMXR_CALL simxr_SetViewStateFlags(XrViewStateFlags flags)
{
    Control c;
    // A separate flag lets a test set the value 0, which could not otherwise be told from "not
    // set".
    state().viewFlagsSet = true;
    state().viewFlags = flags;
}

void SIMXR_CALL simxr_SetEyeInHead(int eye, const XrPosef* pose)
{
    Control c;
    if (eye < 0 || eye > 1)
        return;
    // A null pose goes back to the default offset of eyeInHead.
    state().eyeInHeadSet[eye] = pose != nullptr;
    if (pose)
        state().eyeInHead[eye] = *pose;
}

void SIMXR_CALL simxr_SetLocalFloorExtension(int offered)
{
    Control c;
    state().localFloorExtension = offered != 0;
}

void SIMXR_CALL simxr_SetSwapchainFormats(const int64_t* formats, uint32_t count)
{
    Control c;
    // A null pointer makes the range empty whatever the count says, so it clears the list.
    state().formats.assign(formats, formats + (formats ? count : 0));
}

void SIMXR_CALL simxr_SetEventFlood(int flood)
{
    Control c;
    state().eventFlood = flood != 0;
}

void SIMXR_CALL simxr_SetExitStoppingDelay(unsigned int afterPolls)
{
    Control c;
    state().exitStoppingPolls = afterPolls;
}

void SIMXR_CALL simxr_SetImagesNeverReady(int never)
{
    Control c;
    state().imagesNeverReady = never != 0;
}

void SIMXR_CALL simxr_SetPredictedDisplayTime(XrTime time, unsigned int count)
{
    Control c;
    state().forcedPredictedTime = time;
    state().forcedPredictedCount = count;
}

void SIMXR_CALL simxr_SetStageSupported(int supported)
{
    Control c;
    state().stageSupported = supported != 0;
}

void SIMXR_CALL simxr_SetMaxApiVersion(XrVersion version)
{
    Control c;
    state().maxApiVersion = version;
}

void SIMXR_CALL simxr_SetClockMode(SimXrClockMode mode)
{
    Control c;
    State& s = state();
    // Read under the old mode, so that time carries on from the same value after the switch.
    const XrTime t = now();
    s.clockMode = mode;
    if (mode == SIMXR_CLOCK_MANUAL) {
        s.manualTime = t;
    } else {
        // Cleared first so that now() returns the bare counter time. With the manual clock at 100
        // s and the counter at 5000 s the offset becomes -4900 s, and the wall clock continues
        // from 100 s.
        s.wallOffset = 0;
        s.wallOffset = t - now();
    }
}

XrTime SIMXR_CALL simxr_GetTime(void)
{
    Control c;
    return now();
}

void SIMXR_CALL simxr_AdvanceTime(XrDuration nanoseconds)
{
    Control c;
    // Zero and negative steps are ignored, so this function cannot move time backwards.
    if (nanoseconds <= 0)
        return;
    if (state().clockMode == SIMXR_CLOCK_MANUAL)
        state().manualTime += nanoseconds;
    else
        state().wallOffset += nanoseconds;
}

void SIMXR_CALL simxr_SetAutoReady(int enabled, unsigned int afterPolls)
{
    Control c;
    state().autoReady = enabled != 0;
    state().readyPolls = afterPolls;
}

void SIMXR_CALL simxr_SetFocusTarget(XrSessionState target)
{
    Control c;
    State& s = state();
    if (target != XR_SESSION_STATE_SYNCHRONIZED && target != XR_SESSION_STATE_VISIBLE &&
        target != XR_SESSION_STATE_FOCUSED)
        return;
    s.focusTarget = target;
    for (auto& [handle, session] : s.sessions) {
        if (!session.running || session.exitRequested || session.lossPending)
            continue;
        // Walks one state at a time, so that going from FOCUSED to SYNCHRONIZED also reports
        // VISIBLE. This relies on the three states having consecutive values, and on queueState
        // updating session.state, which is what ends the loop.
        while (session.state != target) {
            const XrSessionState next =
                session.state < target ? XrSessionState(session.state + 1) : XrSessionState(session.state - 1);
            queueState(handle, next);
        }
    }
}

// Ties the event to the session that is the latest now; a session created before it fires does not
// take its place.
void SIMXR_CALL simxr_ScheduleEvent(SimXrEvent event, unsigned int afterPolls)
{
    Control c;
    State& s = state();
    if (afterPolls > 0) {
        s.scheduled.push_back({event, afterPolls, s.latestSession});
        return;
    }
    // At once: run this one alone, leaving the others' counts as they are.
    std::vector<Scheduled> others;
    // runSchedule would lower every waiting count, so the others are set aside. The event added
    // with 0 polls is run and erased, and the second swap puts the others back untouched.
    others.swap(s.scheduled);
    s.scheduled.push_back({event, 0, s.latestSession});
    runSchedule();
    s.scheduled.swap(others);
}

void SIMXR_CALL simxr_SetShouldRender(int shouldRender)
{
    Control c;
    state().shouldRender = shouldRender != 0;
}

void SIMXR_CALL simxr_SetSelect(unsigned int handsDown)
{
    Control c;
    state().selectHands = handsDown;
}

void SIMXR_CALL simxr_SetInteractionProfile(const char* profilePath)
{
    Control c;
    state().interactionProfile = profilePath ? profilePath : "";
}

// A positive count covers that many calls and a negative one lasts until reset. Zero is ignored
// and does not cancel an earlier plan, but a new plan for the same name replaces the old one.
// Names are matched exactly and not checked, so a misspelt one has no effect.
void SIMXR_CALL simxr_FailCall(const char* function, XrResult result, int count)
{
    Control c;
    if (function && count != 0)
        state().failures[function] = {result, count};
}

// Counts work as in simxr_FailCall, but they are used up in ret(), and only by calls that would
// have returned XR_SUCCESS.
void SIMXR_CALL simxr_AnswerCall(const char* function, XrResult result, int count)
{
    Control c;
    if (function && count != 0)
        state().answers[function] = {result, count};
}

void SIMXR_CALL simxr_SetTexelCapture(int enabled)
{
    Control c;
    state().texelCapture = enabled != 0;
}

unsigned int SIMXR_CALL simxr_GetCallCount(void)
{
    Control c;
    return unsigned(state().calls.size());
}

// Records are only appended, so an index stays good until simxr_ClearCalls or a reset. Past the
// end it returns 0 and leaves the output alone.
int SIMXR_CALL simxr_GetCall(unsigned int index, SimXrCall* call)
{
    Control c;
    if (!call || index >= state().calls.size())
        return 0;
    *call = state().calls[index];
    return 1;
}

void SIMXR_CALL simxr_ClearCalls(void)
{
    Control c;
    state().calls.clear();
}

unsigned int SIMXR_CALL simxr_GetViolationCount(void)
{
    Control c;
    return unsigned(state().violations.size());
}

int SIMXR_CALL simxr_GetViolation(unsigned int index, SimXrViolation* violation)
{
    Control c;
    if (!violation || index >= state().violations.size())
        return 0;
    *violation = state().violations[index];
    return 1;
}

unsigned int SIMXR_CALL simxr_GetFrameCount(void)
{
    Control c;
    return unsigned(state().frames.size());
}

int SIMXR_CALL simxr_GetFrame(unsigned int index, SimXrFrame* frame)
{
    Control c;
    if (!frame || index >= state().frames.size())
        return 0;
    *frame = state().frames[index];
    return 1;
}

void SIMXR_CALL simxr_ClearFrames(void)
{
    Control c;
    state().frames.clear();
}

// Can be called twice: first with a null buffer, which fills in width and height but returns 0,
// then with one that is large enough. A view without captured texels returns 0 and writes nothing,
// not even the size.
int SIMXR_CALL simxr_ReadFrameTexels(unsigned int view, unsigned char* rgba, unsigned int rgbaSize, int* width,
                                     int* height)
{
    Control c;
    State& s = state();
    if (view > 1 || s.frameTexels[view].empty())
        return 0;
    if (width)
        *width = s.frameTexelSize[view][0];
    if (height)
        *height = s.frameTexelSize[view][1];
    if (!rgba || rgbaSize < s.frameTexels[view].size())
        return 0;
    memcpy(rgba, s.frameTexels[view].data(), s.frameTexels[view].size());
    return 1;
}

void SIMXR_CALL simxr_GetLive(SimXrLive* live)
{
    Control c;
    if (!live)
        return;
    State& s = state();
    live->instances = unsigned(s.instances.size());
    live->sessions = unsigned(s.sessions.size());
    live->spaces = unsigned(s.spaces.size());
    live->swapchains = unsigned(s.swapchains.size());
    live->actionSets = unsigned(s.actionSets.size());
    live->actions = unsigned(s.actions.size());
}

int SIMXR_CALL simxr_GetLatestSession(SimXrSessionInfo* info)
{
    Control c;
    if (!info)
        return 0;
    // Refreshed here because the Control does so only on leaving, after the copy has been made.
    updateLatestInfo();
    *info = state().latestInfo;
    // Nonzero also when the latest session has been destroyed; the alive field tells the two cases
    // apart.
    return state().latestSession != 0;
}

// Infos are kept apart from the live swapchains, so one that is destroyed can still be described
// as long as its info remains. Liveness is worked out at the time of asking, and the last released
// image is taken from the live object while there is one. An unknown handle gives a zeroed info
// and 0.
int SIMXR_CALL simxr_GetSwapchainInfo(XrSwapchain swapchain, SimXrSwapchainInfo* info)
{
    Control c;
    if (!info)
        return 0;
    auto it = state().swapchainInfos.find(swapchain);
    if (it == state().swapchainInfos.end()) {
        *info = SimXrSwapchainInfo{};
        return 0;
    }
    *info = it->second;
    auto live = state().swapchains.find(swapchain);
    info->alive = live != state().swapchains.end();
    if (info->alive)
        info->lastReleased = live->second.lastReleased;
    return 1;
}

} // extern "C"

namespace simxr {

PFN_xrVoidFunction controlFunction(const char* name)
{
// Expands to one comparison per entry in the list. The name and the pointer come from the same
// token, so they cannot drift apart, and adding an entry to the list is enough to make it
// reachable.
#define SIMXR_MATCH(entry) \
    if (!strcmp(name, #entry)) \
        return reinterpret_cast<PFN_xrVoidFunction>(entry);
    SIMXR_CONTROL_ENTRIES(SIMXR_MATCH)
#undef SIMXR_MATCH
    return nullptr;
}

} // namespace simxr
