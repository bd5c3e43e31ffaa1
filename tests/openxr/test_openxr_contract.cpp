// The four natives on the OpenXR backend, frame by frame, against the simulated
// OpenXR runtime through the library's own Khronos loader and the core-validation
// layer: what the host receives against what the runtime located and was given.
#include "tests/openxr/openxr_host.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "tests/support/sim_view.h"

namespace {

const float pi = 3.14159265f;

// One eye's image, four bytes to a texel. at() checks no range, so x and y must lie inside width
// and height: in an image 1344 wide, at(4, 4) starts at byte 4 * (4 * 1344 + 4) = 21520.
struct Texels {
    std::vector<unsigned char> rgba;
    int width = 0, height = 0;
    // x from the left, y from the bottom, as GL stores the image.
    const unsigned char* at(int x, int y) const { return &rgba[4 * (static_cast<size_t>(y) * width + x)]; }
};

Texels releasedTexels(int view)
{
    Texels t;
    // Room for an image of up to 4096 x 4096. The vector is not shrunk afterwards, so only the
    // first width * height texels belong to the image.
    t.rgba.resize(4096u * 4096u * 4u);
    EXPECT_TRUE(simxr_ReadFrameTexels(view, t.rgba.data(), unsigned(t.rgba.size()), &t.width, &t.height));
    return t;
}

// Both sides are packed as 0xRRGGBB, since a COLORREF keeps red in its low byte. Alpha is not
// compared.
void expectColour(const Texels& t, int x, int y, COLORREF colour, const char* what)
{
    const unsigned char* p = t.at(x, y);
    EXPECT_EQ((int(p[0]) << 16) | (int(p[1]) << 8) | p[2],
              (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour))
        << what << " at (" << x << ", " << y << ")";
}

using OpenXrContract = OpenXrHost;

TEST_F(OpenXrContract, theFirstFrameRezeroesAtTheHeadAndTheHostGetsTheLocatedViewsOfTheSubmittedLayer)
{
    setHead(0.4f, 1.7f, -0.3f, 30.0f);
    host.vrInit(100);
    EXPECT_EQ(callsOf("xrWaitFrame"), 0) << "vrInit begins no frame";
    SimXrSessionInfo session{};
    ASSERT_TRUE(simxr_GetLatestSession(&session));

    // Drops what vrInit recorded, so that index 0 of the moveTo calls read below is the left eye
    // of this frame.
    host.clearRecords();
    frame();

    ASSERT_TRUE(simxr_GetLatestSession(&session));
    EXPECT_TRUE(session.running);
    EXPECT_EQ(session.viewConfiguration, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO);
    ASSERT_EQ(simxr_GetFrameCount(), 1u);
    const SimXrFrame f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.displayTime, f.predictedDisplayTime);
    ASSERT_EQ(f.layerCount, 1u);
    ASSERT_EQ(f.viewCount, 2u);
    // Floor level, under the head, facing its heading.
    EXPECT_EQ(f.spaceType, XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR);
    expectPose(f.spacePose, {yawQuaternion(30.0f), {0.4f, 0.0f, -0.3f}}, "the library's space");
    // So the eyes stand 1.7 m up, 32 mm either side of its origin, facing ahead.
    expectPose(f.views[0].pose, {{0, 0, 0, 1}, {-0.032f, 1.7f, 0.0f}}, "left eye");
    expectPose(f.views[1].pose, {{0, 0, 0, 1}, {0.032f, 1.7f, 0.0f}}, "right eye");
    expectHostHasTheLayersViews(hostCallsOf("moveTo"), hostCallsOf("spin"), f);
    EXPECT_NEAR(hostCallsOf("moveTo")[0].args[2], 20.0f, 1e-3f) << "1.7 m is 170 units, less the fixed 150";

    // The window-shape fields of view as angles, and the copied texels from the
    // bottom-left corner: 320 x 240 is wide, 240 x 320 tall.
    const float quarter = pi / 4.0f, shorter = atanf(0.75f);
    // The longer side of the window spans 45 degrees either way and the shorter one atan(240 /
    // 320), about 36.9 degrees. The angles stand in the order left, right, up, down, so the tall
    // right window has the small pair first.
    const XrFovf fovs[2] = {{-quarter, quarter, shorter, -shorter}, {-shorter, shorter, quarter, -quarter}};
    const XrRect2Di rects[2] = {{{0, 0}, {320, 240}}, {{0, 0}, {240, 320}}};
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        EXPECT_NEAR(f.views[eye].fov.angleLeft, fovs[eye].angleLeft, 1e-6f);
        EXPECT_NEAR(f.views[eye].fov.angleRight, fovs[eye].angleRight, 1e-6f);
        EXPECT_NEAR(f.views[eye].fov.angleUp, fovs[eye].angleUp, 1e-6f);
        EXPECT_NEAR(f.views[eye].fov.angleDown, fovs[eye].angleDown, 1e-6f);
        EXPECT_EQ(f.views[eye].imageRect.offset.x, rects[eye].offset.x);
        EXPECT_EQ(f.views[eye].imageRect.offset.y, rects[eye].offset.y);
        EXPECT_EQ(f.views[eye].imageRect.extent.width, rects[eye].extent.width);
        EXPECT_EQ(f.views[eye].imageRect.extent.height, rects[eye].extent.height);
        SimXrSwapchainInfo chain{};
        ASSERT_TRUE(simxr_GetSwapchainInfo(f.views[eye].swapchain, &chain));
        EXPECT_EQ(chain.format, 0x8C43) << "GL_SRGB8_ALPHA8";
        EXPECT_EQ(chain.width, 1344u);
        EXPECT_EQ(chain.height, 1600u);
    }
    EXPECT_NE(f.views[0].swapchain, f.views[1].swapchain);

    // Upright, unmirrored, each eye its own window, bytes unchanged, and nothing
    // beside the image.
    const EyeWindow* windows[2] = {&left, &right};
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const Texels t = releasedTexels(eye);
        ASSERT_EQ(t.width, 1344);
        const EyeWindow& w = *windows[eye];
        const int h = w.height();
        // Window rows count from the top and texel rows from the bottom, so texel row y is window
        // row h - 1 - y: for the left window, 240 high, texel row 4 is window row 235. An image
        // upside down would fail here.
        expectColour(t, 4, 4, w.colourAt(4, h - 5), "bottom-left");
        expectColour(t, w.width() - 5, 4, w.colourAt(w.width() - 5, h - 5), "bottom-right");
        // Sampled one marker height lower than the other corners would suggest, on both sides of
        // the comparison: texel row h - 5 - markerSize is window row 4 + markerSize.
        expectColour(t, w.width() - 5, h - 5 - EyeWindow::markerSize,
                     w.colourAt(w.width() - 5, 4 + EyeWindow::markerSize), "top-right");
        expectColour(t, 3, h - 4, w.colourAt(3, 3), "the marker, top-left");
        const unsigned char* beside = t.at(w.width() + 10, 4);
        EXPECT_EQ(beside[0] | beside[1] | beside[2] | beside[3], 0) << "beside the image";
    }

    // The next frame follows the head in the same space: no second re-zero.
    setHead(0.5f, 1.7f, -0.3f, 30.0f);
    host.clearRecords();
    frame();
    const SimXrFrame next = lastFrame();
    EXPECT_EQ(next.space, f.space);
    EXPECT_GT(next.predictedDisplayTime, f.predictedDisplayTime);
    expectHostHasTheLayersViews(hostCallsOf("moveTo"), hostCallsOf("spin"), next);
    // The head moved 0.1 m along the room's x, but the library's space is turned by 30 degrees, so
    // only 0.1 * cos(30), about 0.087 m, shows on its x axis and the left eye comes to about
    // 0.055.
    EXPECT_NEAR(next.views[0].pose.position.x, -0.032f + 0.1f * cosf(30.0f * pi / 180.0f), 1e-4f);
}

TEST_F(OpenXrContract, theRezeroWaitsForTheFirstFrameInWhichTheHeadCanBeLocated)
{
    setHead(0.4f, 1.7f, -0.3f, 30.0f);
    // Neither position nor orientation is valid now, so the first frame has no head to put the
    // origin under. It must still be ended, without a layer.
    simxr_SetTrackingFlags(0);
    host.vrInit(100);
    frame();
    SimXrFrame f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.layerCount, 0u) << "no layer without located eyes";

    // Only the valid bits are set, not the tracked ones: a valid pose is enough for the library to
    // re-zero and to submit a layer.
    simxr_SetTrackingFlags(XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT);
    frame();
    f = lastFrame();
    ASSERT_EQ(f.layerCount, 1u);
    expectPose(f.spacePose, {yawQuaternion(30.0f), {0.4f, 0.0f, -0.3f}}, "the library's space, once located");
    expectPose(f.views[0].pose, {{0, 0, 0, 1}, {-0.032f, 1.7f, 0.0f}}, "left eye");
}

TEST_F(OpenXrContract, untilTheSessionRunsNoFrameIsBegunAndTheHostsTransformsStayAsTheyWere)
{
    simxr_SetAutoReady(1, 2);
    host.vrInit(100);
    // Read before the frame and compared after it: the same object id shows that the transform was
    // not replaced, and the absence of makeIdentity that it was not started anew.
    const jnihost::ObjectId leftTransform = host.staticObject("leftEyeTransform");
    host.clearRecords();
    simxr_ClearCalls();

    frame();

    EXPECT_EQ(callsOf("xrWaitFrame"), 0);
    EXPECT_EQ(callsOf("xrBeginFrame"), 0);
    EXPECT_EQ(callsOf("xrEndFrame"), 0) << "a frame never begun is never ended";
    EXPECT_EQ(callsOf("xrAcquireSwapchainImage"), 0);
    EXPECT_TRUE(hostCallsOf("makeIdentity").empty());
    EXPECT_EQ(host.staticObject("leftEyeTransform"), leftTransform);

    frame(); // READY arrives in this call's poll: the session begins, the frame with it
    EXPECT_EQ(callsOf("xrBeginSession"), 1);
    EXPECT_EQ(simxr_GetFrameCount(), 1u);
    EXPECT_EQ(lastFrame().result, XR_SUCCESS);
    // One call for each eye, which makes makeIdentity a sign that the host's transforms were
    // written in this frame.
    EXPECT_EQ(hostCallsOf("makeIdentity").size(), 2u);
}

// One way for the runtime to end the session for good. The two loss events expect no xrEndSession,
// as the session never passes through STOPPING.
struct LeavingCase {
    const char* name;
    SimXrEvent event;
    int sessionEnds; // xrEndSession calls: STOPPING ends the session
};

class UserLeaves : public OpenXrHost, public ::testing::WithParamInterface<LeavingCase> { };

INSTANTIATE_TEST_SUITE_P(Runtime, UserLeaves,
                         ::testing::Values(LeavingCase{"exitRequestThenExiting", SIMXR_EVENT_EXIT_REQUEST, 1},
                                           LeavingCase{"sessionLoss", SIMXR_EVENT_LOSS_PENDING, 0},
                                           LeavingCase{"instanceLoss", SIMXR_EVENT_INSTANCE_LOSS_PENDING, 0}),
                         [](const ::testing::TestParamInfo<LeavingCase>& info) { return info.param.name; });

TEST_P(UserLeaves, everyLaterCallCallsQuitVrOnceAndBeginsNoFrame)
{
    host.vrInit(100);
    frame();
    simxr_ScheduleEvent(GetParam().event, 0);
    // Cleared after one good frame, so that the zero counts below speak only of the time after the
    // event.
    simxr_ClearCalls();
    simxr_ClearFrames();
    host.clearRecords();

    for (int call = 1; call <= 3; ++call) {
        frame();
        // Checked after each frame, so the count must go 1, 2, 3. As frame() makes two native
        // calls, getEyeTransforms and submitFrame, this also shows that only one of the two asks
        // the host to quit.
        EXPECT_EQ(hostCallsOf("quitVR").size(), size_t(call));
    }

    EXPECT_EQ(callsOf("xrEndSession"), GetParam().sessionEnds);
    EXPECT_EQ(callsOf("xrWaitFrame"), 0);
    EXPECT_EQ(callsOf("xrBeginFrame"), 0);
    EXPECT_EQ(simxr_GetFrameCount(), 0u) << "a frame never begun is never ended";
    EXPECT_TRUE(hostCallsOf("makeIdentity").empty());
    EXPECT_TRUE(hostCallsOf("movePilotBy").empty());
}

TEST_F(OpenXrContract, aStopThatMakesTheSessionReadyAgainIsNoQuitAndFramesGoOn)
{
    host.vrInit(100);
    frame();
    simxr_ScheduleEvent(SIMXR_EVENT_STOP, 0);
    host.clearRecords();
    simxr_ClearCalls();
    // Two frames give the session room to stop and to begin again. Each must happen exactly once,
    // and the frame result read below is that of the last frame on record.
    frame();
    frame();
    EXPECT_TRUE(hostCallsOf("quitVR").empty());
    EXPECT_EQ(callsOf("xrEndSession"), 1);
    EXPECT_EQ(callsOf("xrBeginSession"), 1);
    EXPECT_EQ(lastFrame().result, XR_SUCCESS);
}

TEST_F(OpenXrContract, aRecentreOfTheRuntimeRezeroesUnderTheHeadWhereItIsNow)
{
    // Away from the runtime's origin and turned, so that the library's space is an
    // offset of the floor's: only a re-zero of its own puts the head back at it.
    setHead(-0.6f, 1.7f, 0.4f, -40.0f);
    host.vrInit(100);
    frame();
    // Walked and turned 130 degrees left.
    setHead(0.5f, 1.7f, -1.0f, 90.0f);
    host.clearRecords();
    frame();
    const XrVector3f walked = lastFrame().views[0].pose.position;
    // Shows that the head really left the origin; without this the check after the recentre could
    // pass with no re-zero at all. The walk is 1.1 m along x and 1.4 m along z, so the sum stays
    // far above 0.5 whatever way the space is turned.
    EXPECT_GT(fabsf(walked.x + 0.032f) + fabsf(walked.z), 0.5f) << "the walk shows until the recentre";

    simxr_ScheduleEvent(SIMXR_EVENT_RECENTER, 0);
    host.clearRecords();
    frame();

    const SimXrFrame f = lastFrame();
    expectPose(f.views[0].pose, {{0, 0, 0, 1}, {-0.032f, 1.7f, 0.0f}}, "left eye after the recentre");
    expectHostHasTheLayersViews(hostCallsOf("moveTo"), hostCallsOf("spin"), f);
    // A recentre moves only the origin. Moving the pilot along with it is left to the select
    // button, tested next.
    EXPECT_TRUE(hostCallsOf("movePilotBy").empty());
}

// One state of button and focus: the session state the runtime goes up to, the hands that hold
// select as a bit mask (0 for none), and whether the pilot is expected to move.
struct EnterCase {
    const char* name;
    XrSessionState focus;
    unsigned int hands;
    bool moves;
};

class EnterButton : public OpenXrHost, public ::testing::WithParamInterface<EnterCase> { };

INSTANTIATE_TEST_SUITE_P(
    Select, EnterButton,
    ::testing::Values(EnterCase{"heldWithFocus", XR_SESSION_STATE_FOCUSED, SIMXR_HAND_RIGHT, true},
                      EnterCase{"heldLeftWithFocus", XR_SESSION_STATE_FOCUSED, SIMXR_HAND_LEFT, true},
                      EnterCase{"upWithFocus", XR_SESSION_STATE_FOCUSED, 0, false},
                      EnterCase{"heldWhileOnlyVisible", XR_SESSION_STATE_VISIBLE, SIMXR_HAND_RIGHT, false}),
    [](const ::testing::TestParamInfo<EnterCase>& info) { return info.param.name; });

TEST_P(EnterButton, whileHeldWithFocusMovesThePilotByTheHeadAndRezeroes)
{
    const EnterCase& c = GetParam();
    simxr_SetFocusTarget(c.focus);
    host.vrInit(100);
    // Puts the origin at the head's starting place. The second frame, with the head moved and
    // select still up, leaves an offset for the button to take up.
    frame();
    // 0.3 m right and 0.5 m behind the origin, turned 90 degrees left.
    setHead(0.3f, 1.6f, 0.5f, 90.0f);
    frame();
    simxr_SetSelect(c.hands);
    host.clearRecords();
    simxr_ClearCalls();

    frame();

    const std::vector<jnihost::HostCall> moves = hostCallsOf("movePilotBy");
    if (c.focus != XR_SESSION_STATE_FOCUSED)
        EXPECT_EQ(callsOf("xrSyncActions"), 0) << "actions are read only with focus";
    if (!c.moves) {
        EXPECT_TRUE(moves.empty());
        // Facing left, the left eye is 32 mm further back.
        EXPECT_NEAR(hostCallsOf("moveTo")[0].args[1], -53.2f, 1e-2f) << "the head stays where it went";
        return;
    }
    ASSERT_EQ(moves.size(), 1u);
    // The head's offset from the origin, converted as for moveTo: 0.3 m right gives 30 and 0.5 m
    // back gives -50. The third argument, the height, must be exactly 0 although the head's height
    // changed too, and the fourth is the turn in degrees.
    EXPECT_NEAR(moves[0].args[0], 30.0f, 1e-3f);
    EXPECT_NEAR(moves[0].args[1], -50.0f, 1e-3f);
    EXPECT_EQ(moves[0].args[2], 0.0f);
    EXPECT_NEAR(moves[0].args[3], 90.0f, 1e-3f);
    // The eyes come after the re-zero, relative to the head's new place.
    const SimXrFrame f = lastFrame();
    expectPose(f.views[0].pose, {{0, 0, 0, 1}, {-0.032f, 1.6f, 0.0f}}, "left eye after the re-zero");
    expectHostHasTheLayersViews(hostCallsOf("moveTo"), hostCallsOf("spin"), f);

    // Held on without moving: nothing more to move by.
    host.clearRecords();
    // The button still makes its one call in every frame, but the last re-zero left the origin at
    // the head, so the offset and the turn are 0. A pilot moved again by 30 and -50 would drift
    // for as long as the button is held.
    frame();
    ASSERT_EQ(hostCallsOf("movePilotBy").size(), 1u);
    EXPECT_NEAR(hostCallsOf("movePilotBy")[0].args[0], 0.0f, 1e-3f);
    EXPECT_NEAR(hostCallsOf("movePilotBy")[0].args[3], 0.0f, 1e-3f);
}

TEST_F(OpenXrContract, whenTheRuntimeAsksForNoRenderingTheFrameEndsWithNoLayerAndNoImageIsAcquired)
{
    host.vrInit(100);
    frame();
    // The frame has been begun all the same, so it has to be ended; what falls away is the work on
    // the images and the layer.
    simxr_SetShouldRender(0);
    simxr_ClearCalls();
    frame();
    EXPECT_EQ(callsOf("xrAcquireSwapchainImage"), 0);
    EXPECT_EQ(callsOf("xrReleaseSwapchainImage"), 0);
    const SimXrFrame f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.layerCount, 0u);

    // Rendering must come back by itself once the runtime asks for it, with no new vrInit.
    simxr_SetShouldRender(1);
    frame();
    EXPECT_EQ(lastFrame().layerCount, 1u);
}

TEST_F(OpenXrContract, bothEyesImagesAreAcquiredAndWaitedForBeforeEitherIsReleased)
{
    host.vrInit(100);
    frame();
    simxr_ClearCalls();
    frame();
    std::vector<std::string> calls;
    std::vector<uint64_t> chains;
    SimXrCall call;
    // Keeps the image calls and xrEndFrame, in order. chains takes the handle of the image calls
    // only, so it has six entries for seven calls: 0 and 1 are the first eye's acquire and wait, 2
    // and 3 the second's, 4 and 5 the releases.
    for (unsigned i = 0; simxr_GetCall(i, &call); ++i) {
        const std::string function = call.function;
        if (function.find("SwapchainImage") == std::string::npos && function != "xrEndFrame")
            continue;
        calls.push_back(function);
        if (function.find("SwapchainImage") != std::string::npos)
            chains.push_back(call.handle);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"xrAcquireSwapchainImage", "xrWaitSwapchainImage",
                                               "xrAcquireSwapchainImage", "xrWaitSwapchainImage",
                                               "xrReleaseSwapchainImage", "xrReleaseSwapchainImage", "xrEndFrame"}));
    ASSERT_EQ(chains.size(), 6u);
    EXPECT_NE(chains[0], chains[2]) << "one image of each eye's swap chain";
    // The releases follow the order of the acquires, first eye first.
    EXPECT_EQ(chains[4], chains[0]);
    EXPECT_EQ(chains[5], chains[2]);
    EXPECT_EQ(lastFrame().layerCount, 1u);
}

TEST_F(OpenXrContract, imagesNeverReadyCostTheFrameAboutTwoDisplayPeriodsAndAreWaitedForAgainNextFrame)
{
    host.vrInit(100);
    frame();
    simxr_SetImagesNeverReady(1);
    simxr_ClearCalls();
    // The steps of frame() written out, so that the clock covers submitFrame alone and not the
    // painting of the windows.
    host.getEyeTransforms();
    left.paint();
    right.paint();
    const double start = secondsNow();
    host.submitFrame();
    const double waited = secondsNow() - start;

    // Both eyes share one budget of two display periods (1/90 s each).
    long long asked = 0;
    SimXrCall call;
    for (unsigned i = 0; simxr_GetCall(i, &call); ++i)
        if (strcmp(call.function, "xrWaitSwapchainImage") == 0)
            asked += call.argument;
    // Adds up the timeouts passed to the runtime, not the time that went by. The limit is 22222222
    // ns for two periods plus 1 ms of slack; a full budget for each eye would come to about 44 ms
    // and fail.
    EXPECT_LE(asked, 2 * 11111111ll + 1000000ll) << "nanoseconds of image waits asked for in one frame";
    // Each eye is asked, the second once the budget is spent without waiting; a
    // wait that ends early is asked again while the budget lasts, a few times.
    EXPECT_GE(callsOf("xrWaitSwapchainImage"), 2);
    EXPECT_LE(callsOf("xrWaitSwapchainImage"), 8);
    // Far looser than the budget of about 22 ms, because a busy machine can hold the thread up. It
    // catches a wait without end, while the sum above checks the budget itself.
    EXPECT_LT(waited, 0.25) << "seconds in submitFrame";
    // OpenXR allows a release only after a successful wait, so an image that never became ready
    // has to stay acquired.
    EXPECT_EQ(callsOf("xrReleaseSwapchainImage"), 0);
    SimXrFrame f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.layerCount, 0u);

    simxr_SetImagesNeverReady(0);
    simxr_ClearCalls();
    frame();
    // Having kept its images, the library must go on waiting for the same ones; once they are
    // ready, the frame has its layer again.
    EXPECT_EQ(callsOf("xrAcquireSwapchainImage"), 0) << "both images are still acquired";
    f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.layerCount, 1u);
}

TEST_F(OpenXrContract, vrDestroyLeavesNothingAliveAndVrInitStartsAfreshEveryTime)
{
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        // The runtime's frame record goes on across cycles, so it is emptied here to make the
        // count of 3 below exact for each one.
        simxr_ClearFrames();
        host.vrInit(100);
        for (int i = 0; i < 3; ++i)
            frame();
        ASSERT_EQ(simxr_GetFrameCount(), 3u);
        EXPECT_EQ(lastFrame().result, XR_SUCCESS);
        EXPECT_EQ(lastFrame().layerCount, 1u);
        host.vrDestroy();
        SimXrLive live{};
        simxr_GetLive(&live);
        EXPECT_EQ(live.instances + live.sessions + live.spaces + live.swapchains + live.actionSets, 0u);
    }
    // The last cycle has already called vrDestroy; TearDown then only checks what is left.
    destroyInTearDown = false;
}

struct RectCase {
    const char* name;
    uint32_t imageWidth, imageHeight; // the runtime's recommended size
    bool destroyWindow;
    XrRect2Di expected; // the left eye's, its window 320 x 240
};

class ImageRect : public OpenXrHost, public ::testing::WithParamInterface<RectCase> { };

// The image sizes are chosen around the 320 x 240 window. For 160 x 200 the scale is the smaller
// of 160 / 320 = 0.5 and 200 / 240 = 0.83, which gives 160 x 120 and leaves the rows above it
// unused.
INSTANTIATE_TEST_SUITE_P(LeftEye, ImageRect,
                         ::testing::Values(RectCase{"windowFitsTheImage", 400, 300, false, {{0, 0}, {320, 240}}},
                                           RectCase{"windowExactlyTheImage", 320, 240, false, {{0, 0}, {320, 240}}},
                                           // Scaled down to fit, keeping its aspect: the tighter side spans the image.
                                           RectCase{"windowWiderThanTheImage", 160, 200, false, {{0, 0}, {160, 120}}},
                                           // Nothing copied: the whole image, which is clear.
                                           RectCase{"windowGone", 400, 300, true, {{0, 0}, {400, 300}}}),
                         [](const ::testing::TestParamInfo<RectCase>& info) { return info.param.name; });

TEST_P(ImageRect, coversExactlyTheCopiedTexelsFromTheBottomLeftCorner)
{
    const RectCase& c = GetParam();
    // Has to come before vrInit, which creates the swap chains in the recommended size.
    simxr_SetRecommendedViewSize(c.imageWidth, c.imageHeight);
    host.vrInit(100);
    // The window goes after vrInit but before the first frame, so the library holds a handle that
    // was good at start-up and must still submit a layer.
    if (c.destroyWindow)
        left.destroy();
    frame();
    const SimXrFrame f = lastFrame();
    ASSERT_EQ(f.result, XR_SUCCESS);
    ASSERT_EQ(f.layerCount, 1u);
    const XrRect2Di& r = f.views[0].imageRect;
    EXPECT_EQ(r.offset.x, c.expected.offset.x);
    EXPECT_EQ(r.offset.y, c.expected.offset.y);
    EXPECT_EQ(r.extent.width, c.expected.extent.width);
    EXPECT_EQ(r.extent.height, c.expected.extent.height);
    const Texels t = releasedTexels(0);
    ASSERT_EQ(t.width, int(c.imageWidth));
    // Only a rectangle narrower than the image has a texel to its right. When it spans the full
    // width, at(width, 0) would already be the first texel of the next row.
    if (!c.destroyWindow && r.extent.width < t.width) {
        const unsigned char* beside = t.at(r.extent.width, 0);
        EXPECT_EQ(beside[0] | beside[1] | beside[2] | beside[3], 0) << "beside the rectangle";
    }
    if (!c.destroyWindow) {
        expectColour(t, 2, 2, left.colourAt(2, left.height() - 3), "inside, bottom-left");
    } else {
        const unsigned char* p = t.at(10, 10);
        EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0) << "no window: nothing copied";
    }
}

TEST_F(OpenXrContract, afterTheFirstFrameNothingIsLookedUpAndFramesHoldNoMoreMemory)
{
    host.vrInit(100);
    simxr_SetTexelCapture(0);
    // Looking up host ids is still allowed in this first frame; the records are cleared after it,
    // so a lookup in any of the next 100 fails the test.
    frame();
    host.clearRecords();
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_TRUE(host.lookups().empty()) << "a frame looked a host id up";
    // The host's and the runtime's own records stay at their size: cleared, never grown.
    const auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            frame();
            host.clearRecords();
            simxr_ClearCalls();
            simxr_ClearFrames();
        }
    };
    // Lets buffers that are filled once reach their size before the first reading, so that they do
    // not count as growth.
    frames(100);
    // Private bytes grow in steps of 64 KiB: over 2000 frames one step is 33 bytes a frame.
    const size_t before = privateBytes();
    frames(2000);
    // Each reading becomes a double before the subtraction: if memory shrank, the unsigned
    // difference would wrap to a huge number, while here it is negative and passes.
    const double perFrame = (static_cast<double>(privateBytes()) - static_cast<double>(before)) / 2000.0;
    // Over 2000 frames three steps of 64 KiB come to about 98 bytes a frame and pass; a fourth
    // makes 131 and fails.
    EXPECT_LT(perFrame, 100.0) << "bytes per frame";
    // Reached even when a check above has failed, since EXPECT_ does not leave the test.
    simxr_SetTexelCapture(1);
}

struct RefusedCase {
    const char* name;
    const char* function;
    XrResult result;
    const char* message;
};

class StartUpRefused : public OpenXrHost, public ::testing::WithParamInterface<RefusedCase> { };

// The message is compared whole: the fixed text, the result as a number and by name, then the call
// that failed. Changing any part of the library's wording breaks these cases.
INSTANTIATE_TEST_SUITE_P(
    Runtime, StartUpRefused,
    ::testing::Values(RefusedCase{"noHeadsetNow", "xrGetSystem", XR_ERROR_FORM_FACTOR_UNAVAILABLE,
                                  "Unable to create OpenXR session! -35 XR_ERROR_FORM_FACTOR_UNAVAILABLE: xrGetSystem"},
                      RefusedCase{"sessionRefused", "xrCreateSession", XR_ERROR_GRAPHICS_DEVICE_INVALID,
                                  "Unable to create OpenXR session! -38 XR_ERROR_GRAPHICS_DEVICE_INVALID: "
                                  "xrCreateSession"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_P(StartUpRefused, isARuntimeExceptionNamingTheResultAndAnotherVrInitMayFollow)
{
    // The failure is set for one call only, so the second vrInit below gets past the same
    // function.
    simxr_FailCall(GetParam().function, GetParam().result, 1);
    host.vrInit(100);
    ASSERT_TRUE(host.pendingException().has_value());
    EXPECT_EQ(host.pendingException()->className, "java/lang/RuntimeException");
    EXPECT_EQ(host.pendingException()->message, GetParam().message);
    // JNI forbids most calls while an exception is pending, so it is cleared before the library is
    // entered again.
    host.clearPendingException();
    // Called after a start that failed half-way: the library must give back what it had already
    // created, such as the instance when the session was refused, and be ready for a new vrInit.
    host.vrDestroy();

    host.vrInit(100);
    EXPECT_FALSE(host.pendingException().has_value());
    frame();
    EXPECT_EQ(lastFrame().result, XR_SUCCESS);
}

} // namespace
