// The poses the OpenXR backend takes from its runtime, through the four natives:
// a view or head not located (one valid bit of two) or not a pose (not finite, no
// unit quaternion, further out than any headset) keeps the last one, eye by eye,
// for the host and in the layer, and is never made a space; a predicted time that
// is not positive locates nothing; the re-zero takes the heading of a head that is
// pitched and rolled; and a re-zero lets its old space go.
#include "tests/openxr/openxr_host.h"

#include <math.h>

#include <string>
#include <vector>

namespace {

using Poses = OpenXrHost;

const float nan = NAN;
// Both valid bits and both tracked bits: a pose located in full. The view state flags have the
// same bit values, so this one constant also stands for fully located views in FlagCase.
const XrSpaceLocationFlags allFlags = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
                                      XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT |
                                      XR_SPACE_LOCATION_POSITION_TRACKED_BIT;

// The bound of 1e6 is needed beside isfinite: the faults of 1e30 are finite floats and would pass
// that check alone. An empty list of calls passes too.
bool allFinite(const std::vector<jnihost::HostCall>& calls)
{
    for (const jnihost::HostCall& call : calls)
        for (float value : call.args)
            if (!isfinite(value) || fabsf(value) > 1e6f)
                return false;
    return true;
}

// The Hamilton product a * b: as a rotation it applies b first and then a, so the order of the
// arguments matters.
XrQuaternionf multiply(const XrQuaternionf& a, const XrQuaternionf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

struct EyeFault {
    const char* name;
    // 0 is left and 1 is right; it indexes the frame's views and the host's two moveTo calls of a
    // frame alike.
    int eye;
    XrPosef inHead; // the eye's pose in the head
};

class OneEyeNotAPose : public OpenXrHost, public ::testing::WithParamInterface<EyeFault> { };

// Each fault slips past some simpler check. The huge quaternion has finite parts, but its squared
// length of 2e60 overflows a float; the zero one has no length to divide by; the absurd position
// is finite, so only a limit on distance rejects it.
INSTANTIATE_TEST_SUITE_P(Views, OneEyeNotAPose,
                         ::testing::Values(EyeFault{"leftPositionNaN", 0, {{0, 0, 0, 1}, {nan, 0, 0}}},
                                           EyeFault{
                                               "leftOrientationInfinite", 0, {{0, 0, 0, INFINITY}, {-0.032f, 0, 0}}},
                                           EyeFault{"rightOrientationHuge", 1, {{0, 1e30f, 0, 1e30f}, {0.032f, 0, 0}}},
                                           EyeFault{"rightOrientationZero", 1, {{0, 0, 0, 0}, {0.032f, 0, 0}}},
                                           EyeFault{"rightPositionAbsurd", 1, {{0, 0, 0, 1}, {1e30f, 0, 0}}}),
                         [](const ::testing::TestParamInfo<EyeFault>& info) { return info.param.name; });

TEST_P(OneEyeNotAPose, keepsItsLastPoseForTheHostAndTheLayerWhileTheOtherEyeFollowsTheHead)
{
    // A sound frame comes first, since without it there would be no last pose to keep. Only then
    // is the fault set and the head moved, without turning, so that a kept eye and a following eye
    // come out differently.
    const EyeFault& c = GetParam();
    setHead(0.4f, 1.7f, -0.3f, 30.0f);
    host.vrInit(100);
    frame();
    const SimXrFrame before = lastFrame();
    const std::vector<jnihost::HostCall> movesBefore = hostCallsOf("moveTo");

    simxr_SetEyeInHead(c.eye, &c.inHead);
    setHead(0.6f, 1.6f, -0.5f, 30.0f);
    host.clearRecords();
    frame();
    frame();

    const SimXrFrame f = lastFrame();
    ASSERT_EQ(f.result, XR_SUCCESS);
    ASSERT_EQ(f.layerCount, 1u) << "the layer goes on with the last pose";
    expectPose(f.views[c.eye].pose, before.views[c.eye].pose, "the eye's layer pose is its last");
    // Turns 0 into 1 and 1 into 0.
    const int other = 1 - c.eye;
    EXPECT_GT(fabsf(f.views[other].pose.position.x - before.views[other].pose.position.x), 0.1f)
        << "the other eye follows the head";
    EXPECT_TRUE(allFinite(host.hostCalls()));
    expectHostHasTheLayersViews(hostCallsOf("moveTo"), hostCallsOf("spin"), f);
    // Each frame makes two moveTo calls, left then right, so after two frames since clearRecords
    // the index 2 + eye is this eye in the second frame. The pose must hold over repeated bad
    // frames, not just the first.
    EXPECT_NEAR(hostCallsOf("moveTo")[2 + c.eye].args[0], movesBefore[c.eye].args[0], 1e-4f);
}

struct HeadFault {
    const char* name;
    XrPosef head;
};

class HeadNotAPose : public OpenXrHost, public ::testing::WithParamInterface<HeadFault> { };

INSTANTIATE_TEST_SUITE_P(Head, HeadNotAPose,
                         ::testing::Values(HeadFault{"orientationXNaN", {{nan, 0, 0, 1}, {0.4f, 1.7f, -0.3f}}},
                                           HeadFault{"positionInfinite", {{0, 0, 0, 1}, {INFINITY, 1.7f, 0}}},
                                           HeadFault{"orientationHuge", {{0, 1e30f, 0, 1e30f}, {0.4f, 1.7f, 0}}},
                                           HeadFault{"positionAbsurd", {{0, 0, 0, 1}, {1e30f, 1.7f, 0}}}),
                         [](const ::testing::TestParamInfo<HeadFault>& info) { return info.param.name; });

TEST_P(HeadNotAPose, isNotLocatedNeitherForTheEyesNorTheRezeroNorThePilot)
{
    setHead(0.4f, 1.7f, -0.3f, 30.0f);
    host.vrInit(100);
    frame();
    const SimXrFrame before = lastFrame();

    simxr_SetHeadPose(&GetParam().head);
    simxr_SetSelect(SIMXR_HAND_RIGHT); // Enter held: the head moves the pilot and re-zeroes
    // From here the records hold only calls made while the head is faulty, so the checks below
    // can't be satisfied or spoilt by the sound first frame.
    host.clearRecords();
    frame();
    frame();

    // No space at such a pose (the runtime would record the rule broken).
    const SimXrFrame f = lastFrame();
    ASSERT_EQ(f.result, XR_SUCCESS);
    ASSERT_EQ(f.layerCount, 1u);
    EXPECT_EQ(f.space, before.space) << "no re-zero at a head that is not located";
    expectPose(f.views[0].pose, before.views[0].pose, "left eye");
    expectPose(f.views[1].pose, before.views[1].pose, "right eye");
    EXPECT_TRUE(allFinite(host.hostCalls()));
    // Passes whether the library leaves the call out or makes it with zeros; what is ruled out is
    // a movement worked out from the bad pose.
    for (const jnihost::HostCall& move : hostCallsOf("movePilotBy"))
        for (float value : move.args)
            EXPECT_EQ(value, 0.0f) << "a head not located moves the pilot nowhere";
}

// In each case one of the two flag sets is partial and the other is full, so a failure points at
// either the views or the head.
struct FlagCase {
    const char* name;
    XrViewStateFlags views;
    XrSpaceLocationFlags head;
};

class PartlyLocated : public OpenXrHost, public ::testing::WithParamInterface<FlagCase> { };

INSTANTIATE_TEST_SUITE_P(
    ValidBits, PartlyLocated,
    ::testing::Values(FlagCase{"viewsOrientationOnly", XR_VIEW_STATE_ORIENTATION_VALID_BIT, allFlags},
                      FlagCase{"viewsPositionOnly", XR_VIEW_STATE_POSITION_VALID_BIT, allFlags},
                      FlagCase{"headOrientationOnly", allFlags,
                               XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return info.param.name; });

TEST_P(PartlyLocated, isNotLocated)
{
    const FlagCase& c = GetParam();
    setHead(0.4f, 1.7f, -0.3f, 30.0f);
    host.vrInit(100);
    frame();
    const SimXrFrame before = lastFrame();
    ASSERT_EQ(before.layerCount, 1u);

    simxr_SetViewStateFlags(c.views);
    simxr_SetTrackingFlags(c.head);
    // Position and turn both differ from the first frame, so a pose taken despite its missing bit
    // would show against the one kept.
    setHead(0.7f, 1.6f, -0.6f, 60.0f);
    simxr_ScheduleEvent(SIMXR_EVENT_RECENTER, 0);
    host.clearRecords();
    frame();

    const SimXrFrame f = lastFrame();
    ASSERT_EQ(f.result, XR_SUCCESS);
    ASSERT_EQ(f.layerCount, 1u);
    // With partial views the head is still located in full, so the recenter may go ahead; the
    // space is therefore not compared here, just the eyes' poses.
    if (c.views != allFlags) {
        expectPose(f.views[0].pose, before.views[0].pose, "left eye kept");
        expectPose(f.views[1].pose, before.views[1].pose, "right eye kept");
        expectHostHasTheLayersViews(hostCallsOf("moveTo"), hostCallsOf("spin"), f);
    } else {
        EXPECT_EQ(f.space, before.space) << "the re-zero waits for a head located in full";
        expectPose(f.spacePose, before.spacePose, "the library's space");
    }
}

TEST_F(Poses, theRezeroOfAPitchedAndRolledHeadFacesTheHeadingOfItsForwardAxis)
{
    // Pitched 25 degrees up and turned 30 left, then rolled 15 to the right about the
    // room's forward axis: a heading neither 30 nor its own turn alone.
    const auto about = [](float x, float y, float z, float degrees) {
        // Half the angle in radians, as a quaternion needs: 30 degrees gives 30 * pi / 360, about
        // 0.262.
        const float half = degrees * 3.14159265f / 360.0f;
        return XrQuaternionf{x * sinf(half), y * sinf(half), z * sinf(half), cosf(half)};
    };
    // Read from the right: pitch, then turn, then roll. The forward axis is -Z, so a roll to the
    // right is a negative angle about +Z.
    const XrQuaternionf q = multiply(about(0, 0, 1, -15.0f), multiply(about(0, 1, 0, 30.0f), about(1, 0, 0, 25.0f)));
    const XrPosef head{q, {0.4f, 1.7f, -0.3f}};
    simxr_SetHeadPose(&head);
    host.vrInit(100);
    frame();

    // The forward axis -Z of the head, seen from above.
    const float fx = -2.0f * (q.x * q.z + q.w * q.y);
    const float fz = -(1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    // Zero along -Z and positive to the left, towards -X. Here fx is about -0.328 and fz about
    // -0.785, which gives a heading of about 22.7 degrees rather than 30.
    const float heading = atan2f(-fx, -fz) * 180.0f / 3.14159265f;
    ASSERT_GT(fabsf(heading - 30.0f), 1.0f) << "the roll moves the forward axis off the turn";
    // fx is built from q.x * q.z and q.w * q.y. Were the first product near zero, a heading
    // computed without it would pass unnoticed; here it is about -0.043.
    ASSERT_GT(fabsf(q.x * q.z), 0.01f) << "a head whose every part of the heading counts";
    const SimXrFrame f = lastFrame();
    // The space stands under the head: x and z are the head's, the height of 1.7 is dropped to 0,
    // and of the rotation only the heading is left.
    expectPose(f.spacePose, {yawQuaternion(heading), {0.4f, 0.0f, -0.3f}}, "the library's space");
}

TEST_F(Poses, aPredictedDisplayTimeThatIsNotPositiveLocatesNothingAndTheFrameKeepsTheLastPoses)
{
    setHead(0.4f, 1.7f, -0.3f, 30.0f);
    host.vrInit(100);
    frame();
    const SimXrFrame before = lastFrame();
    const std::vector<jnihost::HostCall> movesBefore = hostCallsOf("moveTo");

    for (XrTime time : {XrTime(0), XrTime(-5)}) {
        SCOPED_TRACE("predicted display time " + std::to_string(time));
        simxr_SetPredictedDisplayTime(time, 1);
        setHead(0.8f, 1.5f, -0.1f, 10.0f);
        // Cleared on each pass, so that the zero counts below speak of this frame alone and not of
        // the sound one before the loop.
        simxr_ClearCalls();
        host.clearRecords();
        frame();
        EXPECT_EQ(callsOf("xrLocateViews"), 0);
        EXPECT_EQ(callsOf("xrEndFrame"), 0) << "a frame with no display time is left to the next begin";
        ASSERT_EQ(hostCallsOf("moveTo").size(), 2u);
        // Compared exactly, without a tolerance: the host must get the same numbers again, not a
        // pose computed anew.
        EXPECT_EQ(hostCallsOf("moveTo")[0].args, movesBefore[0].args) << "the host keeps the last poses";
    }

    frame();
    const SimXrFrame f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.layerCount, 1u);
    EXPECT_GT(f.predictedDisplayTime, before.predictedDisplayTime);
}

TEST_F(Poses, enterHeldRezeroesEveryFrameAndLetsEachOldSpaceGo)
{
    host.vrInit(100);
    frame();
    SimXrLive live{};
    simxr_GetLive(&live);
    // The baseline is taken after a first frame, when the library's own space already exists. A
    // re-zero that kept its old space would raise the count by one per frame, and so fail at i =
    // 0.
    const unsigned spaces = live.spaces;
    simxr_SetSelect(SIMXR_HAND_RIGHT);
    for (int i = 0; i < 10; ++i) {
        // The head moves and turns between frames, up to 0.45, -0.27 and 27 degrees at i = 9, so
        // each re-zero has a new pose to take.
        setHead(0.05f * i, 1.7f, -0.03f * i, 3.0f * i);
        frame();
        simxr_GetLive(&live);
        EXPECT_EQ(live.spaces, spaces) << "after frame " << i;
    }
    // The records are not cleared in this test, so exactly 10 also means that the first frame,
    // before Enter was held, moved no pilot.
    EXPECT_EQ(hostCallsOf("movePilotBy").size(), 10u);
}

} // namespace
