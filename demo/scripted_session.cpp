#include "scripted_session.h"

#include <cmath>
#include <cstdio>

#include "simhmd_control.h"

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
const KeyMoment keyMoments[] = {
    {0.6, "01-looking-ahead"}, {2.4, "02-looking-left"},  {3.6, "03-looking-right"},   {4.8, "04-looking-down"},
    {6.0, "05-looking-up"},    {7.2, "06-leaning-right"}, {10.2, "07-walked-forward"}, {12.0, "08-enter-held"},
    {13.2, "09-turned-right"}, {13.8, "10-recentred"},
};

// Room frame of the headset: +X right, +Y up, -Z forward, metres. Turns in
// degrees: yaw positive to the left, pitch positive up, roll positive to the left.
ovrPosef pose(float x, float y, float z, float yaw, float pitch, float roll)
{
    const auto half = [](float degrees) { return degrees * 3.14159265f / 360.0f; };
    const ovrQuatf qy = {0.0f, std::sin(half(yaw)), 0.0f, std::cos(half(yaw))};
    const ovrQuatf qx = {std::sin(half(pitch)), 0.0f, 0.0f, std::cos(half(pitch))};
    const ovrQuatf qz = {0.0f, 0.0f, std::sin(half(roll)), std::cos(half(roll))};
    const auto mul = [](ovrQuatf a, ovrQuatf b) {
        return ovrQuatf{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    };
    ovrPosef p;
    p.Orientation = mul(mul(qy, qx), qz);
    p.Position = {x, y, z};
    return p;
}

} // namespace

ScriptedSession::ScriptedSession(int quitFrame)
    : quitFrame_(quitFrame < 12 ? 12 : quitFrame), step_(quitAt / quitFrame_)
{
}

int ScriptedSession::frameAt(double t) const { return static_cast<int>(std::ceil(t / step_ - 1e-6)); }

void ScriptedSession::begin() const
{
    simhmd_Reset();
    simhmd_SetClockMode(SIMHMD_CLOCK_MANUAL);
    simhmd_SetTimeStepPerEndFrame(step_);
    const double t0 = simhmd_GetTime();
    const float eye = 1.675f; // the standing user's eye height
    const SimHmdKeyframe keys[] = {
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
    SimHmdKeyframe timed[sizeof keys / sizeof keys[0]];
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
        timed[i] = keys[i];
        timed[i].time += t0;
    }
    simhmd_SetHeadMotion(timed, sizeof timed / sizeof timed[0], 0);
}

void ScriptedSession::beforeFrame(int frame) const
{
    simhmd_SetController(ovrControllerType_Remote, enterHeldAt(frame) ? static_cast<unsigned>(ovrButton_Enter) : 0u,
                         0u);
    if (recentreRequestedAt(frame))
        simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_RECENTER, 1); // the recentre clears it again
    if (frame >= quitFrame_)
        simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_QUIT, 1);
}

bool ScriptedSession::enterHeldAt(int frame) const
{
    return frame >= frameAt(enterFrom) && frame < frameAt(enterUntil);
}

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
