// Both simulated runtimes, in a process that never drives them (a developer's own
// host): the head looks around by the wall clock, within the idle motion's turns,
// and the process's first control call stops it for good.
#include <gtest/gtest.h>

#include <windows.h>

#include <math.h>

#include <algorithm>
#include <functional>
#include <string>

#include "jnihost/java_host.h"
#include "tests/support/eye_windows.h"
#include "tests/support/message_box_probe.h"
#include "simhmd/simhmd_control.h"
#include "simxr/simxr_control.h"

namespace {

struct View {
    double yaw, pitch; // degrees, yaw positive to the left, pitch positive up
};

// The eye transform's forward column in the host's frame (+X right, +Y forward, +Z up).
View viewOf(const jnihost::TransformMatrix& t)
{
    const double degrees = 180.0 / 3.14159265358979323846;
    const double fx = t.m[0][1], fy = t.m[1][1], fz = t.m[2][1];
    return {atan2(-fx, fy) * degrees, asin(std::clamp(fz, -1.0, 1.0)) * degrees};
}

struct IdleCase {
    const char* runtime;
    std::function<void()> control; // a first control call: a read
};

class IdleMotion : public ::testing::TestWithParam<IdleCase> {
protected:
    void SetUp() override
    {
        SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", GetParam().runtime);
        host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
        host.setStaticInt("leftHWND", left.hostHandle());
        host.setStaticInt("rightHWND", right.hostHandle());
        host.vrInit(100);
        ASSERT_FALSE(host.pendingException()) << host.pendingException()->message;
    }
    void TearDown() override
    {
        host.vrDestroy();
        SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", nullptr);
    }

    // The views of the left eye over a stretch of wall time, a frame every 20 ms.
    std::vector<View> framesFor(DWORD milliseconds)
    {
        std::vector<View> views;
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < milliseconds) {
            host.getEyeTransforms();
            const jnihost::TransformMatrix* eye = host.staticTransform("leftEyeTransform");
            if (eye)
                views.push_back(viewOf(*eye));
            host.submitFrame();
            Sleep(20);
        }
        return views;
    }

    jnihost::JavaHost host;
    EyeWindow left{0, 0, 336, 400, leftEyePattern};
    EyeWindow right{340, 0, 336, 400, rightEyePattern};
};

TEST_P(IdleMotion, looksAroundByTheWallClockUntilTheFirstControlCall)
{
    const std::vector<View> idle = framesFor(2500);
    ASSERT_GT(idle.size(), 20u);
    double yawMin = 1e9, yawMax = -1e9, pitchMin = 1e9, pitchMax = -1e9;
    for (const View& v : idle) {
        yawMin = std::min(yawMin, v.yaw), yawMax = std::max(yawMax, v.yaw);
        pitchMin = std::min(pitchMin, v.pitch), pitchMax = std::max(pitchMax, v.pitch);
    }
    // The first frame's heading is the library's straight ahead: the yaw seen is the
    // turn since then, at most both sides' amplitudes apart; the pitch is the head's.
    EXPECT_GT(yawMax - yawMin, 5.0) << "the head did not turn in 2.5 s";
    EXPECT_GT(pitchMax - pitchMin, 5.0) << "the head did not nod in 2.5 s";
    EXPECT_LE(yawMax - yawMin, 2 * SIMHMD_IDLE_YAW_DEGREES + 0.5);
    EXPECT_LE(std::max(-pitchMin, pitchMax), SIMHMD_IDLE_PITCH_DEGREES + 0.5);

    GetParam().control();
    const std::vector<View> driven = framesFor(600);
    ASSERT_GT(driven.size(), 5u);
    for (const View& v : driven) {
        EXPECT_NEAR(v.yaw, driven.front().yaw, 1e-4);
        EXPECT_NEAR(v.pitch, 0.0, 1e-4) << "the controlled head is upright by default";
    }
}

INSTANTIATE_TEST_SUITE_P(Runtimes, IdleMotion,
                         ::testing::Values(IdleCase{"libovr", [] { simhmd_GetTime(); }},
                                           IdleCase{"openxr", [] { simxr_GetTime(); }}),
                         [](const ::testing::TestParamInfo<IdleCase>& info) {
                             return std::string(info.param.runtime);
                         });

} // namespace
