// Rule breaks the simulated OpenXR runtime must catch: each is recorded as a
// violation and answered with the error OpenXR prescribes.
#include "tests/openxr/openxr_test.h"

#include <functional>

namespace {

// One row of the rule table. The test starts a running session, calls breakIt, compares its return
// with expected, then checks that exactly one violation was recorded, under function and with the
// same result. A case must therefore do everything else correctly: a second slip in its setup
// would raise the count and fail the test.
struct RuleBreak {
    // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* function; // where the violation is recorded
    XrResult expected;
    // Takes the base fixture because OpenXrRuleTest needs RuleBreak as its parameter type and so
    // can only be declared after it. The cases get back to the derived type through rule().
    std::function<XrResult(OpenXrTest&)> breakIt;
};

// Adds only the parameter interface to OpenXrTest; TestWithParam would bring in a second
// ::testing::Test base. The using lines sit in the public part because the lambdas of the table
// are not members and could not reach protected names.
class OpenXrRuleTest : public OpenXrTest, public ::testing::WithParamInterface<RuleBreak> {
public:
    // Gives the cases the fixture's protected steps.
    using OpenXrTest::endFrameWithLayer;
    using OpenXrTest::eyes;
    using OpenXrTest::fillImage;
    using OpenXrTest::instance;
    using OpenXrTest::makeSwapchain;
    using OpenXrTest::projectionView;
    using OpenXrTest::session;
};

// Waits and begins in the right order, so that a following xrEndFrame can only be refused for its
// layer. The returned time is the one to end the frame with. EXPECT is used because ASSERT needs a
// function that returns void.
XrTime beginFrame(OpenXrTest& t, XrSession session)
{
    XrFrameState frameState{XR_TYPE_FRAME_STATE};
    EXPECT_EQ(xrWaitFrame(session, nullptr, &frameState), XR_SUCCESS);
    EXPECT_EQ(xrBeginFrame(session, nullptr), XR_SUCCESS);
    return frameState.predictedDisplayTime;
}

// Valid only for an object that really is an OpenXrRuleTest. That holds for the table, whose cases
// get *this from the TEST_P below; the TEST_F tests run on plain OpenXrTest objects and must not
// use it.
OpenXrRuleTest& rule(OpenXrTest& t) { return static_cast<OpenXrRuleTest&>(t); }

// Views with a valid pose and field of view, so that only the broken rule is broken.
void validViews(OpenXrTest& t, XrCompositionLayerProjectionView views[2])
{
    for (int eye = 0; eye < 2; ++eye) {
        views[eye] = rule(t).projectionView(eye, rule(t).eyes[eye]);
        // Identity rotation, 1.6 m up. The w of 1 matters: an all-zero quaternion is no valid
        // orientation and would break a rule of its own.
        views[eye].pose = {{0, 0, 0, 1}, {0, 1.6f, 0}};
        // Radians in the order left, right, up, down, hence the signs.
        views[eye].fov = {-0.8f, 0.8f, 0.9f, -0.9f};
    }
}

// Any colour would do, as no test in this file reads the texels back.
const unsigned char grey[4] = {128, 128, 128, 255};

const RuleBreak cases[] = {
    {"EndSessionBeforeStopping", "xrEndSession", XR_ERROR_SESSION_NOT_STOPPING,
     [](OpenXrTest& t) { return xrEndSession(rule(t).session); }},
    {"BeginSessionWhileRunning", "xrBeginSession", XR_ERROR_SESSION_RUNNING,
     [](OpenXrTest& t) {
         // The fixture has already begun the session, and the view configuration is a valid one,
         // so the running state is all there is to refuse.
         XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
         begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
         return xrBeginSession(rule(t).session, &begin);
     }},
    {"BeginFrameWithoutWait", "xrBeginFrame", XR_ERROR_CALL_ORDER_INVALID,
     [](OpenXrTest& t) { return xrBeginFrame(rule(t).session, nullptr); }},
    {"EndFrameWithoutBegin", "xrEndFrame", XR_ERROR_CALL_ORDER_INVALID,
     [](OpenXrTest& t) {
         XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
         // OpenXR refuses times of zero or less, so a positive one leaves the missing xrBeginFrame
         // as the only fault.
         end.displayTime = 1;
         end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
         return xrEndFrame(rule(t).session, &end);
     }},
    {"LayerOfSwapchainNeverReleased", "xrEndFrame", XR_ERROR_LAYER_INVALID,
     [](OpenXrTest& t) {
         // The frame itself is in order; what is left out is fillImage(), which the next case
         // calls for both eyes.
         const XrTime time = beginFrame(t, rule(t).session);
         XrCompositionLayerProjectionView views[2];
         validViews(t, views);
         return rule(t).endFrameWithLayer(time, views);
     }},
    {"RectangleBeyondTheImage", "xrEndFrame", XR_ERROR_SWAPCHAIN_RECT_INVALID,
     [](OpenXrTest& t) {
         const XrTime time = beginFrame(t, rule(t).session);
         // Both eyes need a filled image first, or the frame would be refused as in the case above
         // before its rectangle counted.
         rule(t).fillImage(rule(t).eyes[0], grey);
         rule(t).fillImage(rule(t).eyes[1], grey);
         XrCompositionLayerProjectionView views[2];
         validViews(t, views);
         // The rectangle ends at 1 + 48 = 49. Only the second view is bad, so a check that stopped
         // at the first would not pass.
         views[1].subImage.imageRect.offset.y = 1; // 48 rows from row 1 of 48
         return rule(t).endFrameWithLayer(time, views);
     }},
    {"ReleaseWithoutWait", "xrReleaseSwapchainImage", XR_ERROR_CALL_ORDER_INVALID,
     [](OpenXrTest& t) {
         uint32_t index = 0;
         EXPECT_EQ(xrAcquireSwapchainImage(rule(t).eyes[0], nullptr, &index), XR_SUCCESS);
         // xrWaitSwapchainImage is left out between the acquire and this release.
         return xrReleaseSwapchainImage(rule(t).eyes[0], nullptr);
     }},
    {"AcquireBeyondTheImages", "xrAcquireSwapchainImage", XR_ERROR_CALL_ORDER_INVALID,
     [](OpenXrTest& t) {
         uint32_t index = 0;
         // Takes every image and releases none, so the acquire after the loop has nothing left to
         // hand out.
         for (int i = 0; i < SIMXR_IMAGE_COUNT; ++i)
             EXPECT_EQ(xrAcquireSwapchainImage(rule(t).eyes[0], nullptr, &index), XR_SUCCESS);
         return xrAcquireSwapchainImage(rule(t).eyes[0], nullptr, &index);
     }},
    {"UnlistedSwapchainFormat", "xrCreateSwapchain", XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED,
     [](OpenXrTest& t) {
         XrSwapchainCreateInfo info{XR_TYPE_SWAPCHAIN_CREATE_INFO};
         info.format = 0x881A; // GL_RGBA16F
         // Plain valid values, so that the format alone is at fault; a count or size left at zero
         // would be an error too.
         info.sampleCount = info.faceCount = info.arraySize = info.mipCount = 1;
         info.width = info.height = 16;
         XrSwapchain chain = XR_NULL_HANDLE;
         return xrCreateSwapchain(rule(t).session, &info, &chain);
     }},
    {"AttachTwice", "xrAttachSessionActionSets", XR_ERROR_ACTIONSETS_ALREADY_ATTACHED,
     [](OpenXrTest& t) {
         XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
         strcpy(setInfo.actionSetName, "set");
         strcpy(setInfo.localizedActionSetName, "Set");
         XrActionSet set = XR_NULL_HANDLE;
         EXPECT_EQ(xrCreateActionSet(rule(t).instance, &setInfo, &set), XR_SUCCESS);
         XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
         attach.countActionSets = 1;
         attach.actionSets = &set;
         // The first attach must succeed, as a session accepts only one; the same call repeated is
         // then the break. The set needs no actions for this.
         EXPECT_EQ(xrAttachSessionActionSets(rule(t).session, &attach), XR_SUCCESS);
         return xrAttachSessionActionSets(rule(t).session, &attach);
     }},
    {"BindingThePathAProfileLacks", "xrSuggestInteractionProfileBindings", XR_ERROR_PATH_UNSUPPORTED,
     [](OpenXrTest& t) {
         XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
         strcpy(setInfo.actionSetName, "set");
         strcpy(setInfo.localizedActionSetName, "Set");
         XrActionSet set = XR_NULL_HANDLE;
         EXPECT_EQ(xrCreateActionSet(rule(t).instance, &setInfo, &set), XR_SUCCESS);
         XrActionCreateInfo actionInfo{XR_TYPE_ACTION_CREATE_INFO};
         strcpy(actionInfo.actionName, "enter");
         strcpy(actionInfo.localizedActionName, "Enter");
         actionInfo.actionType = XR_ACTION_TYPE_BOOLEAN_INPUT;
         XrAction action = XR_NULL_HANDLE;
         EXPECT_EQ(xrCreateAction(set, &actionInfo, &action), XR_SUCCESS);
         XrActionSuggestedBinding binding{action};
         // The simple controller has no A button.
         EXPECT_EQ(xrStringToPath(rule(t).instance, "/user/hand/right/input/a/click", &binding.binding), XR_SUCCESS);
         XrInteractionProfileSuggestedBinding suggested{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
         // Both paths are well formed, so xrStringToPath accepts them. Only the suggestion below
         // compares the binding with what the profile offers.
         EXPECT_EQ(xrStringToPath(rule(t).instance, "/interaction_profiles/khr/simple_controller",
                                  &suggested.interactionProfile),
                   XR_SUCCESS);
         suggested.countSuggestedBindings = 1;
         suggested.suggestedBindings = &binding;
         return xrSuggestInteractionProfileBindings(rule(t).instance, &suggested);
     }},
};

// Runs once for each row, on a fresh fixture, so no case sees the violations of another.
TEST_P(OpenXrRuleTest, IsRecordedAndAnsweredWithThePrescribedError)
{
    const RuleBreak& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startRunningSession());
    // Start-up must leave the record empty, or the count of one below would prove nothing about
    // the case.
    ASSERT_EQ(violations(), "");
    EXPECT_EQ(c.breakIt(*this), c.expected);
    SimXrViolation v{};
    // Asserted, as entry 0 is read next. The message lists what was recorded when the count is
    // wrong.
    ASSERT_EQ(simxr_GetViolationCount(), 1u) << violations();
    ASSERT_TRUE(simxr_GetViolation(0, &v));
    EXPECT_STREQ(v.function, c.function);
    EXPECT_EQ(v.result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, OpenXrRuleTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<RuleBreak>& info) { return info.param.name; });

// Leaves out queryGraphicsRequirements(), which OpenXR demands before a session is created.
TEST_F(OpenXrTest, SessionBeforeGraphicsRequirementsIsRefused)
{
    ASSERT_EQ(createInstance(XR_API_VERSION_1_1), XR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(getSystem());
    EXPECT_EQ(createSession(), XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING);
    EXPECT_EQ(simxr_GetViolationCount(), 1u);
}

// LOCAL_FLOOR is core in OpenXR 1.1 but an extension in 1.0, so the same request must fail on the
// first pass and succeed on the second.
TEST_F(OpenXrTest, LocalFloorOnOneZeroNeedsTheExtension)
{
    for (bool extension : {false, true}) {
        ASSERT_EQ(createInstance(XR_API_VERSION_1_0, extension), XR_SUCCESS);
        ASSERT_NO_FATAL_FAILURE(getSystem());
        ASSERT_NO_FATAL_FAILURE(queryGraphicsRequirements());
        ASSERT_EQ(createSession(), XR_SUCCESS);
        XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
        info.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR;
        info.poseInReferenceSpace.orientation.w = 1;
        EXPECT_EQ(xrCreateReferenceSpace(session, &info, &floor),
                  extension ? XR_SUCCESS : XR_ERROR_REFERENCE_SPACE_UNSUPPORTED);
        // Clears the first pass away, so that the second creates its instance and session anew.
        destroyAll();
    }
}

TEST_F(OpenXrTest, BeginSessionBeforeReadyIsRefused)
{
    // Keeps READY from coming by itself; it is scheduled by hand below.
    simxr_SetAutoReady(0, 0);
    ASSERT_EQ(createInstance(XR_API_VERSION_1_1), XR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(getSystem());
    ASSERT_NO_FATAL_FAILURE(queryGraphicsRequirements());
    ASSERT_EQ(createSession(), XR_SUCCESS);
    XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
    begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    EXPECT_EQ(xrBeginSession(session, &begin), XR_ERROR_SESSION_NOT_READY);
    simxr_ScheduleEvent(SIMXR_EVENT_READY, 0);
    // IDLE is still queued from the session's creation, as nothing has polled until now, so both
    // states arrive together.
    EXPECT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_IDLE, XR_SESSION_STATE_READY}));
    EXPECT_EQ(xrBeginSession(session, &begin), XR_SUCCESS);
    // Only the early begin counts; the same call after READY adds nothing.
    EXPECT_EQ(simxr_GetViolationCount(), 1u);
}

} // namespace
