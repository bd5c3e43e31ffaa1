// The product library in every state but Running: before any vrInit, after a vrInit
// whose session creation failed (with and without an earlier session's targets
// left over; the natives then call no runtime at all), after vrDestroy, and
// vrDestroy twice. The host's JVM must never
// crash, see a JNI violation, or have a stale session or swap chain reach a live
// runtime. One process walks the states in order, since "before any vrInit" can
// only be had once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jnihost/java_host.h"
#include "tests/support/eye_windows.h"
#include "tests/support/message_box_probe.h"
#include "tests/support/sim_view.h"

namespace {

std::vector<std::string> lookedUp(const jnihost::JavaHost& host)
{
    std::vector<std::string> names;
    for (const jnihost::Lookup& lookup : host.lookups())
        names.push_back(lookup.function + " " + (lookup.name.empty() ? lookup.className : lookup.name));
    return names;
}

// Every ovr_EndFrame the runtime saw since the last clear names no session and no chain.
void expectOnlyEmptyFramesReachedTheRuntime()
{
    for (const SimHmdFrame& frame : simFrames()) {
        EXPECT_EQ(frame.session, nullptr);
        EXPECT_EQ(frame.layers[0].ColorTexture[0], nullptr);
        EXPECT_EQ(frame.layers[0].ColorTexture[1], nullptr);
    }
    for (const SimHmdCall& call : simCalls()) {
        EXPECT_NE(call.id, SIMHMD_ovr_CommitTextureSwapChain);
        EXPECT_EQ(call.session, nullptr) << call.name << " was given a session";
    }
}

class NativesOutsideARunningSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        simhmd_Reset();
        host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
        host.setStaticInt("leftHWND", left.hostHandle());
        host.setStaticInt("rightHWND", right.hostHandle());
    }

    // A state's calls, each checked for violations on its own.
    void frameCallsAndCheck(const std::string& state)
    {
        SCOPED_TRACE(state);
        host.clearRecords();
        simhmd_ClearCalls();
        simhmd_ClearFrames();
        host.submitFrame();
        EXPECT_EQ(host.violationReport(), "") << "submitFrame";
        host.getEyeTransforms();
        EXPECT_EQ(host.violationReport(), "") << "getEyeTransforms";
        host.submitFrame();
        EXPECT_EQ(host.violationReport(), "") << "second submitFrame";
        expectOnlyEmptyFramesReachedTheRuntime();
    }

    void failingVrInit()
    {
        simhmd_FailNextCreate(ovrError_NoHmd, "No HMD connected.");
        host.vrInit(100);
        ASSERT_TRUE(host.pendingException().has_value());
        EXPECT_EQ(host.violationReport(), "");
    }

    EyeWindow left{0, 700, 320, 240, leftEyePattern};
    EyeWindow right{400, 700, 320, 240, rightEyePattern};
    jnihost::JavaHost host;
};

TEST_F(NativesOutsideARunningSession, returnWithoutACrashAJniViolationOrAStaleHandleInEveryState)
{
    {
        SCOPED_TRACE("before any vrInit");
        // The exact look-ups below are intended: they are the per-native id caches
        // the host contract asks for. submitFrame and getEyeTransforms each keep
        // their own global reference to the VR class and their own ids of leftHWND
        // and rightHWND, filled on the native's first call, once per process, and
        // never looked up again; hence two NewGlobalRef calls and the fields twice.
        // submitFrame, called first, fills only its own ids.
        host.submitFrame();
        EXPECT_EQ(lookedUp(host),
                  (std::vector<std::string>{"GetStaticFieldID leftHWND", "GetStaticFieldID rightHWND"}));
        host.clearRecords();
        host.submitFrame();
        EXPECT_TRUE(host.lookups().empty()) << "submitFrame looked its ids up again";
        // getEyeTransforms, first called after that, still looks up ids of its own,
        // and holds its own references to the VR and Transform classes.
        host.clearRecords();
        host.getEyeTransforms();
        EXPECT_EQ(lookedUp(host), (std::vector<std::string>{"GetStaticFieldID leftHWND", "GetStaticFieldID rightHWND",
                                                            "FindClass NET/zarnik/scape/Transform",
                                                            "GetMethodID makeIdentity", "GetMethodID moveTo",
                                                            "GetMethodID spin", "GetStaticFieldID leftEyeTransform",
                                                            "GetStaticFieldID rightEyeTransform"}));
        EXPECT_EQ(std::count_if(host.jniCalls().begin(), host.jniCalls().end(),
                                [](const jnihost::JniCall& call) { return call.function == "NewGlobalRef"; }),
                  2);
        frameCallsAndCheck("before any vrInit");
        host.vrDestroy();
        host.vrDestroy();
        EXPECT_EQ(host.violationReport(), "");
        EXPECT_EQ(simhmd_GetCallCount(), 0u) << "nothing reaches a runtime that was never initialised";
    }

    failingVrInit();
    frameCallsAndCheck("after the first vrInit failed to create a session");
    EXPECT_EQ(simhmd_GetCallCount(), 0u) << "a runtime call after the vrInit that threw";

    host.vrDestroy();
    host.vrInit(100);
    ASSERT_FALSE(host.pendingException().has_value());
    simhmd_ClearFrames();
    host.getEyeTransforms();
    host.submitFrame();
    ASSERT_EQ(simhmd_GetFrameCount(), 1u);
    EXPECT_NE(lastSimFrame().layers[0].ColorTexture[0], nullptr);

    host.vrDestroy();
    frameCallsAndCheck("after vrDestroy");
    host.vrDestroy();
    EXPECT_EQ(host.violationReport(), "") << "vrDestroy twice";

    // The ended session's targets are still there; none of them may reach the
    // runtime that this vrInit has initialised again.
    failingVrInit();
    frameCallsAndCheck("after a vrInit that failed following an ended session");
    EXPECT_EQ(simhmd_GetCallCount(), 0u) << "a runtime call after the vrInit that threw";
    host.vrDestroy();
    EXPECT_EQ(host.violationReport(), "");
}

} // namespace
