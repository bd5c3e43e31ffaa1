// The session's requests and the controller: a quit request calls quitVR and ends
// the call; a recentre request recentres; with input focus, holding Enter runs
// head-offset locomotion; then the eye poses are computed, handed to the host and
// the frame begun. The order is read from the runtime's call log merged with the
// host's calls.
#include <string.h>

#include <gmock/gmock.h>

#include "tests/bridge/tracking_fixture.h"

using ::testing::ElementsAreArray;

namespace tracking {
namespace {

struct RequestCase {
    const char* name;
    bool shouldRecenter, hasInputFocus;
    unsigned int buttons;
    std::vector<std::string> events;
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Everything after the requests: render descriptions, eye poses (the loader's
// utility shows as its three runtime queries), host transforms, frame begun.
const std::vector<std::string> eyeSteps = {"ovr_GetRenderDesc2",
                                           "ovr_GetRenderDesc2",
                                           "ovr_GetPredictedDisplayTime",
                                           "ovr_GetTrackingState",
                                           "ovr_GetTimeInSeconds",
                                           "makeIdentity",
                                           "moveTo",
                                           "spin",
                                           "makeIdentity",
                                           "moveTo",
                                           "spin",
                                           "ovr_WaitToBeginFrame",
                                           "ovr_BeginFrame"};
const std::vector<std::string> locomotion = {"ovr_GetTrackingState", "movePilotBy", "ovr_RecenterTrackingOrigin"};
const unsigned int enter = ovrButton_Enter;

class Requests : public TrackingFrameTest, public ::testing::WithParamInterface<RequestCase> { };

TEST_P(Requests, runInTheOrderRecentreThenLocomotionThenEyePosesThenFrameBegin)
{
    const RequestCase& c = GetParam();
    setStatus(false, c.shouldRecenter, c.hasInputFocus);
    setButtons(c.buttons);

    runFrame();

    EXPECT_THAT(events(), ElementsAreArray(c.events));
    for (const SimHmdCall& call : runtimeCalls(SIMHMD_ovr_GetInputState))
        EXPECT_EQ(call.controllerType, static_cast<unsigned int>(ovrControllerType_Active));
}

INSTANTIATE_TEST_SUITE_P(
    StatusAndButtons, Requests,
    ::testing::Values(RequestCase{"none", false, false, 0, concat({"ovr_GetSessionStatus"}, eyeSteps)},
                      RequestCase{"recentre", true, false, 0,
                                  concat({"ovr_GetSessionStatus", "ovr_RecenterTrackingOrigin"}, eyeSteps)},
                      RequestCase{"focusWithoutEnter", false, true, ovrButton_A | ovrButton_Back,
                                  concat({"ovr_GetSessionStatus", "ovr_GetInputState"}, eyeSteps)},
                      RequestCase{"enterWithoutFocus", false, false, enter, concat({"ovr_GetSessionStatus"}, eyeSteps)},
                      RequestCase{"focusAndEnter", false, true, enter | ovrButton_A,
                                  concat(concat({"ovr_GetSessionStatus", "ovr_GetInputState"}, locomotion), eyeSteps)},
                      RequestCase{
                          "recentreFocusAndEnter", true, true, enter,
                          concat(concat({"ovr_GetSessionStatus", "ovr_RecenterTrackingOrigin", "ovr_GetInputState"},
                                        locomotion),
                                 eyeSteps)}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(TrackingFrameTest, enterHeldMovesThePilotEveryFrameNotOnlyOnThePress)
{
    setStatus(false, false, true);
    setButtons(ovrButton_Enter);
    for (int frame = 0; frame < 3; ++frame) {
        runFrame();
        EXPECT_EQ(hostCalls("movePilotBy").size(), 1u) << "frame " << frame;
    }
}

TEST_F(TrackingFrameTest, quitRequestCallsQuitVrOncePerCallAndChangesNothingElse)
{
    setHeadPose({0.0f, halfSqrt2, 0.0f, halfSqrt2}, {0.3f, 1.6f, 0.5f});
    vrBridgeState.frameIndex = 7;
    runFrame(); // the frame before the request, so the host's transforms are not the identity
    jnihost::TransformMatrix before[2];
    for (int eye = 0; eye < 2; ++eye)
        before[eye] = *host.transform(eyeTransforms[eye]);
    const VrPose posesBefore[2] = {vrBridgeState.eyePoses[0], vrBridgeState.eyePoses[1]};
    const double sampleTimeBefore = vrBridgeState.sensorSampleTime;

    // Every other request is up too: none of them may run.
    setStatus(true, true, true);
    setButtons(ovrButton_Enter);
    setHeadPose(identityQuat, {0.0f, 1.7f, 0.0f});
    simhmd_AdvanceTime(1.0);
    for (int call = 0; call < 3; ++call) {
        runFrame();

        EXPECT_THAT(events(), ElementsAreArray({"ovr_GetSessionStatus", "quitVR"})) << "call " << call;
        ASSERT_EQ(hostCalls().size(), 1u);
        EXPECT_TRUE(hostCalls()[0].args.empty());
        for (const jnihost::JniCall& jni : jniCalls())
            EXPECT_EQ(jni.function.find("ObjectField"), std::string::npos) << jni.function << " " << jni.detail;
        EXPECT_EQ(memcmp(vrBridgeState.eyePoses, posesBefore, sizeof posesBefore), 0);
        EXPECT_EQ(vrBridgeState.sensorSampleTime, sampleTimeBefore);
        EXPECT_EQ(vrBridgeState.frameIndex, 7);
        for (int eye = 0; eye < 2; ++eye) {
            EXPECT_EQ(host.staticObject(eyeFieldNames[eye]), eyeTransforms[eye]);
            EXPECT_EQ(memcmp(host.transform(eyeTransforms[eye]), &before[eye], sizeof before[eye]), 0);
        }
    }
}

} // namespace
} // namespace tracking
