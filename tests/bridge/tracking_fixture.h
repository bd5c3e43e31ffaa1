// The world getEyeTransforms needs, built without vrInit: the JNI host with the
// product's native bound in-process, two real eye windows, a session of the
// simulated headset in VrBridgeState with the floor-level origin that vrInit
// selects, and a fresh transform in each host eye field.
//
// A test calls runFrame() and reads what that one call did: the runtime calls it
// made (the simulated headset's call log), the host calls, the JNI calls and the
// look-ups, and the two merged in order of happening (events()). TearDown asserts
// that the JNI host recorded no violation during the whole test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jnihost/java_host.h"
#include "bridge/vr_bridge_state.h"
#include "simhmd/simhmd_control.h"

namespace tracking {

const float halfSqrt2 = 0.7071068f;
const ovrQuatf identityQuat = {0.0f, 0.0f, 0.0f, 1.0f};

ovrPosef pose(ovrQuatf q, ovrVector3f p);
jint hostHandle(HWND window);

// A borderless, hidden top-level window whose client area is w x h.
HWND makeEyeWindow(int w, int h);

// Equal as bit patterns, so that -0 and 0 differ.
::testing::AssertionResult sameFloat(float actual, float expected);
::testing::AssertionResult sameFloats(const std::vector<float>& actual, const std::vector<float>& expected);

class TrackingFrameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // One call of getEyeTransforms; the records below then describe that call.
    void runFrame();

    // The simulated headset's state (room frame; the origin is at the room origin
    // facing forward, so the runtime reports these values unchanged).
    void setHeadPose(ovrQuatf q, ovrVector3f p);
    void setStatus(bool shouldQuit, bool shouldRecenter, bool hasInputFocus);
    void setButtons(unsigned int buttons);
    // Both eyes at the head, unrotated: eye poses equal the head pose.
    void placeEyesAtHead();
    void resizeEyeWindow(int eye, int w, int h);
    void setEyeHandle(int eye, jint handle);

    // Records of the last runFrame().
    std::vector<SimHmdCall> runtimeCalls() const;
    std::vector<SimHmdCall> runtimeCalls(SimHmdCallId id) const;
    std::vector<jnihost::HostCall> hostCalls() const;
    std::vector<jnihost::HostCall> hostCalls(const std::string& method) const;
    // JNI calls other than the exception queries, which are legal at any time.
    std::vector<jnihost::JniCall> jniCalls() const;
    std::vector<jnihost::Lookup> lookups() const;
    // Runtime call names ("ovr_BeginFrame") and host method names ("spin") in the
    // order they happened.
    std::vector<std::string> events() const;

    // The arguments the host received in an eye's call of a Transform method.
    std::vector<float> eyeCallArgs(int eye, const std::string& method) const;

    jnihost::JavaHost host;
    HWND eyeWindows[2] = {};
    jnihost::ObjectId eyeTransforms[2] = {};
    ovrSession session = nullptr;
    static const char* const eyeFieldNames[2];

private:
    size_t jniMark = 0, lookupMark = 0, hostMark = 0;
    std::vector<std::pair<unsigned int, std::string>> hostEvents;
};

} // namespace tracking
