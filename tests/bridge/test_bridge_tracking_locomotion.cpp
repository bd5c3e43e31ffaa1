// Head-offset locomotion: with input focus and Enter held, the host's pilot moves
// by the head's horizontal offset from the tracking origin (host units, host axes)
// and turns by its heading; the height never moves it; tracking then restarts
// around the head, before the frame's eye poses are taken.
#include <math.h>

#include "tests/bridge/tracking_fixture.h"

namespace tracking {
namespace {

class LocomotionTest : public TrackingFrameTest {
protected:
    void SetUp() override
    {
        TrackingFrameTest::SetUp();
        setStatus(false, false, true);
        setButtons(ovrButton_Enter);
    }

    std::vector<float> movePilotByArgs() const
    {
        const std::vector<jnihost::HostCall> calls = hostCalls("movePilotBy");
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? std::vector<float>(4, NAN) : calls[0].args;
    }
};

// right and forward are exact: each is the product of a single-precision coordinate
// and the double scale, formed in double precision and narrowed once to float.
struct HeadCase {
    const char* name;
    double unitScale;
    ovrQuatf q;
    ovrVector3f p;
    float right, forward, yawDegrees;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class HeadOffset : public LocomotionTest, public ::testing::WithParamInterface<HeadCase> { };

TEST_P(HeadOffset, movesThePilotRightAndForwardInHostUnitsTurnsItByTheHeadingAndNeverUp)
{
    const HeadCase& c = GetParam();
    vrBridgeState.unitScale = c.unitScale;
    setHeadPose(c.q, c.p);

    runFrame();

    const std::vector<float> args = movePilotByArgs();
    ASSERT_EQ(args.size(), 4u);
    EXPECT_TRUE(sameFloat(args[0], c.right));
    EXPECT_TRUE(sameFloat(args[1], c.forward));
    EXPECT_TRUE(sameFloat(args[2], 0.0f));
    EXPECT_NEAR(args[3], c.yawDegrees, 1e-4);

    const std::vector<SimHmdCall> tracking = runtimeCalls(SIMHMD_ovr_GetTrackingState);
    ASSERT_FALSE(tracking.empty());
    EXPECT_EQ(tracking[0].absTime, 0.0);
    EXPECT_EQ(tracking[0].latencyMarker, ovrFalse);
}

// Turned 30 degrees left, then pitched down to 0.01 degrees short of vertical: the
// heading is still well defined, but inside the band where it is taken as 0.
const ovrQuatf nearlyDownTurnedLeft30 = {-0.68295312f, 0.18302867f, 0.18299674f, 0.68307233f};

INSTANTIATE_TEST_SUITE_P(
    HeadPoses, HeadOffset,
    ::testing::Values(
        HeadCase{"atOriginFacingForward", 100.0, identityQuat, {0.0f, 1.6f, 0.0f}, 0.0f, -0.0f, 0.0f},
        // 0.3f is a little above 0.3: 30.0000019 is the float nearest to 100 times it.
        HeadCase{"rightAndBehind", 100.0, identityQuat, {0.3f, 1.6f, 0.5f}, 30.0000019f, -50.0f, 0.0f},
        HeadCase{"rightAndBehindInMetres", 1.0, identityQuat, {0.3f, 1.6f, 0.5f}, 0.3f, -0.5f, 0.0f},
        HeadCase{"leftAndAheadAndHigh", 100.0, identityQuat, {-0.2f, 2.5f, -0.7f}, -20.0f, 70.0f, 0.0f},
        // 2^24 + 1 has no float of its own: a product in single precision
        // would give 5033165 and -11744051.
        HeadCase{
            "scaleBeyondSinglePrecision", 16777217.0, identityQuat, {0.3f, 1.6f, 0.7f}, 5033165.5f, -11744052.0f, 0.0f},
        HeadCase{"turnedLeft", 100.0, {0.0f, halfSqrt2, 0.0f, halfSqrt2}, {0.0f, 1.6f, 0.0f}, 0.0f, -0.0f, 90.0f},
        HeadCase{"turnedRight", 100.0, {0.0f, -halfSqrt2, 0.0f, halfSqrt2}, {0.0f, 1.6f, 0.0f}, 0.0f, -0.0f, -90.0f},
        HeadCase{
            "pitchedStraightDown", 100.0, {-halfSqrt2, 0.0f, 0.0f, halfSqrt2}, {0.0f, 1.6f, 0.0f}, 0.0f, -0.0f, 0.0f},
        HeadCase{"nearlyStraightDownAndTurned", 100.0, nearlyDownTurnedLeft30, {0.0f, 1.6f, 0.0f}, 0.0f, -0.0f, 0.0f},
        // A head pose that is not one is not located: the pilot moves by nothing.
        HeadCase{"orientationXNaN", 100.0, {NAN, 0.0f, 0.0f, 1.0f}, {0.3f, 1.6f, 0.5f}, 0.0f, -0.0f, 0.0f},
        HeadCase{"orientationHuge", 100.0, {0.0f, 1e30f, 0.0f, 1e30f}, {0.3f, 1.6f, 0.5f}, 0.0f, -0.0f, 0.0f},
        HeadCase{"positionAbsurd", 100.0, identityQuat, {1e30f, 1.6f, 0.5f}, 0.0f, -0.0f, 0.0f}),
    [](const ::testing::TestParamInfo<HeadCase>& info) { return std::string(info.param.name); });

TEST_F(LocomotionTest, headAtTheOriginFacingForwardPassesANegatedZeroForward)
{
    setHeadPose(identityQuat, {0.0f, 1.6f, 0.0f});

    runFrame();

    EXPECT_TRUE(sameFloats(movePilotByArgs(), {0.0f, -0.0f, 0.0f, 0.0f}));
}

TEST_F(LocomotionTest, eachFrameMovesThePilotByTheHeadsMovementSinceThePreviousFrame)
{
    setHeadPose({0.0f, 0.3826834f, 0.0f, 0.9238795f}, {0.3f, 1.6f, 0.5f}); // turned 45 degrees left
    runFrame();
    std::vector<float> args = movePilotByArgs();
    EXPECT_FLOAT_EQ(args[0], 30.0f);
    EXPECT_NEAR(args[3], 45.0f, 1e-4);

    runFrame(); // the head has not moved
    args = movePilotByArgs();
    EXPECT_NEAR(args[0], 0.0f, 1e-4);
    EXPECT_NEAR(args[1], 0.0f, 1e-4);
    EXPECT_NEAR(args[3], 0.0f, 1e-4);

    // 10 cm further in the room's +X, which is to the right and behind the recentred head.
    setHeadPose({0.0f, 0.3826834f, 0.0f, 0.9238795f}, {0.4f, 1.6f, 0.5f});
    runFrame();
    args = movePilotByArgs();
    EXPECT_NEAR(args[0], 10.0f * 0.7071068f, 1e-3);
    EXPECT_NEAR(args[1], -10.0f * 0.7071068f, 1e-3);
    EXPECT_NEAR(args[3], 0.0f, 1e-4);
}

TEST_F(LocomotionTest, theFramesEyePosesAreTakenAroundTheRecentredOrigin)
{
    placeEyesAtHead();
    setHeadPose({0.0f, halfSqrt2, 0.0f, halfSqrt2}, {0.3f, 1.6f, 0.5f});

    runFrame();

    const std::vector<float> moveTo = eyeCallArgs(0, "moveTo");
    ASSERT_EQ(moveTo.size(), 3u);
    EXPECT_NEAR(moveTo[0], 0.0f, 1e-4);
    EXPECT_NEAR(moveTo[1], 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(moveTo[2], 10.0f);
    EXPECT_NEAR(eyeCallArgs(0, "spin")[3], 0.0f, 1e-3);
}

} // namespace
} // namespace tracking
