// Head tracking: origins, the recentre maths, scripted motion over the simulated
// clock, and tracking state at a time.
#include <math.h>

#include "tests/simhmd/simhmd_fixture.h"

namespace {

const float halfSqrt2 = 0.70710678f;

// Hamilton product: the result applies b first and then a, so multiply(yaw(y), pitch(p)) tilts the
// head and then turns it about the room's vertical.
ovrQuatf multiply(const ovrQuatf& a, const ovrQuatf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Right-handed about +Y: a positive angle turns forward (-Z) towards -X, to the left, so
// yaw(-0.6f) looks right.
ovrQuatf yaw(float radians) { return {0, sinf(radians / 2), 0, cosf(radians / 2)}; }

ovrQuatf pitch(float radians) { return {sinf(radians / 2), 0, 0, cosf(radians / 2)}; }

// The sign of the dot product tells whether to flip `actual` before comparing by component: (0, 0,
// 0, -1) against (0, 0, 0, 1) gives -1, is flipped and passes.
void expectQuat(const ovrQuatf& actual, const ovrQuatf& expected, float tolerance = 1e-6f)
{
    // q and -q are the same rotation.
    const float sign = actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w < 0
                           ? -1.0f
                           : 1.0f;
    EXPECT_NEAR(sign * actual.x, expected.x, tolerance);
    EXPECT_NEAR(sign * actual.y, expected.y, tolerance);
    EXPECT_NEAR(sign * actual.z, expected.z, tolerance);
    EXPECT_NEAR(sign * actual.w, expected.w, tolerance);
}

class SimHmdTracking : public SimHmdTest {
protected:
    // A time of 0.0 asks for the pose at the simulated clock's now. The pose is relative to the
    // session's current origin, so one room pose reads differently after a change of origin type
    // or a recentre.
    ovrPosef head(double time = 0.0) { return ovr_GetTrackingState(session, time, ovrFalse).HeadPose.ThePose; }
};

TEST_F(SimHmdTracking, aNewSessionTracksAtEyeLevelFromTheRoomOrigin)
{
    EXPECT_EQ(ovr_GetTrackingOriginType(session), ovrTrackingOrigin_EyeLevel);
    const ovrPosef standing = head();
    EXPECT_NEAR(standing.Position.y, 0.0f, 1e-6) << "the default head stands at the standing eye height";
    ASSERT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel), ovrSuccess);
    EXPECT_NEAR(head().Position.y, 1.675f, 1e-6);
    // A refused value must leave the origin type as it was, so FloorLevel is read back below.
    EXPECT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin(7)), ovrError_InvalidParameter);
    EXPECT_EQ(ovr_GetTrackingOriginType(session), ovrTrackingOrigin_FloorLevel);
}

// Recentre keeps the head's pitch and roll and its height: only the floor position
// and the heading are re-zeroed.
TEST_F(SimHmdTracking, recenterRemovesOnlyTheHeadingAndTheFloorOffset)
{
    ASSERT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel), ovrSuccess);
    // Yaw is the left factor, so taking the heading off leaves exactly pitch(-0.4f), as expected
    // after the recentre.
    const ovrQuatf lookingDownAndRight = multiply(yaw(-0.6f), pitch(-0.4f));
    const ovrPosef room = makePose(lookingDownAndRight, {-1.0f, 1.55f, 2.0f});
    simhmd_SetHeadPose(&room);
    ASSERT_EQ(ovr_RecenterTrackingOrigin(session), ovrSuccess);

    ovrPosef h = head();
    EXPECT_NEAR(h.Position.x, 0.0f, 1e-6);
    EXPECT_NEAR(h.Position.y, 1.55f, 1e-6);
    EXPECT_NEAR(h.Position.z, 0.0f, 1e-6);
    expectQuat(h.Orientation, pitch(-0.4f));

    const ovrTrackingState state = ovr_GetTrackingState(session, 0.0, ovrFalse);
    // The origin takes the head's x, z and heading but stays on the floor at y = 0, which is why
    // the head still reads 1.55 high.
    EXPECT_NEAR(state.CalibratedOrigin.Position.x, -1.0f, 1e-6);
    EXPECT_NEAR(state.CalibratedOrigin.Position.y, 0.0f, 1e-6);
    EXPECT_NEAR(state.CalibratedOrigin.Position.z, 2.0f, 1e-6);
    expectQuat(state.CalibratedOrigin.Orientation, yaw(-0.6f));

    // Walking 1 m in the head's heading (turned right: forward is +X and -Z) is then straight ahead: -Z.
    const ovrPosef walked = makePose(lookingDownAndRight, {-1.0f + sinf(0.6f), 1.55f, 2.0f - cosf(0.6f)});
    // The step in x and z is about (0.565, -0.825), of length 1. There is no second recentre, so
    // it is measured from the old origin and reads as (0, -1).
    simhmd_SetHeadPose(&walked);
    h = head();
    EXPECT_NEAR(h.Position.x, 0.0f, 1e-5);
    EXPECT_NEAR(h.Position.z, -1.0f, 1e-5);
}

TEST_F(SimHmdTracking, recenterOfAHeadLookingStraightDownUsesItsTwistForTheHeading)
{
    // At a pitch of -90 degrees forward points along -Y, with almost no horizontal part left to
    // take a heading from.
    const ovrQuatf down = multiply(yaw(1.0f), pitch(-1.5707964f));
    const ovrPosef room = makePose(down, {0, 1.0f, 0});
    simhmd_SetHeadPose(&room);
    ASSERT_EQ(ovr_RecenterTrackingOrigin(session), ovrSuccess);
    const ovrPosef h = head();
    EXPECT_FALSE(isnan(h.Orientation.w));
    EXPECT_NEAR(h.Orientation.x * h.Orientation.x + h.Orientation.y * h.Orientation.y +
                    h.Orientation.z * h.Orientation.z + h.Orientation.w * h.Orientation.w,
                1.0f, 1e-5);
}

TEST_F(SimHmdTracking, recenterClearsTheShouldRecenterRequestAndEachSessionHasItsOwnOrigin)
{
    simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_RECENTER, 1);
    const ovrPosef room = makePose({0, 0, 0, 1}, {0.5f, 1.7f, 0.5f});
    simhmd_SetHeadPose(&room);
    ovrSession other = nullptr;
    // The second session is opened before the recentre, so its unchanged x of 0.5 shows that only
    // the first session's origin moved.
    ASSERT_EQ(ovr_Create(&other, nullptr), ovrSuccess);

    ASSERT_EQ(ovr_RecenterTrackingOrigin(session), ovrSuccess);
    ovrSessionStatus status = {};
    ovr_GetSessionStatus(session, &status);
    EXPECT_FALSE(status.ShouldRecenter);
    EXPECT_NEAR(head().Position.x, 0.0f, 1e-6);
    EXPECT_NEAR(ovr_GetTrackingState(other, 0.0, ovrFalse).HeadPose.ThePose.Position.x, 0.5f, 1e-6);
}

TEST_F(SimHmdTracking, keyframedMotionIsInterpolatedOverTheSimulatedClockAndHoldsAtItsEnds)
{
    ASSERT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel), ovrSuccess);
    const SimHmdKeyframe keys[] = {{10.0, makePose({0, 0, 0, 1}, {0, 1.5f, 0})},
                                   {12.0, makePose(yaw(1.5707964f), {2.0f, 1.5f, -1.0f})}};
    simhmd_SetHeadMotion(keys, 2, 0);

    // Halfway between the keys, (11 - 10) / (12 - 10) = 0.5: half of each offset and half of the
    // quarter turn.
    simhmd_SetTime(11.0);
    ovrPosef h = head();
    EXPECT_NEAR(h.Position.x, 1.0f, 1e-6);
    EXPECT_NEAR(h.Position.z, -0.5f, 1e-6);
    expectQuat(h.Orientation, yaw(0.7853982f));

    EXPECT_NEAR(head(10.5).Position.x, 0.5f, 1e-6) << "a time asked for is evaluated, not now";
    EXPECT_NEAR(head(9.0).Position.x, 0.0f, 1e-6);
    EXPECT_NEAR(head(30.0).Position.x, 2.0f, 1e-6);
    EXPECT_EQ(ovr_GetTrackingState(session, 10.5, ovrFalse).HeadPose.TimeInSeconds, 10.5);
    EXPECT_EQ(ovr_GetTrackingState(session, 0.0, ovrFalse).HeadPose.TimeInSeconds, 11.0) << "0.0 means now";

    // Looping repeats the 2 s span, so 13 s falls where 11 s did and x is 1, not the 2 held at the
    // end without the flag.
    simhmd_SetHeadMotion(keys, 2, SIMHMD_MOTION_LOOP);
    EXPECT_NEAR(head(13.0).Position.x, 1.0f, 1e-6);
}

TEST_F(SimHmdTracking, aPoseFunctionDrivesTheHeadAndSeesTheTimeAskedFor)
{
    struct Recorder {
        // x is the time less 100, so the head's position tells which time the function was given.
        static void SIMHMD_CALL pose(void* user, double time, ovrPosef* pose)
        {
            *static_cast<double*>(user) = time;
            *pose = makePose({0, 0, 0, 1}, {static_cast<float>(time - 100.0), 1.0f, 0});
        }
    };
    double seen = 0.0;
    simhmd_SetHeadPoseFunction(&Recorder::pose, &seen);
    simhmd_SetTime(100.25);
    ASSERT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel), ovrSuccess);
    EXPECT_NEAR(head().Position.x, 0.25f, 1e-6);
    EXPECT_NEAR(head(101.5).Position.x, 1.5f, 1e-6);
    EXPECT_EQ(seen, 101.5);

    // Stopping the function freezes the head where it is now.
    simhmd_SetHeadPoseFunction(nullptr, nullptr);
    // The function would give x = 5 at this time, and its last call, for 101.5, gave 1.5. Reading
    // 0.25 shows that the freeze took the pose for the clock at the moment of stopping, 100.25.
    simhmd_SetTime(105.0);
    EXPECT_NEAR(head().Position.x, 0.25f, 1e-6);
}

TEST_F(SimHmdTracking, theEndFrameStepMovesTheManualClockOnPerFrame)
{
    simhmd_SetTime(50.0);
    simhmd_SetTimeStepPerEndFrame(1.0 / 90.0);
    // Nine steps of 1/90 s add 0.1 s to the starting 50.
    for (long long frame = 0; frame < 9; ++frame)
        ovr_EndFrame(session, frame, nullptr, nullptr, 0);
    EXPECT_NEAR(ovr_GetTimeInSeconds(), 50.1, 1e-9);
}

} // namespace
