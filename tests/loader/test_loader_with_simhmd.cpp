// The loader with the simulated runtime, found through LIBOVR_DLL_DIR: the runtime's life
// through initialise, create, destroy, shut down and initialise again; operations
// and their arguments reaching the runtime; recentre; eye poses composed from the
// head pose and the eye offsets at the predicted display time; predicted time.
#include <windows.h>

#include <math.h>

#include <gtest/gtest.h>

#include "platform/adapter_query.h"
#include "platform/libovr/hmd_runtime.h"
#include "tests/support/graphics_luid.h"
#include "simhmd/simhmd_control.h"

namespace {

// Drives the runtime through its ovr_ functions and watches it from behind through the simhmd_
// controls, which set the clock, head, controller and failures and record the calls that arrive.
// The fixture resets the simulation before each test, and shuts the runtime down and resets again
// after it. Most tests begin with initializeAndCreate, act through ovr_ calls, then read the
// recorded arguments with lastCall or compare poses and times with values worked out by hand.
const float halfSqrt2 = 0.70710678f;

ovrPosef pose(ovrQuatf q, ovrVector3f p)
{
    ovrPosef value;
    value.Orientation = q;
    value.Position = p;
    return value;
}

// Searches from the newest record back, so earlier calls with the same id do not matter. With no
// match it records a failure and returns a zeroed call, and the test goes on.
SimHmdCall lastCall(SimHmdCallId id)
{
    SimHmdCall call = {};
    // The test comes before the decrement, so a count of 3 visits 2, 1, 0, and a count of 0 ends
    // at once without the unsigned index wrapping into the loop.
    for (unsigned int i = simhmd_GetCallCount(); i-- > 0;) {
        simhmd_GetCall(i, &call);
        if (call.id == id)
            return call;
    }
    ADD_FAILURE() << "no call with id " << id;
    return SimHmdCall{};
}

class LoaderWithSimHmd : public ::testing::Test {
protected:
    void SetUp() override { simhmd_Reset(); }
    // Runs even when an ASSERT has ended the test early, so no test starts with the runtime of the
    // one before.
    void TearDown() override
    {
        ovr_Shutdown();
        simhmd_Reset();
    }

    // Uses EXPECT because the fatal ASSERT macros work only in functions that return void. After a
    // failure the session may therefore be null.
    ovrSession initializeAndCreate()
    {
        EXPECT_EQ(ovr_Initialize(nullptr), ovrSuccess);
        ovrSession session = nullptr;
        EXPECT_EQ(ovr_Create(&session, nullptr), ovrSuccess);
        return session;
    }
};

TEST_F(LoaderWithSimHmd, initializeCreateDestroyShutdownAndInitializeAgainStartsFresh)
{
    ovrInitParams params = {};
    params.Flags = ovrInit_RequestVersion | ovrInit_MixedRendering | ovrInit_FocusAware;
    params.RequestedMinorVersion = 19;
    ASSERT_EQ(ovr_Initialize(&params), ovrSuccess);
    EXPECT_TRUE(simhmd_IsInitialized());
    const SimHmdCall init = lastCall(SIMHMD_ovr_Initialize);
    // The three flags ORed together: 0x04, 0x20 and 0x40.
    EXPECT_EQ(init.initFlags, 0x64u);
    EXPECT_EQ(init.requestedMinorVersion, 19u);

    ovrSession session = nullptr;
    // Filled with a made-up value first, so that the comparison below proves ovr_Create wrote the
    // identifier.
    ovrGraphicsLuid luid = graphicsLuid(0xFFFF, -1);
    ASSERT_EQ(ovr_Create(&session, &luid), ovrSuccess);
    ASSERT_NE(session, nullptr);
    // The simulated headset sits on the adapter the library renders on.
    const LUID adapter = defaultAdapterLuid();
    const ovrGraphicsLuid expected = graphicsLuid(adapter.LowPart, adapter.HighPart);
    EXPECT_EQ(memcmp(&luid, &expected, sizeof luid), 0);
    ovrSessionStatus status = {};
    EXPECT_EQ(ovr_GetSessionStatus(session, &status), ovrSuccess);
    EXPECT_TRUE(status.IsVisible);
    EXPECT_TRUE(status.HasInputFocus);

    ovr_Destroy(session);
    EXPECT_EQ(simhmd_GetLiveSessionCount(), 0u);
    // The handle is used after its destruction on purpose: it must be refused with an error.
    EXPECT_EQ(ovr_GetSessionStatus(session, &status), ovrError_InvalidSession);

    ovr_Shutdown();
    EXPECT_FALSE(simhmd_IsInitialized());
    EXPECT_EQ(ovr_GetTimeInSeconds(), 0.0) << "the loader has let the runtime go";
    ovrSession none = nullptr;
    // With the runtime gone the call still has to return an error, and it must leave the caller's
    // null handle alone.
    EXPECT_EQ(ovr_Create(&none, nullptr), ovrError_NotInitialized);
    EXPECT_EQ(none, nullptr);

    ASSERT_EQ(ovr_Initialize(&params), ovrSuccess);
    EXPECT_EQ(simhmd_GetLiveSessionCount(), 0u);
    EXPECT_EQ(ovr_GetSessionStatus(session, &status), ovrError_InvalidSession) << "an old handle stays dead";
    ovrSession again = nullptr;
    ASSERT_EQ(ovr_Create(&again, nullptr), ovrSuccess);
    // An equal handle would bring the old one, just shown to be dead, back to life.
    EXPECT_NE(again, session);
    EXPECT_EQ(ovr_GetSessionStatus(again, &status), ovrSuccess);
}

// Follows a refused start: the runtime's own error comes back from ovr_Initialize, and later calls
// find nothing initialised.
TEST_F(LoaderWithSimHmd, aRuntimeThatRefusesToInitializeIsNotKept)
{
    simhmd_FailNextInitialize(ovrError_ServiceError, "The service is not running.");
    EXPECT_EQ(ovr_Initialize(nullptr), ovrError_ServiceError);
    EXPECT_FALSE(simhmd_IsInitialized());
    ovrSession session = nullptr;
    EXPECT_EQ(ovr_Create(&session, nullptr), ovrError_NotInitialized);
    ovrErrorInfo info = {};
    ovr_GetLastErrorInfo(&info);
    // The error info describes the latest failure, that of ovr_Create, and no longer the service
    // error before it.
    EXPECT_EQ(info.Result, ovrError_NotInitialized);

    // The request was used up: the next attempt initialises.
    EXPECT_EQ(ovr_Initialize(nullptr), ovrSuccess);
}

TEST_F(LoaderWithSimHmd, operationsReachTheRuntimeWithTheirArgumentsAndReturnItsAnswers)
{
    const ovrSession session = initializeAndCreate();
    // The four tangents differ, so a swapped or shifted field would show. They are exact in
    // binary, as is 101.25 below, which allows comparison without a tolerance.
    const ovrFovPort fov = {0.5f, 0.75f, 1.0f, 1.25f};
    const ovrSizei size = ovr_GetFovTextureSize(session, ovrEye_Right, fov, 0.5f);
    const SimHmdCall sizeCall = lastCall(SIMHMD_ovr_GetFovTextureSize);
    EXPECT_EQ(sizeCall.session, session);
    EXPECT_EQ(sizeCall.eye, ovrEye_Right);
    EXPECT_EQ(sizeCall.fov.DownTan, 0.75f);
    EXPECT_EQ(sizeCall.fov.RightTan, 1.25f);
    EXPECT_EQ(sizeCall.pixelsPerDisplayPixel, 0.5f);
    EXPECT_EQ(size.w, sizeCall.outSize.w);
    EXPECT_EQ(size.h, sizeCall.outSize.h);

    const ovrTrackingState tracking = ovr_GetTrackingState(session, 101.25, ovrTrue);
    const SimHmdCall trackingCall = lastCall(SIMHMD_ovr_GetTrackingState);
    EXPECT_EQ(trackingCall.absTime, 101.25);
    EXPECT_EQ(trackingCall.latencyMarker, ovrTrue);
    EXPECT_EQ(tracking.HeadPose.TimeInSeconds, 101.25);

    // Only the remote has a button down, and the query for the active controller must find it.
    simhmd_SetController(ovrControllerType_Remote, ovrButton_Enter, 0);
    ovrInputState input = {};
    EXPECT_EQ(ovr_GetInputState(session, ovrControllerType_Active, &input), ovrSuccess);
    EXPECT_EQ(lastCall(SIMHMD_ovr_GetInputState).controllerType, 0xFFFFFFFFu);
    EXPECT_EQ(input.Buttons, static_cast<unsigned int>(ovrButton_Enter));

    EXPECT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel), ovrSuccess);
    EXPECT_EQ(lastCall(SIMHMD_ovr_SetTrackingOriginType).originType, ovrTrackingOrigin_FloorLevel);
    EXPECT_EQ(ovr_GetTrackingOriginType(session), ovrTrackingOrigin_FloorLevel);

    // The failure is set for the end of the frame alone: waiting and beginning still succeed, and
    // the error must come back unchanged.
    simhmd_SetEndFrameResult(ovrError_DisplayLost);
    EXPECT_EQ(ovr_WaitToBeginFrame(session, 9), ovrSuccess);
    EXPECT_EQ(ovr_BeginFrame(session, 9), ovrSuccess);
    EXPECT_EQ(ovr_EndFrame(session, 9, nullptr, nullptr, 0), ovrError_DisplayLost);
    EXPECT_EQ(lastCall(SIMHMD_ovr_WaitToBeginFrame).frameIndex, 9);
    EXPECT_EQ(lastCall(SIMHMD_ovr_BeginFrame).frameIndex, 9);
    EXPECT_EQ(lastCall(SIMHMD_ovr_EndFrame).frameIndex, 9);
}

TEST_F(LoaderWithSimHmd, recenterReZeroesFloorPositionAndHeadingAtTheHeadsCurrentPose)
{
    const ovrSession session = initializeAndCreate();
    ASSERT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel), ovrSuccess);
    // Turned 90 degrees to the left, standing 0.3 m right of and 0.5 m behind the room origin.
    const ovrPosef room = pose({0, halfSqrt2, 0, halfSqrt2}, {0.3f, 1.6f, 0.5f});
    simhmd_SetHeadPose(&room);

    ovrPosef head = ovr_GetTrackingState(session, 0.0, ovrFalse).HeadPose.ThePose;
    EXPECT_NEAR(head.Position.x, 0.3f, 1e-6);
    EXPECT_NEAR(head.Position.z, 0.5f, 1e-6);
    // A turn by 90 degrees about Y has sin(45 degrees) = 0.7071 as the quaternion's y, and the
    // same value as its w.
    EXPECT_NEAR(head.Orientation.y, halfSqrt2, 1e-6);

    ASSERT_EQ(ovr_RecenterTrackingOrigin(session), ovrSuccess);
    head = ovr_GetTrackingState(session, 0.0, ovrFalse).HeadPose.ThePose;
    EXPECT_NEAR(head.Position.x, 0.0f, 1e-6);
    EXPECT_NEAR(head.Position.y, 1.6f, 1e-6) << "floor level keeps the height above the floor";
    EXPECT_NEAR(head.Position.z, 0.0f, 1e-6);
    // Heading zero is the identity quaternion: y is 0 and w is 1.
    EXPECT_NEAR(head.Orientation.y, 0.0f, 1e-6);
    EXPECT_NEAR(head.Orientation.w, 1.0f, 1e-6);

    // Stepping 0.2 m to the head's own left after the recentre shows as -X.
    const ovrPosef stepped = pose(room.Orientation, {0.3f, 1.6f, 0.7f});
    // Only z changes, from 0.5 to 0.7. The head faces -X, so +Z is its left, and the 0.2 turned
    // into the recentred frame becomes x = -0.2 with z at 0.
    simhmd_SetHeadPose(&stepped);
    head = ovr_GetTrackingState(session, 0.0, ovrFalse).HeadPose.ThePose;
    EXPECT_NEAR(head.Position.x, -0.2f, 1e-6);
    EXPECT_NEAR(head.Position.z, 0.0f, 1e-6);

    ASSERT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_EyeLevel), ovrSuccess);
    head = ovr_GetTrackingState(session, 0.0, ovrFalse).HeadPose.ThePose;
    // 1.6 - 1.675 gives -0.075: the head is slightly below the eye-level origin.
    EXPECT_NEAR(head.Position.y, 1.6f - 1.675f, 1e-6) << "eye level is floor level minus the standing eye height";
}

TEST_F(LoaderWithSimHmd, eyePosesComposeTheHeadPoseAtTheFramesDisplayTimeWithTheEyeOffsets)
{
    const ovrSession session = initializeAndCreate();
    ASSERT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel), ovrSuccess);
    // The head moves along X by 1 m/s: the pose depends on the time asked for.
    const double now = simhmd_GetTime();
    // Two keyframes one second and one metre apart, so the head's x equals the seconds passed
    // since now.
    const SimHmdKeyframe motion[] = {{now, pose({0, 0, 0, 1}, {0.0f, 1.7f, 0.0f})},
                                     {now + 1.0, pose({0, 0, 0, 1}, {1.0f, 1.7f, 0.0f})}};
    simhmd_SetHeadMotion(motion, 2, 0);

    const ovrFovPort fov = {1, 1, 1, 1};
    const ovrPosef offsets[2] = {ovr_GetRenderDesc2(session, ovrEye_Left, fov).HmdToEyePose,
                                 ovr_GetRenderDesc2(session, ovrEye_Right, fov).HmdToEyePose};
    EXPECT_FLOAT_EQ(offsets[0].Position.x, -0.032f);
    EXPECT_FLOAT_EQ(offsets[1].Position.x, 0.032f);

    // Drops the calls made while setting up, so the records below come from ovr_GetEyePoses alone.
    simhmd_ClearCalls();
    ovrPosef eyes[2] = {};
    double sampleTime = 0.0;
    ovr_GetEyePoses(session, 4, ovrTrue, offsets, eyes, &sampleTime);

    // Fatal, because the loop below reads exactly three records.
    ASSERT_EQ(simhmd_GetCallCount(), 3u);
    SimHmdCall calls[3];
    for (unsigned int i = 0; i < 3; ++i)
        simhmd_GetCall(i, &calls[i]);
    EXPECT_EQ(calls[0].id, SIMHMD_ovr_GetPredictedDisplayTime);
    EXPECT_EQ(calls[0].frameIndex, 4);
    EXPECT_EQ(calls[1].id, SIMHMD_ovr_GetTrackingState);
    // The time predicted for frame 4 must be the very time the head is sampled at, passed on
    // without rounding.
    EXPECT_EQ(calls[1].absTime, calls[0].outTime);
    EXPECT_EQ(calls[1].latencyMarker, ovrTrue);
    EXPECT_EQ(calls[2].id, SIMHMD_ovr_GetTimeInSeconds);
    // The sample time is the clock read in the third call, not the predicted display time.
    EXPECT_EQ(sampleTime, calls[2].outTime);

    const float headX = static_cast<float>(calls[0].outTime - now);
    // If the head were sampled at the current time, x would be 0 and the checks below could not
    // tell the two times apart.
    EXPECT_GT(headX, 0.0f);
    // The head is not turned, so the eye offsets simply add to its position.
    EXPECT_NEAR(eyes[0].Position.x, headX - 0.032f, 1e-5);
    EXPECT_NEAR(eyes[1].Position.x, headX + 0.032f, 1e-5);
    EXPECT_NEAR(eyes[1].Position.y, 1.7f, 1e-6);
}

// With a rotated head and rotated eyes: eye orientation = head q * eye q, eye
// position = head position + head q applied to the eye offset.
TEST_F(LoaderWithSimHmd, eyePosesRotateTheEyeOffsetsWithTheHead)
{
    const ovrSession session = initializeAndCreate();
    ASSERT_EQ(ovr_SetTrackingOriginType(session, ovrTrackingOrigin_FloorLevel), ovrSuccess);
    const ovrPosef head = pose({0, halfSqrt2, 0, halfSqrt2}, {0.5f, 1.5f, -0.25f}); // facing -X
    simhmd_SetHeadPose(&head);
    // A quaternion holds the half angle, hence 0.1 for a cant of 0.2 rad.
    const float s = sinf(0.1f), c = cosf(0.1f); // each eye canted 0.2 rad outward about Y
    const ovrPosef offsets[2] = {pose({0, s, 0, c}, {-0.032f, 0.01f, 0.0f}),
                                 pose({0, -s, 0, c}, {0.032f, 0.01f, 0.0f})};

    ovrPosef eyes[2] = {};
    // The caller may pass null when it does not want the sample time.
    ovr_GetEyePoses(session, 0, ovrFalse, offsets, eyes, nullptr);

    // The left eye sits on the head's left, which is +Z when facing -X.
    EXPECT_NEAR(eyes[0].Position.x, 0.5f, 1e-6);
    // The turn about Y leaves the offset's height as it is: 1.5 + 0.01.
    EXPECT_NEAR(eyes[0].Position.y, 1.51f, 1e-6);
    EXPECT_NEAR(eyes[0].Position.z, -0.25f + 0.032f, 1e-6);
    EXPECT_NEAR(eyes[1].Position.z, -0.25f - 0.032f, 1e-6);
    // Yaws add up: 90 degrees + 0.2 rad for the left eye, 90 degrees - 0.2 rad for the right.
    const float pi4 = 0.78539816f;
    // Turns about the same axis add their half angles: 45 degrees, which is pi4, plus 0.1 rad.
    EXPECT_NEAR(eyes[0].Orientation.y, sinf(pi4 + 0.1f), 1e-6);
    EXPECT_NEAR(eyes[0].Orientation.w, cosf(pi4 + 0.1f), 1e-6);
    EXPECT_NEAR(eyes[1].Orientation.y, sinf(pi4 - 0.1f), 1e-6);
    EXPECT_NEAR(eyes[1].Orientation.w, cosf(pi4 - 0.1f), 1e-6);
    // Both turns are about Y, so their product has no x part.
    EXPECT_NEAR(eyes[1].Orientation.x, 0.0f, 1e-6);
}

// Predictions fall on whole vsyncs, counted from the last frame ended: the frame after it gets the
// next vsync, and each later index one period more.
TEST_F(LoaderWithSimHmd, predictedDisplayTimeFollowsTheVsyncsAndTheFrameIndex)
{
    const ovrSession session = initializeAndCreate();
    simhmd_SetTime(200.004);
    const double period = 1.0 / 90.0;
    // 200.004 * 90 is 18000.36, so the next vsync is number 18001, at about 200.0111 s.
    const double nextVsync = (floor(200.004 * 90.0) + 1.0) / 90.0;

    // A session that has ended no frame shows any frame at the next vsync.
    EXPECT_DOUBLE_EQ(ovr_GetPredictedDisplayTime(session, 500), nextVsync);

    ASSERT_EQ(ovr_WaitToBeginFrame(session, 500), ovrSuccess);
    ASSERT_EQ(ovr_BeginFrame(session, 500), ovrSuccess);
    // Frame 500 is ended without layers; what counts here is that it becomes the frame later
    // indices are measured from.
    ovr_EndFrame(session, 500, nullptr, nullptr, 0);
    EXPECT_DOUBLE_EQ(ovr_GetPredictedDisplayTime(session, 501), nextVsync);
    // 503 is two frames after 501, so it is shown two periods later, at about 200.0333 s.
    EXPECT_DOUBLE_EQ(ovr_GetPredictedDisplayTime(session, 503), nextVsync + 2 * period);

    simhmd_AdvanceTime(period);
    // One period on, the clock has passed the earlier vsync and the same frame moves to the
    // following one. A tolerance is needed because the added period rounds.
    EXPECT_NEAR(ovr_GetPredictedDisplayTime(session, 501), nextVsync + period, 1e-9);

    SimHmdProfile profile;
    // Read first and written back, so that only the refresh rate changes.
    simhmd_GetProfile(&profile);
    profile.refreshRate = 120.0f;
    simhmd_SetProfile(&profile);
    simhmd_SetTime(200.004);
    // 200.004 * 120 is 24000.48, so the next vsync is 24001 / 120. Frame 502 is two after the
    // ended 500 and so comes one period later, at about 200.0167 s.
    EXPECT_DOUBLE_EQ(ovr_GetPredictedDisplayTime(session, 502), (floor(200.004 * 120.0) + 1.0) / 120.0 + 1.0 / 120.0);
}

} // namespace
