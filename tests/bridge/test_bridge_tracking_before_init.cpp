// getEyeTransforms called before any vrInit: the runtime is not loaded, so every
// query answers zeroed (a zero quaternion is no pose: the identity poses stay), and
// the host's eye fields are still null. The call returns without a crash or a JNI
// violation. A program of its own, so that no earlier
// test has loaded the runtime or filled the cached ids.
#include <NET_zarnik_console_VR.h>

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "jnihost/java_host.h"
#include "bridge/vr_bridge_state.h"
#include "simhmd/simhmd_control.h"

namespace {

TEST(TrackingBeforeInit, returnsWithoutCrashOrViolationAndTouchesNoHostTransform)
{
    ASSERT_EQ(vrBridgeState.unitScale, 100.0);
    ASSERT_EQ(vrBridgeState.hmdSession, nullptr);
    simhmd_ClearCalls();
    jnihost::JavaHost host;
    jnihost::Natives natives;
    natives.getEyeTransforms = Java_NET_zarnik_console_VR_getEyeTransforms;
    host.bindNatives(natives);

    for (int call = 0; call < 3; ++call)
        host.getEyeTransforms();

    EXPECT_EQ(host.violationReport(), "");
    EXPECT_FALSE(host.pendingException().has_value());
    EXPECT_TRUE(host.hostCalls().empty());
    EXPECT_EQ(host.staticObject("leftEyeTransform"), 0);
    EXPECT_EQ(host.staticObject("rightEyeTransform"), 0);
    std::string lastCall;
    for (const jnihost::JniCall& c : host.jniCalls())
        if (c.function.rfind("Exception", 0) != 0)
            lastCall = c.function + " " + c.detail;
    EXPECT_EQ(lastCall, "GetStaticObjectField leftEyeTransform");
    const VrPose identity[2] = {{{0.0f, 0.0f, 0.0f, 1.0f}, {}}, {{0.0f, 0.0f, 0.0f, 1.0f}, {}}};
    EXPECT_EQ(memcmp(vrBridgeState.eyePoses, identity, sizeof identity), 0);
    EXPECT_EQ(vrBridgeState.sensorSampleTime, 0.0);
    EXPECT_EQ(vrBridgeState.frameIndex, 0);
    EXPECT_EQ(simhmd_GetCallCount(), 0u) << "a runtime call reached the runtime before it was initialised";
}

} // namespace
