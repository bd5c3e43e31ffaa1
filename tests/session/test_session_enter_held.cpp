// Through the product library as a Java host drives it: many frames with input focus
// and Enter held, the head walking away from the origin, so that the runtime writes
// the whole input record on every frame. The pilot follows each frame, the eye
// transforms stay finite and the host never sees a broken JNI call.
#include <gtest/gtest.h>

#include <cmath>

#include "jnihost/java_host.h"
#include "tests/support/eye_windows.h"
#include "tests/support/message_box_probe.h"
#include "tests/support/sim_view.h"

namespace {

const int frames = 300;

bool finite(const jnihost::TransformMatrix* matrix)
{
    if (!matrix)
        return false;
    for (const auto& row : matrix->m)
        for (float value : row)
            if (!std::isfinite(value))
                return false;
    return true;
}

TEST(EnterHeld, manyFramesMoveThePilotEachFrameAndKeepEveryTransformFinite)
{
    simhmd_Reset();
    jnihost::JavaHost host;
    host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
    EyeWindow left(0, 700, 400, 300, leftEyePattern);
    EyeWindow right(500, 700, 300, 400, rightEyePattern);
    host.setStaticInt("leftHWND", left.hostHandle());
    host.setStaticInt("rightHWND", right.hostHandle());
    host.vrInit(100);
    ASSERT_FALSE(host.pendingException().has_value());
    simhmd_SetStatusFlag(SIMHMD_STATUS_HAS_INPUT_FOCUS, 1);
    simhmd_SetController(ovrControllerType_Remote, ovrButton_Enter, 0);

    int pilotMoves = 0;
    for (int frame = 0; frame < frames; ++frame) {
        // A step forward and a little turn each frame.
        const float yaw = 0.002f * static_cast<float>(frame);
        const ovrPosef head = {{0.0f, std::sin(yaw / 2), 0.0f, std::cos(yaw / 2)},
                               {0.01f, 1.675f, -0.02f * static_cast<float>(frame % 7)}};
        simhmd_SetHeadPose(&head);
        host.getEyeTransforms();
        host.submitFrame();
        for (const jnihost::HostCall& call : host.hostCalls())
            if (call.method == "movePilotBy") {
                ++pilotMoves;
                for (float arg : call.args)
                    ASSERT_TRUE(std::isfinite(arg)) << "frame " << frame;
            }
        ASSERT_TRUE(finite(host.staticTransform("leftEyeTransform"))) << "frame " << frame;
        ASSERT_TRUE(finite(host.staticTransform("rightEyeTransform"))) << "frame " << frame;
        ASSERT_EQ(host.violationReport(), "") << "frame " << frame;
        host.clearRecords();
        simhmd_ClearCalls();
        simhmd_ClearFrames();
    }
    EXPECT_EQ(pilotMoves, frames);
    host.vrDestroy();
}

} // namespace
