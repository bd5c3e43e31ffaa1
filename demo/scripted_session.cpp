/*
 * Translates a script written in seconds into input for a simulated runtime, frame by frame. One
 * table of head poses serves both runtimes: the headset gets it as keyframes shifted to its clock,
 * while OpenXR calls openxrHead, which interpolates the same table through poseAt. begin must run
 * before the first beforeFrame, because it resets the runtime, selects the manual clock and, for
 * OpenXR, records the start time that later calls count from. Script times become frame numbers
 * through step_, so events, phase names and picture moments stay aligned at different run lengths.
 */
#include "demo/scripted_session.h"

#include <cmath>
#include <cstdio>

#include "simhmd/simhmd_control.h"
#include "simxr/simxr_control.h"

namespace demo {

namespace {

// Script times, seconds of the headset's clock from the first frame, on a grid of
// 0.6 s, so that a run of 24 frames (or any multiple) shows every moment exactly.
constexpr double enterFrom = 10.5, enterUntil = 12.3;
constexpr double recentreAt = 13.5;
constexpr double quitAt = 14.4;

struct Phase {
    double from;
    const char* name;
};
// Keep the rows in ascending time with the first at 0: phaseAt takes the last row already reached
// and falls back on the first.
const Phase phases[] = {
    {0.0, "standing, looking ahead"},
    {1.2, "turning left"},
    {2.5, "turning right"},
    {4.2, "looking down"},
    {4.9, "looking up"},
    {6.6, "leaning right"},
    {7.8, "walking forward"},
    {enterFrom, "holding Enter: the pilot follows"},
    {enterUntil, "Enter released, turning right"},
    {recentreAt, "runtime asks for a recentre"},
    {quitAt, "runtime asks to quit"},
};

struct KeyMoment {
    double at;
    const char* label;
};
// Ascending, since keyFrames passes the rows on in this order. The last moment lies before quitAt,
// so each picture's frame comes before the quit request.
const KeyMoment keyMoments[] = {
    {0.6, "01-looking-ahead"}, {2.4, "02-looking-left"},  {3.6, "03-looking-right"},   {4.8, "04-looking-down"},
    {6.0, "05-looking-up"},    {7.2, "06-leaning-right"}, {10.2, "07-walked-forward"}, {12.0, "08-enter-held"},
    {13.2, "09-turned-right"}, {13.8, "10-recentred"},
};

// Room frame of the headset: +X right, +Y up, -Z forward, metres. Turns in
// degrees: yaw positive to the left, pitch positive up, roll positive to the left.
ovrPosef pose(float x, float y, float z, float yaw, float pitch, float roll)
{
    // Half the angle in radians, as quaternions need: a yaw of 60 degrees gives 0.5236, hence y =
    // 0.5 and w = 0.866.
    const auto half = [](float degrees) { return degrees * 3.14159265f / 360.0f; };
    const ovrQuatf qy = {0.0f, std::sin(half(yaw)), 0.0f, std::cos(half(yaw))};
    const ovrQuatf qx = {std::sin(half(pitch)), 0.0f, 0.0f, std::cos(half(pitch))};
    const ovrQuatf qz = {0.0f, 0.0f, std::sin(half(roll)), std::cos(half(roll))};
    const auto mul = [](ovrQuatf a, ovrQuatf b) {
        return ovrQuatf{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    };
    ovrPosef p;
    // The rightmost factor acts first: roll, then pitch, then yaw about the room's vertical. Pitch
    // therefore tilts the view up or down whatever the heading.
    p.Orientation = mul(mul(qy, qx), qz);
    p.Position = {x, y, z};
    return p;
}

const float eye = 1.675f; // the standing user's eye height
// Must match the number of rows in the table below. A larger value would add zero-filled rows at
// the end, breaking the ascending times that poseAt searches.
const size_t keyCount = 14;

// Script times from the first frame.
const SimHmdKeyframe* keys()
{
    // Times must ascend. The last two rows hold the same pose, so the head stands still from 13.2
    // s on, through the recentre and the quit.
    static const SimHmdKeyframe table[keyCount] = {
        {0.0, pose(0, eye, 0, 0, 0, 0)},
        {1.2, pose(0, eye, 0, 0, 0, 0)},
        {2.4, pose(0, eye, 0, 60, 0, 0)},
        {3.6, pose(0, eye, 0, -60, 0, 0)},
        {4.2, pose(0, eye, 0, 0, 0, 0)},
        {4.8, pose(0, eye, 0, 0, -55, 0)},
        {6.0, pose(0, eye, 0, 0, 50, 0)},
        {6.6, pose(0, eye, 0, 0, 0, 0)},
        {7.2, pose(0.25f, 1.60f, -0.05f, 0, 0, -20)},
        {7.8, pose(0, eye, 0, 0, 0, 0)},
        {enterFrom, pose(0.3f, eye, -1.2f, 0, 0, 0)},
        {enterUntil, pose(0.3f, eye, -2.2f, 25, 0, 0)},
        {13.2, pose(0.55f, eye, -2.4f, -10, 0, 0)},
        {15.0, pose(0.55f, eye, -2.4f, -10, 0, 0)},
    };
    return table;
}

// Between keyframes as the simulated headset moves: positions in a straight line,
// orientations by the shorter arc.
ovrQuatf slerp(ovrQuatf a, ovrQuatf b, double t)
{
    double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
    // A quaternion and its negative are the same rotation. A negative dot product means the pair
    // as given spans the longer arc, so one of them is flipped.
    if (dot < 0.0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    double wa = 1.0 - t, wb = t;
    // For nearly equal orientations sin(angle) approaches 0 and the division would lose precision.
    // The plain linear weights set above are used instead, and the normalising below restores unit
    // length.
    if (dot < 0.9995) {
        const double angle = std::acos(dot);
        wa = std::sin((1.0 - t) * angle) / std::sin(angle);
        wb = std::sin(t * angle) / std::sin(angle);
    }
    ovrQuatf q = {float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y), float(wa * a.z + wb * b.z),
                  float(wa * a.w + wb * b.w)};
    const double length = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    if (length > 0.0)
        q = {float(q.x / length), float(q.y / length), float(q.z / length), float(q.w / length)};
    return q;
}

ovrPosef poseAt(double t)
{
    const SimHmdKeyframe* k = keys();
    if (t <= k[0].time)
        return k[0].pose;
    if (t >= k[keyCount - 1].time)
        return k[keyCount - 1].pose;
    // The two returns above guarantee that t lies strictly between the first and last key, so the
    // search stops inside the table. For t = 1.8 it finds the key at 2.4; f is then 0.5 and the
    // yaw 30 degrees, halfway from 0 to 60.
    size_t next = 1;
    while (k[next].time < t)
        ++next;
    const SimHmdKeyframe& a = k[next - 1];
    const SimHmdKeyframe& b = k[next];
    const double f = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1.0;
    ovrPosef p;
    p.Orientation = slerp(a.pose.Orientation, b.pose.Orientation, f);
    p.Position = {float(a.pose.Position.x + f * (b.pose.Position.x - a.pose.Position.x)),
                  float(a.pose.Position.y + f * (b.pose.Position.y - a.pose.Position.y)),
                  float(a.pose.Position.z + f * (b.pose.Position.z - a.pose.Position.z))};
    return p;
}

// The simulated OpenXR runtime's clock at the first frame, and its display period:
// it predicts a frame one period after the vsync its wait ends at, where the
// simulated headset takes that vsync itself.
XrTime openxrStart = 0;
// In nanoseconds, the unit of XrTime; the integer division gives 11111111.
const XrTime openxrPeriod = 1000000000ll / 90;

void SIMXR_CALL openxrHead(void*, XrTime time, XrPosef* roomPose)
{
    // Removes the prediction of one period and the start time, then converts nanoseconds to script
    // seconds, so a frame predicted from the starting vsync gets the pose at 0.
    const ovrPosef p = poseAt(static_cast<double>(time - openxrPeriod - openxrStart) * 1e-9);
    *roomPose = {{p.Orientation.x, p.Orientation.y, p.Orientation.z, p.Orientation.w},
                 {p.Position.x, p.Position.y, p.Position.z}};
}

} // namespace

// Fewer than 12 frames are raised to 12. The step stretches the script over the run: 24 frames
// give 14.4 / 24 = 0.6 s each, 48 give 0.3 s.
ScriptedSession::ScriptedSession(int quitFrame, bool openxr)
    : quitFrame_(quitFrame < 12 ? 12 : quitFrame), step_(quitAt / quitFrame_), openxr_(openxr)
{
}

int ScriptedSession::frameAt(double t) const { return static_cast<int>(std::ceil(t / step_ - 1e-6)); }

void ScriptedSession::begin() const
{
    if (openxr_) {
        simxr_Reset();
        simxr_SetClockMode(SIMXR_CLOCK_MANUAL);
        // Taken after the reset and the switch to the manual clock, and before the head function
        // is installed, because openxrHead subtracts it.
        openxrStart = simxr_GetTime();
        simxr_SetHeadPoseFunction(&openxrHead, nullptr);
        return;
    }
    simhmd_Reset();
    simhmd_SetClockMode(SIMHMD_CLOCK_MANUAL);
    simhmd_SetTimeStepPerEndFrame(step_);
    const double t0 = simhmd_GetTime();
    SimHmdKeyframe timed[keyCount];
    for (size_t i = 0; i < keyCount; ++i) {
        timed[i] = keys()[i];
        // The table counts from the script's start but the headset from its own clock, so each
        // copied key is moved by t0.
        timed[i].time += t0;
    }
    simhmd_SetHeadMotion(timed, keyCount, 0);
}

void ScriptedSession::beforeFrame(int frame) const
{
    if (openxr_) {
        // The clock stands at the frame's moment, as the simulated headset's does.
        const XrTime at = openxrStart + static_cast<XrTime>(timeOf(frame) * 1e9);
        // The clock is only ever moved forward; if it already stands at or past the frame's
        // moment, it is left alone.
        if (at > simxr_GetTime())
            simxr_AdvanceTime(at - simxr_GetTime());
        simxr_SetSelect(enterHeldAt(frame) ? SIMXR_HAND_RIGHT : 0u);
        if (recentreRequestedAt(frame))
            simxr_ScheduleEvent(SIMXR_EVENT_RECENTER, 0);
        // The exit request is an event scheduled in one frame only, unlike the headset's quit flag
        // below, which is set again in each frame from quitFrame_ on.
        if (frame == quitFrame_)
            simxr_ScheduleEvent(SIMXR_EVENT_EXIT_REQUEST, 0);
        return;
    }
    simhmd_SetController(ovrControllerType_Remote, enterHeldAt(frame) ? static_cast<unsigned>(ovrButton_Enter) : 0u,
                         0u);
    if (recentreRequestedAt(frame))
        simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_RECENTER, 1); // the recentre clears it again
    if (frame >= quitFrame_)
        simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_QUIT, 1);
}

bool ScriptedSession::runtimeShutDown() const
{
    if (!openxr_)
        return !simhmd_IsInitialized();
    SimXrLive live{};
    simxr_GetLive(&live);
    return live.instances + live.sessions + live.spaces + live.swapchains + live.actionSets == 0;
}

bool ScriptedSession::enterHeldAt(int frame) const
{
    // The end is exclusive. At 24 frames, 10.5 s maps to frame 18 and 12.3 s to frame 21, so Enter
    // is held in frames 18, 19 and 20.
    return frame >= frameAt(enterFrom) && frame < frameAt(enterUntil);
}

// Equality, not a range, so the recentre is asked for once.
bool ScriptedSession::recentreRequestedAt(int frame) const { return frame == frameAt(recentreAt); }

const char* ScriptedSession::phaseAt(int frame) const
{
    const char* name = phases[0].name;
    for (const Phase& phase : phases)
        if (frame >= frameAt(phase.from))
            name = phase.name;
    return name;
}

std::vector<ScriptedSession::KeyFrame> ScriptedSession::keyFrames() const
{
    std::vector<KeyFrame> frames;
    for (const KeyMoment& moment : keyMoments)
        frames.push_back({static_cast<int>(std::floor(moment.at / step_ + 1e-6)), moment.label});
    return frames;
}

} // namespace demo
