// A host that fails: a null transform in an eye field or from a Transform method,
// or an exception from any host method. The native then makes no further JNI call
// (either would be undefined in a real JVM), leaves the exception for the host, and
// still runs the runtime steps, so that submitFrame finds the frame begun.
#include <gmock/gmock.h>

#include "tests/bridge/tracking_fixture.h"

namespace tracking {
namespace {

// Gathers the checks shared by frames in which the host fails: where the JNI calls stopped,
// whether the runtime steps still ran, and which exception is left pending.
class HostFaultTest : public TrackingFrameTest {
protected:
    // The last JNI call of the frame, exception queries aside.
    std::string lastJniCall() const
    {
        // A frame without JNI calls gives an empty string, as back() on an empty vector is
        // undefined.
        const std::vector<jnihost::JniCall> calls = jniCalls();
        return calls.empty() ? "" : calls.back().function + " " + calls.back().detail;
    }

    // The ASSERT in here ends only this helper, not the calling test, but it does keep begin[0]
    // from being read when no frame was begun.
    void expectRuntimeStepsRan()
    {
        // Exact equality works only while the simulated clock stands still between the frame and
        // this check.
        EXPECT_EQ(vrBridgeState.sensorSampleTime, simhmd_GetTime());
        // An eye pose starts as the identity, whose y is 0, so any other height shows that the
        // frame stored a pose. The check therefore needs a head that is not at height 0.
        EXPECT_NE(vrBridgeState.eyePoses[0].position.y, 0.0f) << "eye poses not stored";
        EXPECT_EQ(runtimeCalls(SIMHMD_ovr_WaitToBeginFrame).size(), 1u);
        const std::vector<SimHmdCall> begin = runtimeCalls(SIMHMD_ovr_BeginFrame);
        ASSERT_EQ(begin.size(), 1u);
        EXPECT_EQ(begin[0].frameIndex, vrBridgeState.frameIndex);
    }

    void expectPending(const std::string& message)
    {
        const std::optional<jnihost::JavaException> pending = host.pendingException();
        // Leaves the helper before the empty optional would be dereferenced.
        ASSERT_TRUE(pending.has_value());
        EXPECT_EQ(pending->className, "java/lang/RuntimeException");
        EXPECT_EQ(pending->message, message);
    }
};

struct TransformFault {
    const char* name;
    const char* method;
    jnihost::Fault fault;
    int onCall; // 1: the left eye's call, 2: the right eye's
};

void PrintTo(const TransformFault& c, std::ostream* os) { *os << c.name; }

class FailingTransformMethod : public HostFaultTest, public ::testing::WithParamInterface<TransformFault> { };

TEST_P(FailingTransformMethod, endsTheHostsPartAtTheFailedCallAndStillBeginsTheFrame)
{
    const TransformFault& c = GetParam();
    // onCall counts calls of this one method. Each eye calls each Transform method once per frame,
    // left eye first, so call 2 belongs to the right eye.
    host.injectFault(c.method, c.fault, c.onCall);

    runFrame();

    // Both logs must end at the same method: the faulty call did reach the host, and nothing
    // followed it, neither the rest of this eye's chain nor the other eye.
    EXPECT_EQ(lastJniCall(), std::string("CallObjectMethodV ") + c.method);
    EXPECT_EQ(hostCalls().back().method, c.method);
    if (c.fault == jnihost::Fault::Throw)
        expectPending(std::string("injected fault in ") + c.method);
    else
        EXPECT_FALSE(host.pendingException().has_value());
    // The left eye's transform was stored before the right eye failed.
    std::vector<std::string> stored;
    for (const jnihost::JniCall& call : jniCalls())
        if (call.function == "SetStaticObjectField")
            stored.push_back(call.detail);
    EXPECT_EQ(stored, c.onCall == 2 ? std::vector<std::string>{"leftEyeTransform"} : std::vector<std::string>{});
    // The fields must still hold their original transforms: a null returned by a failed call must
    // not be written back.
    for (int eye = 0; eye < 2; ++eye)
        EXPECT_EQ(host.staticObject(eyeFieldNames[eye]), eyeTransforms[eye]);
    expectRuntimeStepsRan();

    // The next frame, with the host healthy again, runs in full.
    host.clearFaults();
    // Removing the fault does not remove an exception already thrown, so both are cleared before
    // the healthy frame.
    host.clearPendingException();
    // The native leaves frameIndex as it is, so the test advances it to make the next call a new
    // frame.
    ++vrBridgeState.frameIndex;
    runFrame();
    // One spin per eye. The log covers the latest frame only: in the rightSpinNull case the first
    // frame had already called spin twice, and the count here is still 2.
    EXPECT_EQ(hostCalls("spin").size(), 2u);
}

// The left eye gets both kinds of fault in all three methods. For the right eye a throw in its
// first method and a null from its last are tried, which shows that the left eye's finished work
// stands.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailingTransformMethod,
    ::testing::Values(TransformFault{"leftMakeIdentityNull", "makeIdentity", jnihost::Fault::ReturnNull, 1},
                      TransformFault{"leftMakeIdentityThrows", "makeIdentity", jnihost::Fault::Throw, 1},
                      TransformFault{"leftMoveToNull", "moveTo", jnihost::Fault::ReturnNull, 1},
                      TransformFault{"leftMoveToThrows", "moveTo", jnihost::Fault::Throw, 1},
                      TransformFault{"leftSpinNull", "spin", jnihost::Fault::ReturnNull, 1},
                      TransformFault{"leftSpinThrows", "spin", jnihost::Fault::Throw, 1},
                      TransformFault{"rightMakeIdentityThrows", "makeIdentity", jnihost::Fault::Throw, 2},
                      TransformFault{"rightSpinNull", "spin", jnihost::Fault::ReturnNull, 2}),
    [](const ::testing::TestParamInfo<TransformFault>& info) { return std::string(info.param.name); });

// The parameter is the index of the eye whose field is null: 0 for left, 1 for right.
class NullEyeField : public HostFaultTest, public ::testing::WithParamInterface<int> { };

TEST_P(NullEyeField, endsTheHostsPartAtReadingItAndStillBeginsTheFrame)
{
    const int eye = GetParam();
    host.setStaticObject(eyeFieldNames[eye], 0);

    runFrame();

    EXPECT_EQ(lastJniCall(), std::string("GetStaticObjectField ") + eyeFieldNames[eye]);
    // With the left field null no eye is handled. With the right one null the left eye has already
    // been through its full chain, hence one spin.
    EXPECT_EQ(hostCalls("spin").size(), eye == 0 ? 0u : 1u);
    EXPECT_EQ(host.staticObject(eyeFieldNames[eye]), 0);
    EXPECT_FALSE(host.pendingException().has_value());
    expectRuntimeStepsRan();
}

INSTANTIATE_TEST_SUITE_P(Eyes, NullEyeField, ::testing::Values(0, 1));

TEST_F(HostFaultTest, movePilotByThrowingEndsTheHostsPartButRecentresAndBeginsTheFrame)
{
    // This status together with Enter held is what makes the frame call movePilotBy.
    setStatus(false, false, true);
    setButtons(ovrButton_Enter);
    host.injectFault("movePilotBy", jnihost::Fault::Throw);

    runFrame();

    EXPECT_EQ(lastJniCall(), "CallStaticVoidMethodV movePilotBy");
    expectPending("injected fault in movePilotBy");
    // After the throw no Transform method appears, yet the recentring and all later runtime steps
    // do. Tracking state is read twice: once for the pilot's move, and again after recentring for
    // the eye poses.
    EXPECT_THAT(events(),
                ::testing::ElementsAre("ovr_GetSessionStatus", "ovr_GetInputState", "ovr_GetTrackingState",
                                       "movePilotBy", "ovr_RecenterTrackingOrigin", "ovr_GetRenderDesc2",
                                       "ovr_GetRenderDesc2", "ovr_GetPredictedDisplayTime", "ovr_GetTrackingState",
                                       "ovr_GetTimeInSeconds", "ovr_WaitToBeginFrame", "ovr_BeginFrame"));
    expectRuntimeStepsRan();
}

TEST_F(HostFaultTest, quitVrThrowingLeavesTheExceptionForTheHost)
{
    setStatus(true, false, false);
    host.injectFault("quitVR", jnihost::Fault::Throw);

    runFrame();

    EXPECT_EQ(lastJniCall(), "CallStaticVoidMethodV quitVR");
    expectPending("injected fault in quitVR");
    // Unlike the other faults here, this one is not followed by expectRuntimeStepsRan: a frame
    // that asks the host to quit begins no frame.
    EXPECT_TRUE(runtimeCalls(SIMHMD_ovr_BeginFrame).empty());
}

} // namespace
} // namespace tracking
