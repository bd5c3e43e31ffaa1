// A full, correct session against the simulated OpenXR runtime through the real
// loader and the core-validation layer: nothing may be reported as broken.
#include "tests/openxr/openxr_test.h"

#include <math.h>
#include <string.h>

namespace {

// Turns a path string into its XrPath. A failure is reported with the string but does not stop the
// caller, since a function that returns a value cannot use ASSERT.
XrPath path(XrInstance instance, const char* s)
{
    XrPath p = XR_NULL_PATH;
    EXPECT_EQ(xrStringToPath(instance, s, &p), XR_SUCCESS) << s;
    return p;
}

// Walks the whole life of a session in the order OpenXR demands: instance, system, graphics
// requirements, session, input, begin, spaces, swapchains, three frames, exit, destruction. The
// records of the simulated runtime are then checked for content, for leftover objects and for
// violations. Steps that later ones depend on use ASSERT, so a failure stops there.
TEST_F(OpenXrTest, CorrectSessionFromInstanceToDestroyBreaksNoRule)
{
    uint32_t count = 0;
    // The usual two calls of OpenXR: capacity 0 asks for the count, then the sized array is
    // filled.
    ASSERT_EQ(xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr), XR_SUCCESS);
    // Each element needs its type set before the call, not just the first, so the vector is built
    // from a typed value.
    std::vector<XrExtensionProperties> extensions(count, {XR_TYPE_EXTENSION_PROPERTIES});
    ASSERT_EQ(xrEnumerateInstanceExtensionProperties(nullptr, count, &count, extensions.data()), XR_SUCCESS);
    bool gl = false;
    for (const auto& x : extensions)
        gl = gl || !strcmp(x.extensionName, XR_KHR_OPENGL_ENABLE_EXTENSION_NAME);
    EXPECT_TRUE(gl);

    ASSERT_EQ(createInstance(XR_API_VERSION_1_1), XR_SUCCESS);
    XrInstanceProperties properties{XR_TYPE_INSTANCE_PROPERTIES};
    ASSERT_EQ(xrGetInstanceProperties(instance, &properties), XR_SUCCESS);
    EXPECT_STREQ(properties.runtimeName, SIMXR_RUNTIME_NAME);
    EXPECT_EQ(properties.runtimeVersion, SIMXR_RUNTIME_VERSION);
    // xrResultToString takes no length and relies on a buffer of exactly this size.
    char name[XR_MAX_RESULT_STRING_SIZE];
    ASSERT_EQ(xrResultToString(instance, XR_ERROR_SESSION_NOT_READY, name), XR_SUCCESS);
    EXPECT_STREQ(name, "XR_ERROR_SESSION_NOT_READY");

    ASSERT_NO_FATAL_FAILURE(getSystem());
    uint32_t viewCount = 0;
    ASSERT_EQ(xrEnumerateViewConfigurationViews(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 0,
                                                &viewCount, nullptr),
              XR_SUCCESS);
    std::vector<XrViewConfigurationView> configViews(viewCount, {XR_TYPE_VIEW_CONFIGURATION_VIEW});
    ASSERT_EQ(xrEnumerateViewConfigurationViews(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, viewCount,
                                                &viewCount, configViews.data()),
              XR_SUCCESS);
    ASSERT_EQ(viewCount, 2u);
    EXPECT_EQ(configViews[0].recommendedImageRectWidth, 1344u);
    EXPECT_EQ(configViews[0].recommendedImageRectHeight, 1600u);
    XrEnvironmentBlendMode blend{};
    // With capacity 1 the call succeeds only if there is no more than one blend mode; otherwise it
    // would answer XR_ERROR_SIZE_INSUFFICIENT.
    ASSERT_EQ(xrEnumerateEnvironmentBlendModes(instance, system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO, 1, &count,
                                               &blend),
              XR_SUCCESS);
    EXPECT_EQ(blend, XR_ENVIRONMENT_BLEND_MODE_OPAQUE);

    ASSERT_NO_FATAL_FAILURE(queryGraphicsRequirements());
    ASSERT_EQ(createSession(), XR_SUCCESS);
    // READY has to be seen before xrBeginSession below. The inner parentheses keep the comma in
    // the braces from splitting the macro's arguments.
    ASSERT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_IDLE, XR_SESSION_STATE_READY}));

    // Actions before the session runs, as an application sets up its input.
    XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO};
    strcpy(setInfo.actionSetName, "zarnik");
    strcpy(setInfo.localizedActionSetName, "ZarnikVR");
    XrActionSet actionSet = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateActionSet(instance, &setInfo, &actionSet), XR_SUCCESS);
    const XrPath hands[] = {path(instance, "/user/hand/left"), path(instance, "/user/hand/right")};
    XrActionCreateInfo actionInfo{XR_TYPE_ACTION_CREATE_INFO};
    strcpy(actionInfo.actionName, "enter");
    strcpy(actionInfo.localizedActionName, "Enter");
    actionInfo.actionType = XR_ACTION_TYPE_BOOLEAN_INPUT;
    // Declaring both hands lets one action be bound on either controller.
    actionInfo.countSubactionPaths = 2;
    actionInfo.subactionPaths = hands;
    XrAction enter = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateAction(actionSet, &actionInfo, &enter), XR_SUCCESS);
    struct Profile {
        const char* profile;
        std::vector<const char*> bindings;
    };
    // Each path must exist in its profile, or the suggestion is refused. The Touch entry has one
    // hand because only the right controller has an A button. The motion controller's trigger is
    // bound by its value, which OpenXR turns into a boolean by a threshold.
    const Profile profiles[] = {
        {"/interaction_profiles/khr/simple_controller",
         {"/user/hand/left/input/select/click", "/user/hand/right/input/select/click"}},
        {"/interaction_profiles/oculus/touch_controller", {"/user/hand/right/input/a/click"}},
        {"/interaction_profiles/valve/index_controller",
         {"/user/hand/left/input/trigger/click", "/user/hand/right/input/trigger/click"}},
        {"/interaction_profiles/htc/vive_controller",
         {"/user/hand/left/input/trigger/click", "/user/hand/right/input/trigger/click"}},
        {"/interaction_profiles/microsoft/motion_controller",
         {"/user/hand/left/input/trigger/value", "/user/hand/right/input/trigger/value"}},
    };
    for (const Profile& p : profiles) {
        // Declared inside the loop, yet alive until the call returns, which is as long as
        // suggestedBindings points into it.
        std::vector<XrActionSuggestedBinding> bindings;
        for (const char* b : p.bindings)
            bindings.push_back({enter, path(instance, b)});
        XrInteractionProfileSuggestedBinding suggested{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING};
        suggested.interactionProfile = path(instance, p.profile);
        suggested.countSuggestedBindings = uint32_t(bindings.size());
        suggested.suggestedBindings = bindings.data();
        EXPECT_EQ(xrSuggestInteractionProfileBindings(instance, &suggested), XR_SUCCESS) << p.profile;
    }
    XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO};
    attach.countActionSets = 1;
    attach.actionSets = &actionSet;
    // Attaching fixes the action set: its actions and suggested bindings all have to be made
    // before this, as OpenXR refuses changes afterwards.
    ASSERT_EQ(xrAttachSessionActionSets(session, &attach), XR_SUCCESS);

    XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
    begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    ASSERT_EQ(xrBeginSession(session, &begin), XR_SUCCESS);
    // The simulated runtime climbs to FOCUSED without a frame being submitted. The loop below
    // needs that, because xrSyncActions answers XR_SESSION_NOT_FOCUSED rather than XR_SUCCESS in a
    // session without focus.
    ASSERT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_SYNCHRONIZED, XR_SESSION_STATE_VISIBLE,
                                                         XR_SESSION_STATE_FOCUSED}));

    uint32_t spaceCount = 0;
    ASSERT_EQ(xrEnumerateReferenceSpaces(session, 0, &spaceCount, nullptr), XR_SUCCESS);
    std::vector<XrReferenceSpaceType> spaces(spaceCount);
    ASSERT_EQ(xrEnumerateReferenceSpaces(session, spaceCount, &spaceCount, spaces.data()), XR_SUCCESS);
    EXPECT_NE(std::find(spaces.begin(), spaces.end(), XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR), spaces.end());
    XrReferenceSpaceCreateInfo spaceInfo{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR;
    // The zeroed struct has no valid rotation until w is 1; this makes it the identity. The same
    // struct serves for the VIEW space next.
    spaceInfo.poseInReferenceSpace.orientation.w = 1;
    ASSERT_EQ(xrCreateReferenceSpace(session, &spaceInfo, &floor), XR_SUCCESS);
    // A VIEW space follows the head, so locating it in the floor space gives the head pose.
    spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    XrSpace view = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateReferenceSpace(session, &spaceInfo, &view), XR_SUCCESS);

    uint32_t formatCount = 0;
    ASSERT_EQ(xrEnumerateSwapchainFormats(session, 0, &formatCount, nullptr), XR_SUCCESS);
    std::vector<int64_t> formats(formatCount);
    ASSERT_EQ(xrEnumerateSwapchainFormats(session, formatCount, &formatCount, formats.data()), XR_SUCCESS);
    // OpenXR lists formats in the runtime's order of preference, so this pins the preferred one,
    // not just a supported one.
    EXPECT_EQ(formats[0], 0x8C43); // GL_SRGB8_ALPHA8
    // Stored in the fixture, because destroyAll() is the only clean-up this test has for them.
    for (XrSwapchain& eye : eyes)
        eye = makeSwapchain();

    // A head turned 90 degrees left, 1.7 m up, half a metre to the right.
    const float s = sqrtf(0.5f);
    // A quaternion holds half the angle: sin 45° = cos 45° = sqrt(0.5), about 0.707, in y and w
    // gives 90° about the upward axis.
    const XrPosef head{{0, s, 0, s}, {0.5f, 1.7f, 0}};
    simxr_SetHeadPose(&head);
    // One colour for each eye, so that swapped eyes would show when the texels are read back.
    const unsigned char colours[2][4] = {{200, 10, 20, 255}, {30, 180, 40, 255}};
    for (int frame = 0; frame < 3; ++frame) {
        XrFrameState frameState{XR_TYPE_FRAME_STATE};
        ASSERT_EQ(xrWaitFrame(session, nullptr, &frameState), XR_SUCCESS);
        ASSERT_TRUE(frameState.shouldRender);
        ASSERT_EQ(xrBeginFrame(session, nullptr), XR_SUCCESS);

        // Set before xrSyncActions, which is what takes the new input over. The button is up, down
        // and up again over the three frames.
        simxr_SetSelect(frame == 1 ? SIMXR_HAND_RIGHT : 0);
        XrActiveActionSet active{actionSet, XR_NULL_PATH};
        XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO};
        sync.countActiveActionSets = 1;
        sync.activeActionSets = &active;
        ASSERT_EQ(xrSyncActions(session, &sync), XR_SUCCESS);
        // subactionPath stays null, which asks for both hands combined, so a press of the right
        // one is enough.
        XrActionStateGetInfo get{XR_TYPE_ACTION_STATE_GET_INFO};
        get.action = enter;
        XrActionStateBoolean state{XR_TYPE_ACTION_STATE_BOOLEAN};
        ASSERT_EQ(xrGetActionStateBoolean(session, &get, &state), XR_SUCCESS);
        EXPECT_TRUE(state.isActive);
        EXPECT_EQ(bool(state.currentState), frame == 1) << "frame " << frame;
        // Frame 0 has no change, frame 1 is the press and frame 2 the release, which is a change
        // as well although currentState is false again.
        EXPECT_EQ(bool(state.changedSinceLastSync), frame >= 1) << "frame " << frame;

        XrViewLocateInfo locate{XR_TYPE_VIEW_LOCATE_INFO};
        locate.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        // The views are wanted for the moment the frame is shown, not for now.
        locate.displayTime = frameState.predictedDisplayTime;
        locate.space = floor;
        XrViewState viewState{XR_TYPE_VIEW_STATE};
        uint32_t located2 = 0;
        // Fills the fixture's array, which outlives the loop: the last pass is compared with the
        // recorded frame further down.
        ASSERT_EQ(xrLocateViews(session, &locate, &viewState, 2, &located2, located), XR_SUCCESS);
        // The two lowest bits say that orientation and position are valid; without them the poses
        // below would mean nothing.
        EXPECT_EQ(viewState.viewStateFlags & 0x3, 0x3u);
        // Facing -X, the left eye is 32 mm towards +Z, the right one towards -Z.
        EXPECT_NEAR(located[0].pose.position.z, 0.032f, 1e-5f);
        EXPECT_NEAR(located[1].pose.position.z, -0.032f, 1e-5f);
        // After the 90 degree turn the whole eye offset lies along Z, so x and y remain those of
        // the head.
        EXPECT_NEAR(located[0].pose.position.x, 0.5f, 1e-5f);
        EXPECT_NEAR(located[0].pose.position.y, 1.7f, 1e-5f);
        // Angles to the left are negative; a tangent of 1.18 is about 0.87 radians.
        EXPECT_NEAR(located[0].fov.angleLeft, -atanf(1.18f), 1e-6f);

        XrSpaceLocation headLocation{XR_TYPE_SPACE_LOCATION};
        // The head itself, without an eye offset. Its orientation must be the one set through
        // simxr_SetHeadPose.
        ASSERT_EQ(xrLocateSpace(view, floor, frameState.predictedDisplayTime, &headLocation), XR_SUCCESS);
        EXPECT_NEAR(headLocation.pose.orientation.y, s, 1e-6f);

        XrCompositionLayerProjectionView views[2];
        for (int eye = 0; eye < 2; ++eye) {
            ASSERT_NO_FATAL_FAILURE(fillImage(eyes[eye], colours[eye]));
            views[eye] = projectionView(eye, eyes[eye]);
        }
        // Part of the image only: rows 8 to 47, as 8 + 40 = 48 just fits, and 60 of the 64
        // columns. The recorded frame must show these numbers and not the full size.
        views[1].subImage.imageRect = {{0, 8}, {60, 40}};
        ASSERT_EQ(endFrameWithLayer(frameState.predictedDisplayTime, views), XR_SUCCESS);
    }

    ASSERT_EQ(simxr_GetFrameCount(), 3u);
    SimXrFrame frame;
    // Frames count from 0, so this is the last of the three.
    ASSERT_TRUE(simxr_GetFrame(2, &frame));
    EXPECT_EQ(frame.result, XR_SUCCESS);
    EXPECT_EQ(frame.displayTime, frame.predictedDisplayTime);
    EXPECT_EQ(frame.spaceType, XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR);
    EXPECT_EQ(frame.viewCount, 2u);
    // Compared byte for byte, with no tolerance: the pose must go from xrLocateViews through the
    // layer into the record unchanged.
    EXPECT_EQ(memcmp(&frame.views[0].pose, &located[0].pose, sizeof(XrPosef)), 0);
    EXPECT_EQ(frame.views[1].imageRect.offset.y, 8);
    EXPECT_EQ(frame.views[1].imageRect.extent.width, 60);
    // Each frame took the next image of the swapchain, so the third frame has index 2.
    EXPECT_EQ(frame.views[0].imageIndex, 2);
    for (int eye = 0; eye < 2; ++eye) {
        std::vector<unsigned char> texels(64 * 48 * 4);
        int w = 0, h = 0;
        // Gives the whole image, 64 by 48, even for the right eye, whose view used only a part.
        ASSERT_TRUE(simxr_ReadFrameTexels(eye, texels.data(), unsigned(texels.size()), &w, &h));
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
        // Four bytes a texel: column 10 of row 20 starts at 4 * (64 * 20 + 10) = 5160. The point
        // lies inside the rectangles of both eyes.
        EXPECT_EQ(memcmp(texels.data() + 4 * (64 * 20 + 10), colours[eye], 4), 0) << "eye " << eye;
    }

    // The application quits: exit request, STOPPING, end, IDLE and EXITING.
    ASSERT_EQ(xrRequestExitSession(session), XR_SUCCESS);
    ASSERT_EQ(pollStates(), std::vector<XrSessionState>{XR_SESSION_STATE_STOPPING});
    // Allowed only once STOPPING has come, hence the poll before it.
    ASSERT_EQ(xrEndSession(session), XR_SUCCESS);
    ASSERT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_IDLE, XR_SESSION_STATE_EXITING}));

    // The view space and the action set are locals that the fixture never gets, so they go before
    // destroyAll(). The action needs no call of its own, as it goes with its set.
    ASSERT_EQ(xrDestroySpace(view), XR_SUCCESS);
    ASSERT_EQ(xrDestroyActionSet(actionSet), XR_SUCCESS);
    destroyAll();
    SimXrLive live{};
    simxr_GetLive(&live);
    EXPECT_EQ(live.instances + live.sessions + live.spaces + live.swapchains + live.actionSets + live.actions, 0u);
    EXPECT_EQ(violations(), "");
    // Every call of the session reached the runtime through the loader and layer.
    SimXrCall first;
    ASSERT_TRUE(simxr_GetCall(0, &first));
    // A lower bound rather than an exact number, so a call added to or taken from the test need
    // not change it.
    EXPECT_GT(simxr_GetCallCount(), 40u);
}

// Drives the session by script instead of by default, and checks that each scripted step arrives
// through xrPollEvent: a late READY, a held-back focus, a recentre and the loss of the session.
TEST_F(OpenXrTest, ScriptedStatesFocusAndRecentreArriveAsEvents)
{
    // Puts READY off until the third round of polling: the rounds below give IDLE, nothing and
    // READY.
    simxr_SetAutoReady(1, 3);
    ASSERT_EQ(createInstance(XR_API_VERSION_1_1), XR_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(getSystem());
    ASSERT_NO_FATAL_FAILURE(queryGraphicsRequirements());
    ASSERT_EQ(createSession(), XR_SUCCESS);
    EXPECT_EQ(pollStates(), std::vector<XrSessionState>{XR_SESSION_STATE_IDLE});
    EXPECT_EQ(pollStates(), std::vector<XrSessionState>{});
    EXPECT_EQ(pollStates(), std::vector<XrSessionState>{XR_SESSION_STATE_READY});

    // Has to come before xrBeginSession, which starts the climb; the session then stops at
    // VISIBLE.
    simxr_SetFocusTarget(XR_SESSION_STATE_VISIBLE);
    XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
    begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    ASSERT_EQ(xrBeginSession(session, &begin), XR_SUCCESS);
    EXPECT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_SYNCHRONIZED, XR_SESSION_STATE_VISIBLE}));
    // Raising the target brings FOCUSED alone; states already reported are not sent again.
    simxr_SetFocusTarget(XR_SESSION_STATE_FOCUSED);
    EXPECT_EQ(pollStates(), std::vector<XrSessionState>{XR_SESSION_STATE_FOCUSED});

    // A recentre: one change-pending event per floor-or-local type, LOCAL_FLOOR
    // moving under the head.
    const XrPosef head{{0, 0, 0, 1}, {1.0f, 1.6f, -2.0f}};
    // The head must be in place before the recentre, as the new origin is taken from where it
    // stands.
    simxr_SetHeadPose(&head);
    simxr_ScheduleEvent(SIMXR_EVENT_RECENTER, 0);
    std::vector<XrReferenceSpaceType> changed;
    // Polls by hand because pollStates() gives session states only. The loop ends on an empty
    // queue, since XR_EVENT_UNAVAILABLE is a success code but not XR_SUCCESS.
    for (;;) {
        // A new buffer on each pass, because a received event overwrites the type that the next
        // call needs.
        XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
        if (xrPollEvent(instance, &event) != XR_SUCCESS)
            break;
        if (event.type == XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING)
            changed.push_back(reinterpret_cast<XrEventDataReferenceSpaceChangePending&>(event).referenceSpaceType);
    }
    EXPECT_EQ(changed,
              (std::vector<XrReferenceSpaceType>{XR_REFERENCE_SPACE_TYPE_LOCAL, XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR}));
    XrReferenceSpaceCreateInfo spaceInfo{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR;
    spaceInfo.poseInReferenceSpace.orientation.w = 1;
    // Created after the recentre, so it has the new origin.
    ASSERT_EQ(xrCreateReferenceSpace(session, &spaceInfo, &floor), XR_SUCCESS);
    spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    XrSpace view = XR_NULL_HANDLE;
    ASSERT_EQ(xrCreateReferenceSpace(session, &spaceInfo, &view), XR_SUCCESS);
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    // The head at (1, 1.6, -2) must now read (0, 1.6, 0): a recentre moves the floor origin under
    // it but keeps the height.
    ASSERT_EQ(xrLocateSpace(view, floor, simxr_GetTime(), &location), XR_SUCCESS);
    EXPECT_NEAR(location.pose.position.x, 0.0f, 1e-6f);
    EXPECT_NEAR(location.pose.position.y, 1.6f, 1e-6f);
    EXPECT_NEAR(location.pose.position.z, 0.0f, 1e-6f);
    xrDestroySpace(view);

    // The runtime loses the session: LOSS_PENDING, and frame calls say so.
    simxr_ScheduleEvent(SIMXR_EVENT_LOSS_PENDING, 0);
    EXPECT_EQ(pollStates(), std::vector<XrSessionState>{XR_SESSION_STATE_LOSS_PENDING});
    XrFrameState frameState{XR_TYPE_FRAME_STATE};
    // A success code, not an error: the call is still legal while the loss is pending, which is
    // why no violation is expected below.
    EXPECT_EQ(xrWaitFrame(session, nullptr, &frameState), XR_SESSION_LOSS_PENDING);
    EXPECT_EQ(violations(), "");
}

// A frame that is not to be rendered must still be begun and ended. The test then lets the
// runtime, not the application, end the session.
TEST_F(OpenXrTest, ShouldRenderFalseFrameEndsWithNoLayer)
{
    ASSERT_NO_FATAL_FAILURE(startRunningSession());
    // Set before xrWaitFrame, which reports it.
    simxr_SetShouldRender(0);
    XrFrameState frameState{XR_TYPE_FRAME_STATE};
    ASSERT_EQ(xrWaitFrame(session, nullptr, &frameState), XR_SUCCESS);
    EXPECT_FALSE(frameState.shouldRender);
    ASSERT_EQ(xrBeginFrame(session, nullptr), XR_SUCCESS);
    // The initialiser leaves layerCount at 0, which is the empty frame wanted here.
    XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
    end.displayTime = frameState.predictedDisplayTime;
    end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    ASSERT_EQ(xrEndFrame(session, &end), XR_SUCCESS);
    SimXrFrame frame;
    ASSERT_TRUE(simxr_GetFrame(0, &frame));
    EXPECT_EQ(frame.layerCount, 0u);
    // The runtime ends its session: STOPPING, then EXITING after the end.
    simxr_ScheduleEvent(SIMXR_EVENT_EXIT_REQUEST, 2);
    EXPECT_EQ(pollStates(), std::vector<XrSessionState>{});
    EXPECT_EQ(pollStates(), std::vector<XrSessionState>{XR_SESSION_STATE_STOPPING});
    ASSERT_EQ(xrEndSession(session), XR_SUCCESS);
    EXPECT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_IDLE, XR_SESSION_STATE_EXITING}));
    EXPECT_EQ(violations(), "");
}

// Unlike an exit, a stop leaves the session usable: after xrEndSession it goes through IDLE to
// READY, and the same handle can begin again.
TEST_F(OpenXrTest, StoppedSessionBecomesReadyAgainAndBegins)
{
    ASSERT_NO_FATAL_FAILURE(startRunningSession());
    simxr_ScheduleEvent(SIMXR_EVENT_STOP, 0);
    EXPECT_EQ(pollStates(), std::vector<XrSessionState>{XR_SESSION_STATE_STOPPING});
    ASSERT_EQ(xrEndSession(session), XR_SUCCESS);
    EXPECT_EQ(pollStates(), (std::vector<XrSessionState>{XR_SESSION_STATE_IDLE, XR_SESSION_STATE_READY}));
    XrFrameState frameState{XR_TYPE_FRAME_STATE};
    // READY is not yet running, so this wait is refused on purpose; it is the one violation
    // counted at the end.
    EXPECT_EQ(xrWaitFrame(session, nullptr, &frameState), XR_ERROR_SESSION_NOT_RUNNING);
    XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
    begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    ASSERT_EQ(xrBeginSession(session, &begin), XR_SUCCESS);
    EXPECT_EQ(xrWaitFrame(session, nullptr, &frameState), XR_SUCCESS);
    EXPECT_EQ(simxr_GetViolationCount(), 1u) << "the wait while not running";
}

// Runs three frames on the real clock and checks that their display times lie on the grid of the
// display period and move forward.
TEST_F(OpenXrTest, WallClockWaitsForTheNextDisplayPeriod)
{
    ASSERT_NO_FATAL_FAILURE(startRunningSession());
    simxr_SetClockMode(SIMXR_CLOCK_WALL);
    XrTime previous = 0;
    for (int frame = 0; frame < 3; ++frame) {
        XrFrameState frameState{XR_TYPE_FRAME_STATE};
        ASSERT_EQ(xrWaitFrame(session, nullptr, &frameState), XR_SUCCESS);
        // Woken at a vsync, predicting the one after it.
        const XrTime now = simxr_GetTime();
        // With period P, a frame predicted for k * P is woken at (k - 1) * P at the earliest. Only
        // this bound is checked, as the system may wake the thread later.
        EXPECT_GE(now, frameState.predictedDisplayTime - frameState.predictedDisplayPeriod);
        EXPECT_EQ(frameState.predictedDisplayTime % frameState.predictedDisplayPeriod, 0);
        // Strictly later each time, so that no display period is handed out twice.
        EXPECT_GT(frameState.predictedDisplayTime, previous);
        previous = frameState.predictedDisplayTime;
        // Every wait needs its begin and end, even without layers; OpenXR lets the next
        // xrWaitFrame block until this frame has begun.
        ASSERT_EQ(xrBeginFrame(session, nullptr), XR_SUCCESS);
        XrFrameEndInfo end{XR_TYPE_FRAME_END_INFO};
        end.displayTime = frameState.predictedDisplayTime;
        end.environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
        ASSERT_EQ(xrEndFrame(session, &end), XR_SUCCESS);
    }
    EXPECT_EQ(violations(), "");
}

TEST_F(OpenXrTest, ApiVersionOneZeroRuntimeRejectsOneOneAndForcedFailuresAnswer)
{
    // Set before the first instance is created, as that is where the version is judged.
    simxr_SetMaxApiVersion(XR_MAKE_VERSION(1, 0, 0));
    // The 1.1.47 layer answers a refused instance with XR_ERROR_INITIALIZATION_FAILED
    // (it files the null handle first), so the runtime's own answer is seen without it.
    char layers[256] = "";
    GetEnvironmentVariableA("XR_ENABLE_API_LAYERS", layers, sizeof layers);
    // A null value removes the variable, which the loader reads when an instance is created.
    SetEnvironmentVariableA("XR_ENABLE_API_LAYERS", nullptr);
    // EXPECT and not ASSERT, so that a failure here still reaches the line that puts the variable
    // back. It belongs to the whole process, and later tests would otherwise run without the
    // layer.
    EXPECT_EQ(createInstance(XR_API_VERSION_1_1), XR_ERROR_API_VERSION_UNSUPPORTED);
    SetEnvironmentVariableA("XR_ENABLE_API_LAYERS", layers);
    ASSERT_EQ(createInstance(XR_API_VERSION_1_0), XR_SUCCESS);
    // The last argument limits the forced failure to one call: the first xrGetSystem gets it, the
    // second succeeds.
    simxr_FailCall("xrGetSystem", XR_ERROR_FORM_FACTOR_UNAVAILABLE, 1);
    XrSystemGetInfo info{XR_TYPE_SYSTEM_GET_INFO};
    info.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    EXPECT_EQ(xrGetSystem(instance, &info, &system), XR_ERROR_FORM_FACTOR_UNAVAILABLE);
    EXPECT_EQ(xrGetSystem(instance, &info, &system), XR_SUCCESS);
    // Neither the refused version nor the forced failure is a rule broken by the caller, so
    // nothing may be recorded.
    EXPECT_EQ(violations(), "");
}

} // namespace
