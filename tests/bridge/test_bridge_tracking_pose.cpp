// The eye poses of one frame: what is stored for submitFrame, what the host's two
// transforms receive (host units, host axes, degrees), and the frame begun.
#include <math.h>
#include <string.h>

#include <gmock/gmock.h>

#include "tests/bridge/tracking_fixture.h"

using ::testing::ElementsAre;

namespace tracking {
namespace {

// --- positions ---------------------------------------------------------------------

struct PositionCase {
    const char* name;
    double unitScale;
    ovrVector3f eye;           // metres, runtime frame
    std::vector<float> moveTo; // host units, host frame
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class EyePosition : public TrackingFrameTest, public ::testing::WithParamInterface<PositionCase> { };

// Worked for scale100: x 0.1 gives 10, z -0.2 is negated into forward 20, and y 1.7 gives 170 less
// 150, so 20. In the last case 3 times 16777217 is 50331651, whose nearest float is 50331652; a
// scale first narrowed to float would give 50331648.
TEST_P(EyePosition, reachesTheHostScaledWithForwardAsYAndHeightLessTheFixed150AsZ)
{
    const PositionCase& c = GetParam();
    // Removes the eyes' offsets from the head, so the head position set next is the position of
    // both eyes and one expected vector serves for the two.
    placeEyesAtHead();
    setHeadPose(identityQuat, c.eye);
    vrBridgeState.unitScale = c.unitScale;

    runFrame();

    // The sign of a zero matters in the expected values. At scale 0 the z of -0.2 becomes -0 and
    // is negated to +0, while a z of exactly 0 is negated to -0.
    for (int eye = 0; eye < 2; ++eye)
        EXPECT_TRUE(sameFloats(eyeCallArgs(eye, "moveTo"), c.moveTo)) << "eye " << eye;
}

// Each coordinate is scaled in double precision and rounded to single; the
// negation and the 150 are single-precision steps after the scaling.
INSTANTIATE_TEST_SUITE_P(
    Scales, EyePosition,
    ::testing::Values(
        PositionCase{"scale100", 100.0, {0.1f, 1.7f, -0.2f}, {10.0f, 20.0f, 20.0f}},
        PositionCase{"scale1", 1.0, {0.1f, 1.7f, -0.2f}, {0.1f, 0.2f, 1.7f - 150.0f}},
        PositionCase{"scale0", 0.0, {0.1f, 1.7f, -0.2f}, {0.0f, 0.0f, -150.0f}},
        PositionCase{"scale1000", 1000.0, {0.1f, 1.7f, -0.2f}, {100.0f, 200.0f, 1550.0f}},
        PositionCase{"behindAndLeft", 100.0, {-0.25f, 1.5f, 0.75f}, {-25.0f, -75.0f, 0.0f}},
        PositionCase{"productRoundedOnceFromDouble", 16777217.0, {3.0f, 0.0f, 0.0f}, {50331652.0f, -0.0f, -150.0f}}),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

TEST_F(TrackingFrameTest, leftEyeTransformFollowsTheLeftEyeAndRightTheRight)
{
    setHeadPose(identityQuat, {0.1f, 1.7f, -0.2f}); // eyes 32 mm either side of the head

    runFrame();

    // At 100 units per metre, the left eye lies at 0.1 - 0.032 = 0.068 m, so 6.8, and the right
    // eye at 0.132 m, so 13.2. Swapped eyes would swap the two numbers.
    EXPECT_FLOAT_EQ(eyeCallArgs(0, "moveTo")[0], 6.8f);
    EXPECT_FLOAT_EQ(eyeCallArgs(1, "moveTo")[0], 13.2f);
}

// --- rotations ---------------------------------------------------------------------

struct RotationCase {
    const char* name;
    ovrQuatf q;
    std::vector<float> spin; // host axis x, y, z, then degrees
    bool exact;              // bit for bit (the sign of a zero included), else within rounding
};

void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class EyeRotation : public TrackingFrameTest, public ::testing::WithParamInterface<RotationCase> { };

// A quaternion and its negation are the same rotation, so turnedLeft90OppositeSign must give 90
// degrees about the same axis, not 270. A right turn shows as a reversed axis with a positive
// angle.
TEST_P(EyeRotation, reachesTheHostAsTheShorterWayRoundAboutTheMappedAxisInDegrees)
{
    const RotationCase& c = GetParam();
    placeEyesAtHead();
    setHeadPose(c.q, {0.0f, 1.6f, 0.0f});

    runFrame();

    for (int eye = 0; eye < 2; ++eye) {
        const std::vector<float> spin = eyeCallArgs(eye, "spin");
        ASSERT_EQ(spin.size(), 4u);
        // The exact cases are those whose axis and angle come out without rounding, so that even a
        // wrongly signed zero fails them.
        if (c.exact) {
            EXPECT_TRUE(sameFloats(spin, c.spin)) << "eye " << eye;
        } else {
            // Axis components are at most 1 in size, but degrees run up to 180 and carry a larger
            // rounding error, hence the wider tolerance for the last argument. EXPECT_NEAR also
            // takes -0 and 0 as equal.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(spin[i], c.spin[i], i < 3 ? 1e-6 : 1e-4) << "eye " << eye << ", argument " << i;
        }
    }
}

// wJustBelowMinusOne traced: w is negative, so the whole quaternion is negated, giving the axis
// (-0, -0, -1). The mapping turns that into (-0, 1, -0), and the clamped half angle gives 0
// degrees. A vector part as small as 1e-6 falls back to the identity's axis and angle.
INSTANTIATE_TEST_SUITE_P(
    Orientations, EyeRotation,
    ::testing::Values(
        // Host axis (a.x, -a.z, a.y): the identity's axis (1, 0, 0) gives a negated zero.
        RotationCase{"identity", {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, -0.0f, 0.0f, 0.0f}, true},
        RotationCase{"zeroQuaternion", {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, -0.0f, 0.0f, 0.0f}, true},
        RotationCase{"vectorPartBelowThreshold", {1e-6f, 0.0f, 0.0f, 1.0f}, {1.0f, -0.0f, 0.0f, 0.0f}, true},
        RotationCase{"turnedLeft90", {0.0f, halfSqrt2, 0.0f, halfSqrt2}, {0.0f, 0.0f, 1.0f, 90.0f}, false},
        RotationCase{
            "turnedLeft90OppositeSign", {0.0f, -halfSqrt2, 0.0f, -halfSqrt2}, {0.0f, 0.0f, 1.0f, 90.0f}, false},
        RotationCase{"turnedRight90", {0.0f, -halfSqrt2, 0.0f, halfSqrt2}, {0.0f, 0.0f, -1.0f, 90.0f}, false},
        RotationCase{"turnedAround", {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 180.0f}, false},
        RotationCase{"pitchedUp90", {halfSqrt2, 0.0f, 0.0f, halfSqrt2}, {1.0f, 0.0f, 0.0f, 90.0f}, false},
        RotationCase{"rolledLeft90", {0.0f, 0.0f, halfSqrt2, halfSqrt2}, {0.0f, -1.0f, 0.0f, 90.0f}, false},
        // Rounding just outside [-1, 1]: the half angle clamps, so no NaN reaches the host.
        RotationCase{"wJustAboveOne", {0.0f, 0.0f, 1.0f / 1024, 1.0000001f}, {0.0f, -1.0f, 0.0f, 0.0f}, true},
        RotationCase{"wJustBelowMinusOne", {0.0f, 0.0f, 1.0f / 1024, -1.0000001f}, {-0.0f, 1.0f, -0.0f, 0.0f}, true}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

// --- what is stored and what the runtime is told -------------------------------------

// Bit for bit: the stored pose holds the runtime's seven floats in the runtime's order.
bool samePose(const VrPose& stored, const ovrPosef& given)
{
    // The comparison spans sizeof stored bytes of both poses, so the build must stop if the two
    // types ever differ in size.
    static_assert(sizeof stored == sizeof given, "seven floats each");
    return memcmp(&stored, &given, sizeof stored) == 0;
}

// Rebuilds the expected poses from what the runtime recorded handing out in this frame, then
// compares them with the stored ones. Nothing is scaled to host units on the way to submitFrame.
TEST_F(TrackingFrameTest, storesTheEyePosesAndSampleTimeTheRuntimeGaveUnscaled)
{
    setHeadPose({0.0f, 0.2588190f, 0.0f, 0.9659258f}, {0.3f, 1.6f, -0.4f}); // turned 30 degrees left
    simhmd_SetTime(250.0);

    runFrame();

    const std::vector<SimHmdCall> display = runtimeCalls(SIMHMD_ovr_GetPredictedDisplayTime);
    const std::vector<SimHmdCall> tracking = runtimeCalls(SIMHMD_ovr_GetTrackingState);
    const std::vector<SimHmdCall> descs = runtimeCalls(SIMHMD_ovr_GetRenderDesc2);
    const std::vector<SimHmdCall> clock = runtimeCalls(SIMHMD_ovr_GetTimeInSeconds);
    ASSERT_EQ(display.size(), 1u);
    // One tracking query, because this frame has no locomotion; a frame that moves the pilot makes
    // another one before it.
    ASSERT_EQ(tracking.size(), 1u);
    ASSERT_EQ(descs.size(), 2u);
    ASSERT_EQ(clock.size(), 1u);
    // The head pose must be the one predicted for the moment this frame is displayed, so the
    // display time has to be fetched before the tracking state.
    EXPECT_EQ(tracking[0].absTime, display[0].outTime);
    EXPECT_EQ(tracking[0].latencyMarker, ovrTrue);

    const ovrPosef hmdToEye[2] = {descs[0].outPose, descs[1].outPose};
    ovrPosef expected[2];
    // Uses the same SDK helper on the same inputs, which is why the result may be compared bit for
    // bit.
    ovr_CalcEyePoses(tracking[0].outPose, hmdToEye, expected);
    EXPECT_TRUE(samePose(vrBridgeState.eyePoses[0], expected[0]));
    EXPECT_TRUE(samePose(vrBridgeState.eyePoses[1], expected[1]));
    // A check that does not lean on the helper: turned 30 degrees, the left eye's 32 mm offset has
    // an x part of 0.032 times cos 30, about 0.0277, so x is about 0.2723.
    EXPECT_NEAR(vrBridgeState.eyePoses[0].position.x, 0.3f - 0.032f * 0.8660254f, 1e-6);
    // The sample time is the clock's reading, not the predicted display time.
    EXPECT_EQ(vrBridgeState.sensorSampleTime, clock[0].outTime);
    EXPECT_EQ(vrBridgeState.sensorSampleTime, 250.0);
}

class FrameIndex : public TrackingFrameTest, public ::testing::WithParamInterface<long long> { };

// The index is checked on both sides: the calls that take it must receive it, and the native must
// leave it alone, since advancing it here would part this frame from its submission.
TEST_P(FrameIndex, isPassedToEveryFrameCallAndLeftUnchanged)
{
    vrBridgeState.frameIndex = GetParam();

    runFrame();

    EXPECT_EQ(vrBridgeState.frameIndex, GetParam());
    int frameCalls = 0;
    for (const SimHmdCall& call : runtimeCalls()) {
        if (call.id != SIMHMD_ovr_GetTimeInSeconds) { // takes no session
            EXPECT_EQ(call.session, session) << call.name;
        }
        if (call.id == SIMHMD_ovr_GetPredictedDisplayTime || call.id == SIMHMD_ovr_WaitToBeginFrame ||
            call.id == SIMHMD_ovr_BeginFrame) {
            EXPECT_EQ(call.frameIndex, GetParam()) << call.name;
            ++frameCalls;
        }
    }
    // Makes sure the checks in the loop really ran: without the count, a frame that skipped one of
    // the three calls would pass.
    EXPECT_EQ(frameCalls, 3);
    const std::vector<SimHmdCall> begin = runtimeCalls(SIMHMD_ovr_BeginFrame);
    ASSERT_EQ(begin.size(), 1u);
    EXPECT_EQ(begin[0].anomalies, 0u) << "begun without a wait for the same frame";
}

// The last value does not fit in 32 bits: cut down to them, 5000000000 would arrive as 705032704.
INSTANTIATE_TEST_SUITE_P(Indexes, FrameIndex, ::testing::Values(0LL, 41LL, 5000000000LL));

TEST_F(TrackingFrameTest, handsEachEyeTheIdentityMovedThenSpunAndStoresTheResultLeftEyeFirst)
{
    runFrame();

    std::vector<std::string> calls;
    // Keeps only JNI functions with Object in their name. Lookups of ids and exception queries
    // drop out, so the expected order does not depend on whether ids were already cached.
    for (const jnihost::JniCall& call : jniCalls())
        if (call.function.find("Object") != std::string::npos)
            calls.push_back(call.function + " " + call.detail);
    EXPECT_THAT(calls, ElementsAre("GetStaticObjectField leftEyeTransform", "CallObjectMethodV makeIdentity",
                                   "CallObjectMethodV moveTo", "CallObjectMethodV spin",
                                   "SetStaticObjectField leftEyeTransform", "GetStaticObjectField rightEyeTransform",
                                   "CallObjectMethodV makeIdentity", "CallObjectMethodV moveTo",
                                   "CallObjectMethodV spin", "SetStaticObjectField rightEyeTransform"));
    for (int eye = 0; eye < 2; ++eye) {
        EXPECT_EQ(host.staticObject(eyeFieldNames[eye]), eyeTransforms[eye]);
        for (const jnihost::HostCall& call : hostCalls()) {
            if (call.target == eyeTransforms[eye]) {
                // Each Transform method returns the very object it was called on, so the chain
                // works in place and the field gets back the transform it held.
                EXPECT_EQ(call.result, eyeTransforms[eye]) << call.method;
            }
        }
    }
}

// --- poses that are not poses ------------------------------------------------------
// Not numbers, no rotation (zero, or far from unit length), or further out than any
// headset is tracked: the eye a fault reaches keeps its last pose, the other eye
// follows the head.

enum class Bad {
    HeadPositionNaN,
    HeadOrientationInfinite,
    HeadOrientationXNaN,
    HeadOrientationHuge,
    HeadOrientationZero,
    HeadPositionAbsurd,
    // The values above spoil the head pose, from which both eyes are computed. This one and the
    // next spoil a single eye's offset from the head, so the other eye must go on following the
    // head.
    LeftEyeOffsetNaN,
    RightEyeOffsetAbsurd
};

struct NonFiniteCase {
    const char* name;
    Bad bad;
    bool eyeHit[2]; // which eye's pose the fault reaches
};

void PrintTo(const NonFiniteCase& c, std::ostream* os) { *os << c.name; }

// An empty list counts as finite, so host calls without arguments pass.
bool finite(const std::vector<float>& values)
{
    for (float value : values)
        if (!isfinite(value))
            return false;
    return true;
}

class NonFinitePose : public TrackingFrameTest, public ::testing::WithParamInterface<NonFiniteCase> {
protected:
    // Sets up exactly one fault for the frames that follow. It stays in place until the pose or
    // profile is set again, so several frames can run on it.
    void plant(Bad bad)
    {
        const float nan = NAN, inf = INFINITY;
        if (bad == Bad::HeadPositionNaN)
            setHeadPose(identityQuat, {nan, 1.6f, 0.0f});
        if (bad == Bad::HeadOrientationInfinite)
            setHeadPose({0.0f, 0.0f, 0.0f, inf}, {0.1f, 1.6f, 0.0f});
        if (bad == Bad::HeadOrientationXNaN)
            setHeadPose({nan, 0.0f, 0.0f, 1.0f}, {0.1f, 1.6f, 0.0f});
        // Every component is finite, but the squared length, about 2e60, overflows a float. A test
        // of the components alone would let this one through.
        if (bad == Bad::HeadOrientationHuge)
            setHeadPose({0.0f, 1e30f, 0.0f, 1e30f}, {0.1f, 1.6f, 0.0f});
        // Finite as well, but with no length to normalise by.
        if (bad == Bad::HeadOrientationZero)
            setHeadPose({0.0f, 0.0f, 0.0f, 0.0f}, {0.1f, 1.6f, 0.0f});
        if (bad == Bad::HeadPositionAbsurd)
            setHeadPose(identityQuat, {1e30f, 1.6f, 0.0f});
        if (bad == Bad::LeftEyeOffsetNaN || bad == Bad::RightEyeOffsetAbsurd) {
            // Reads the whole profile, alters one coordinate and writes it back, so the other
            // eye's offset and all other settings stay as they were.
            SimHmdProfile profile;
            simhmd_GetProfile(&profile);
            if (bad == Bad::LeftEyeOffsetNaN)
                profile.hmdToEyePose[0].Position.x = nan;
            else
                profile.hmdToEyePose[1].Position.z = -2000.0f;
            simhmd_SetProfile(&profile);
            // The head moves on: an eye the fault does not reach follows it.
            setHeadPose({0.0f, halfSqrt2, 0.0f, halfSqrt2}, {0.5f, 1.6f, 0.2f});
        }
    }

    void expectOnlyNumbersReachTheHost()
    {
        for (const jnihost::HostCall& call : hostCalls()) {
            EXPECT_TRUE(finite(call.args)) << call.method << " was handed a value that is not a number";
            // A head at 1e30 m would reach the host as 1e32 at scale 100, far over this bound. The
            // eye offset of -2000 m gives only about 200000, so it is the comparison with the held
            // pose that catches that case.
            for (float value : call.args)
                EXPECT_LT(fabsf(value), 1e6f) << call.method << " was handed an absurd value";
        }
        // A spin about no axis by no angle is no rotation the runtime gave.
        for (int eye = 0; eye < 2; ++eye)
            EXPECT_FALSE(sameFloats(eyeCallArgs(eye, "spin"), {0.0f, 0.0f, 0.0f, 0.0f}));
    }
};

// Runs one good frame, notes what was stored and what the host received, then plants the fault. An
// eye that is hit must repeat those values exactly, in the stored pose as well as in the host's
// moveTo and spin.
TEST_P(NonFinitePose, keepsTheLastFiniteEyePoseForTheHostAndTheLayer)
{
    const NonFiniteCase& c = GetParam();
    // Turned and away from the origin, so that holding this pose cannot be confused with falling
    // back to the identity.
    setHeadPose({0.0f, halfSqrt2, 0.0f, halfSqrt2}, {0.3f, 1.6f, 0.5f});
    runFrame();
    // Copied, because the next frame writes to the same state.
    const VrPose finitePoses[2] = {vrBridgeState.eyePoses[0], vrBridgeState.eyePoses[1]};
    std::vector<float> finiteMoves[2], finiteSpins[2];
    for (int eye = 0; eye < 2; ++eye) {
        finiteMoves[eye] = eyeCallArgs(eye, "moveTo");
        finiteSpins[eye] = eyeCallArgs(eye, "spin");
    }

    plant(c.bad);
    // The second faulty frame shows that the first one did not overwrite the pose being held.
    for (int frame = 0; frame < 2; ++frame) {
        runFrame();
        expectOnlyNumbersReachTheHost();
        for (int eye = 0; eye < 2; ++eye) {
            SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
            if (!c.eyeHit[eye]) {
                // plant() has moved the head from (0.3, 1.6, 0.5) to (0.5, 1.6, 0.2), so an eye
                // out of the fault's reach must report a new position.
                EXPECT_FALSE(sameFloats(eyeCallArgs(eye, "moveTo"), finiteMoves[eye])) << "held with the other eye";
                continue;
            }
            EXPECT_EQ(memcmp(&vrBridgeState.eyePoses[eye], &finitePoses[eye], sizeof(VrPose)), 0);
            EXPECT_TRUE(sameFloats(eyeCallArgs(eye, "moveTo"), finiteMoves[eye]));
            EXPECT_TRUE(sameFloats(eyeCallArgs(eye, "spin"), finiteSpins[eye]));
        }
        EXPECT_THAT(runtimeCalls(SIMHMD_ovr_BeginFrame), ::testing::SizeIs(1)) << "the frame was not begun";
    }
}

// Here the fault is present from the first frame on, so there is no earlier pose to hold and the
// starting identity must remain.
TEST_P(NonFinitePose, isTheIdentityBeforeAnyFinitePose)
{
    const NonFiniteCase& c = GetParam();
    plant(c.bad);

    runFrame();

    expectOnlyNumbersReachTheHost();
    const VrPose identity = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
    for (int eye = 0; eye < 2; ++eye) {
        if (!c.eyeHit[eye])
            continue;
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        EXPECT_EQ(memcmp(&vrBridgeState.eyePoses[eye], &identity, sizeof identity), 0);
        // The identity's zero position as the host sees it: x 0, forward a negated zero, and
        // height 0 less 150.
        EXPECT_TRUE(sameFloats(eyeCallArgs(eye, "moveTo"), {0.0f, -0.0f, -150.0f}));
    }
}

// Each row is run by both NonFinitePose tests. The flags must agree with what plant() does: both
// eyes for a fault in the head pose, one eye for a fault in an offset.
INSTANTIATE_TEST_SUITE_P(
    Runtime, NonFinitePose,
    ::testing::Values(NonFiniteCase{"headPositionNaN", Bad::HeadPositionNaN, {true, true}},
                      NonFiniteCase{"headOrientationInfinite", Bad::HeadOrientationInfinite, {true, true}},
                      NonFiniteCase{"headOrientationXNaN", Bad::HeadOrientationXNaN, {true, true}},
                      NonFiniteCase{"headOrientationHuge", Bad::HeadOrientationHuge, {true, true}},
                      NonFiniteCase{"headOrientationZero", Bad::HeadOrientationZero, {true, true}},
                      NonFiniteCase{"headPositionAbsurd", Bad::HeadPositionAbsurd, {true, true}},
                      NonFiniteCase{"leftEyeOffsetNaN", Bad::LeftEyeOffsetNaN, {true, false}},
                      NonFiniteCase{"rightEyeOffsetAbsurd", Bad::RightEyeOffsetAbsurd, {false, true}}),
    [](const ::testing::TestParamInfo<NonFiniteCase>& info) { return info.param.name; });

} // namespace
} // namespace tracking
