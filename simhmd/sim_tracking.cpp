// Head tracking of the simulated runtime: the head's room pose from the set pose or
// motion, each session's tracking origin and recentre, the tracking state at a
// time, display timing, and the runtime entries that serve them.
#include "simhmd/sim_runtime.h"

#include <math.h>
#include <string.h>

namespace simhmd {

namespace {

// The runtime's own quaternion arithmetic, apart from the library's pose code on
// purpose: the tests check the library's eye transforms against the poses composed
// here, and a fault shared by both would pass them unseen.
ovrQuatf multiply(const ovrQuatf& a, const ovrQuatf& b)
{
    // Hamilton product: the result turns by b first and then by a, so swapping the arguments gives
    // a different rotation.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

ovrVector3f rotate(const ovrQuatf& q, const ovrVector3f& v)
{
    // Computes t = 2 * cross(q.xyz, v), then v + w * t + cross(q.xyz, t), which is q * v *
    // conjugate(q) without building a matrix. This holds for a unit q only; nothing here
    // normalises it.
    const ovrVector3f t = {2.0f * (q.y * v.z - q.z * v.y), 2.0f * (q.z * v.x - q.x * v.z),
                           2.0f * (q.x * v.y - q.y * v.x)};
    return {v.x + q.w * t.x + (q.y * t.z - q.z * t.y), v.y + q.w * t.y + (q.z * t.x - q.x * t.z),
            v.z + q.w * t.z + (q.x * t.y - q.y * t.x)};
}

ovrQuatf yawRotation(float yaw)
{
    // A positive yaw turns left: at 90 degrees forward (0, 0, -1) becomes (-1, 0, 0). Negating the
    // yaw gives the inverse, which trackingState uses.
    return {0.0f, static_cast<float>(sin(0.5 * yaw)), 0.0f, static_cast<float>(cos(0.5 * yaw))};
}

ovrQuatf slerp(ovrQuatf a, ovrQuatf b, double t)
{
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    // q and -q are the same rotation, so flipping one end when the dot product is negative makes
    // the blend take the shorter arc.
    if (dot < 0.0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    double wa = 1.0 - t, wb = t;
    // For nearly equal orientations sin(angle) approaches zero, and rounding can push the dot
    // above 1, where acos gives NaN. The linear weights set above stay in use there.
    if (dot < 0.9995) {
        const double angle = acos(dot);
        wa = sin((1.0 - t) * angle) / sin(angle);
        wb = sin(t * angle) / sin(angle);
    }
    ovrQuatf q = {float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
                  float(wa * a.w + wb * b.w)};
    // The linear weights give a result slightly shorter than unit length, so it is rescaled. A
    // zero quaternion is left alone rather than divided by zero.
    const double length = sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    if (length > 0.0)
        q = {float(q.x / length), float(q.y / length), float(q.z / length), float(q.w / length)};
    return q;
}

ovrPosef keyframePose(const std::vector<SimHmdKeyframe>& keys, unsigned int flags, double time)
{
    // The list must not be empty, since front() and back() need an element.
    const double first = keys.front().time, last = keys.back().time;
    // fmod keeps the sign of its dividend, so times before the first key need one period added.
    // With keys from 10 to 14, time 15 maps to 11, and time 9 gives 9 and then 13. A script with
    // no duration skips this, as fmod by zero is NaN.
    if ((flags & SIMHMD_MOTION_LOOP) && last > first) {
        time = first + fmod(time - first, last - first);
        if (time < first)
            time += last - first;
    }
    if (time <= first)
        return keys.front().pose;
    if (time >= last)
        return keys.back().pose;
    size_t next = 1;
    // The early returns ensure time lies below the last key's time, so this scan stops inside the
    // list.
    while (keys[next].time < time)
        ++next;
    const SimHmdKeyframe& a = keys[next - 1];
    const SimHmdKeyframe& b = keys[next];
    // Here a.time < time <= b.time: keys at 10 and 14 with time 11 give t = 0.25. Two keys sharing
    // a time make a jump: the earlier one is shown at that instant, the later one just after.
    const double t = b.time > a.time ? (time - a.time) / (b.time - a.time) : 1.0;
    ovrPosef pose;
    pose.Orientation = slerp(a.pose.Orientation, b.pose.Orientation, t);
    pose.Position = {float(a.pose.Position.x + t * (b.pose.Position.x - a.pose.Position.x)),
                     float(a.pose.Position.y + t * (b.pose.Position.y - a.pose.Position.y)),
                     float(a.pose.Position.z + t * (b.pose.Position.z - a.pose.Position.z))};
    return pose;
}

double wallSeconds()
{
    // Initialised on the first call only, so the returned seconds count from that call.
    static const LARGE_INTEGER base = [] {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        return counter;
    }();
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // Subtracting the integer counters before converting keeps the precision a large counter value
    // would lose in a double.
    return static_cast<double>(now.QuadPart - base.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

ovrPosef idleHeadPose(double seconds)
{
    const double pi = 3.14159265358979323846;
    // The peak comes a quarter period in: at 5 s the yaw is 35 degrees to the left. With periods
    // of 20 s and 13 s the combined motion repeats every 260 s.
    const double yaw = SIMHMD_IDLE_YAW_DEGREES * pi / 180.0 * sin(2.0 * pi * seconds / SIMHMD_IDLE_YAW_PERIOD);
    const double pitch = SIMHMD_IDLE_PITCH_DEGREES * pi / 180.0 * sin(2.0 * pi * seconds / SIMHMD_IDLE_PITCH_PERIOD);
    const ovrQuatf turn = yawRotation(static_cast<float>(yaw));
    const ovrQuatf nod = {static_cast<float>(sin(0.5 * pitch)), 0.0f, 0.0f, static_cast<float>(cos(0.5 * pitch))};
    ovrPosef pose;
    // The nod is applied first, about the head's own sideways axis, and then the turn. The other
    // order would add roll to the view.
    pose.Orientation = multiply(turn, nod);
    pose.Position = {0.0f, state().settings.profile.standingEyeHeight, 0.0f};
    return pose;
}

ovrPosef roomHeadPose(double time)
{
    const Settings& settings = state().settings;
    // The time argument has no effect in this state; the pose is that of the moment of the call.
    if (!state().controlled)
        return idleHeadPose(wallSeconds());
    if (time <= 0.0)
        time = clockNow();
    switch (settings.headSource) {
    case HeadSource::Keyframes:
        return keyframePose(settings.keyframes, settings.motionFlags, time);
    case HeadSource::Function: {
        // The function starts from the set pose, so any field it does not write keeps a defined
        // value.
        ovrPosef pose = settings.headPose;
        settings.poseFunction(settings.poseFunctionUser, time, &pose);
        return pose;
    }
    case HeadSource::Constant:
        break;
    }
    return settings.headPose;
}

// The yaw of the yaw-pitch-roll (Y, X, Z) decomposition; near straight up or down,
// where that yaw is undefined, the twist about the vertical axis.
float headingOf(const ovrQuatf& q)
{
    const double sinPitch = 2.0 * (double(q.w) * q.x - double(q.y) * q.z);
    // 0.9999 is a pitch of about 89.2 degrees. Beyond it both atan2 arguments below shrink towards
    // zero and the heading would be mostly rounding noise.
    if (sinPitch > 0.9999 || sinPitch < -0.9999)
        return static_cast<float>(2.0 * atan2(double(q.y), double(q.w)));
    return static_cast<float>(atan2(2.0 * (double(q.w) * q.y + double(q.x) * q.z),
                                    double(q.w) * q.w + double(q.z) * q.z - double(q.x) * q.x - double(q.y) * q.y));
}

void recenter(Session& session)
{
    // 0.0 asks for the pose now. Only x, z and heading are taken from it, so the head's height,
    // pitch and roll still show in the reported pose afterwards.
    const ovrPosef head = roomHeadPose(0.0);
    session.originX = head.Position.x;
    session.originZ = head.Position.z;
    session.originYaw = headingOf(head.Orientation);
    // The status lives in the shared settings, so a recentre by one session clears the flag for
    // all of them.
    state().settings.status.ShouldRecenter = ovrFalse;
}

ovrPosef calibratedOrigin(const Session& session)
{
    ovrPosef origin;
    // This is the forward transform, origin space to room, so the yaw is not negated. Its height
    // must follow the same rule as originY in trackingState, or composing it with the reported
    // head pose would not give back the room pose.
    origin.Orientation = yawRotation(session.originYaw);
    origin.Position = {session.originX,
                       session.originType == ovrTrackingOrigin_EyeLevel ? state().settings.profile.standingEyeHeight
                                                                        : 0.0f,
                       session.originZ};
    return origin;
}

ovrTrackingState trackingState(const Session& session, double time)
{
    const Settings& settings = state().settings;
    // Resolved once here, so that the pose, its time stamp and the hand time stamps share one
    // value.
    if (time <= 0.0)
        time = clockNow();
    const ovrPosef room = roomHeadPose(time);
    const float originY = session.originType == ovrTrackingOrigin_EyeLevel ? settings.profile.standingEyeHeight : 0.0f;
    const ovrQuatf toOrigin = yawRotation(-session.originYaw);

    ovrTrackingState tracking;
    memset(&tracking, 0, sizeof tracking);
    tracking.HeadPose.ThePose.Orientation = multiply(toOrigin, room.Orientation);
    // The offset is taken before rotating. With the origin at x = 1, z = 2 and heading 90 degrees
    // left, a head at x = 0, z = 2 has offset x = -1 and is reported at z = -1, one metre ahead.
    tracking.HeadPose.ThePose.Position = rotate(
        toOrigin, {room.Position.x - session.originX, room.Position.y - originY, room.Position.z - session.originZ});
    tracking.HeadPose.TimeInSeconds = time;
    tracking.StatusFlags = settings.trackingStatusFlags;
    for (int hand = 0; hand < 2; ++hand) {
        // An all-zero quaternion is not a rotation, so the hands get the identity.
        tracking.HandPoses[hand].ThePose.Orientation.w = 1.0f;
        tracking.HandPoses[hand].TimeInSeconds = time;
    }
    tracking.CalibratedOrigin = calibratedOrigin(session);
    return tracking;
}

double predictedDisplayTime(const Session& session, long long frameIndex)
{
    const float profileRate = state().settings.profile.refreshRate;
    const double rate = profileRate > 0.0f ? profileRate : 90.0;
    // The floor plus one is strictly later than now even on a vsync: at 100.0 s and 90 Hz it gives
    // 9001 / 90, about 100.011 s.
    const double nextVsync = (floor(clockNow() * rate) + 1.0) / rate;
    // After frame 7 has ended, frame 8 gets the next vsync and frame 10 two periods later. Before
    // any frame has ended the offset is zero whatever the index.
    const long long expected = session.hasEnded ? session.lastEnded + 1 : frameIndex;
    return nextVsync + static_cast<double>(frameIndex - expected) / rate;
}

} // namespace simhmd

using namespace simhmd;

extern "C" {

ovrResult OVR_CALL ovr_SetTrackingOriginType(ovrSession session, ovrTrackingOrigin origin)
{
    RuntimeCall call(SIMHMD_ovr_SetTrackingOriginType, session);
    // Stored before any check, so the record holds the value as passed even when the call is
    // rejected.
    call.record.originType = origin;
    ovrResult error;
    Session* s = findSession(session, &error);
    if (!s)
        return call.result(error);
    if (origin != ovrTrackingOrigin_EyeLevel && origin != ovrTrackingOrigin_FloorLevel) {
        setLastError(ovrError_InvalidParameter, "Unknown tracking origin type.");
        return call.result(ovrError_InvalidParameter);
    }
    // The origin's position and heading stay as they are; only the reported height shifts, by the
    // standing eye height.
    s->originType = origin;
    return call.result(ovrSuccess);
}

ovrTrackingOrigin OVR_CALL ovr_GetTrackingOriginType(ovrSession session)
{
    RuntimeCall call(SIMHMD_ovr_GetTrackingOriginType, session);
    ovrResult error;
    const Session* s = findSession(session, &error);
    // The return type cannot carry an error, so an unknown session reads as eye level.
    const ovrTrackingOrigin origin = s ? s->originType : ovrTrackingOrigin_EyeLevel;
    call.record.outInt = origin;
    return origin;
}

ovrResult OVR_CALL ovr_RecenterTrackingOrigin(ovrSession session)
{
    RuntimeCall call(SIMHMD_ovr_RecenterTrackingOrigin, session);
    ovrResult error;
    Session* s = findSession(session, &error);
    if (!s)
        return call.result(error);
    recenter(*s);
    return call.result(ovrSuccess);
}

ovrTrackingState OVR_CALL ovr_GetTrackingState(ovrSession session, double absTime, ovrBool latencyMarker)
{
    RuntimeCall call(SIMHMD_ovr_GetTrackingState, session);
    // Logged as passed, while outTime below holds the time actually evaluated, so a request for
    // 0.0 shows both.
    call.record.absTime = absTime;
    call.record.latencyMarker = latencyMarker;
    ovrResult error;
    const Session* s = findSession(session, &error);
    ovrTrackingState tracking;
    if (s) {
        tracking = trackingState(*s, absTime);
    } else {
        // An unknown session gets zero status flags and an all-zero orientation, not the identity.
        memset(&tracking, 0, sizeof tracking);
    }
    call.record.outPose = tracking.HeadPose.ThePose;
    call.record.outTime = tracking.HeadPose.TimeInSeconds;
    return tracking;
}

double OVR_CALL ovr_GetPredictedDisplayTime(ovrSession session, long long frameIndex)
{
    RuntimeCall call(SIMHMD_ovr_GetPredictedDisplayTime, session);
    call.record.frameIndex = frameIndex;
    ovrResult error;
    const Session* s = findSession(session, &error);
    call.record.outTime = s ? predictedDisplayTime(*s, frameIndex) : 0.0;
    return call.record.outTime;
}

double OVR_CALL ovr_GetTimeInSeconds(void)
{
    RuntimeCall call(SIMHMD_ovr_GetTimeInSeconds, nullptr);
    // The clock is read once, so the logged and the returned time are identical even while it
    // runs.
    call.record.outTime = clockNow();
    return call.record.outTime;
}

} // extern "C"
