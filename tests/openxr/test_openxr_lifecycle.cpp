// The OpenXR session as its runtimes mean it, through the four natives: STOPPING
// pauses and READY begins again; a begin that fails is tried again, for a second;
// a loss answered by any call, and XR_SESSION_LOSS_PENDING from any call, is the
// quit request; a vrInit that threw leaves nothing running; vrDestroy ends a
// running session the way OpenXR asks of a quitting application; and a runtime
// that floods its events holds no frame.
#include "tests/openxr/openxr_host.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

using Lifecycle = OpenXrHost;

// The runtime calls since the last simxr_ClearCalls, in order.
std::vector<std::string> callNames()
{
    // The names are copied out, so the list can still be searched after the runtime's log is
    // cleared. Positions in it are positions in that log.
    std::vector<std::string> names;
    SimXrCall call;
    for (unsigned i = 0; simxr_GetCall(i, &call); ++i)
        names.push_back(call.function);
    return names;
}

// Gives the first position, or -1 when the function was not called. Callers that compare positions
// have to rule out -1 first; and if the first xrDestroySwapchain comes after some call, all of
// them do.
int indexOf(const std::vector<std::string>& names, const char* function)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == function)
            return static_cast<int>(i);
    return -1;
}

TEST_F(Lifecycle, stoppingPausesWithNoFrameNoQuitAndTransformsKeptUntilReadyBeginsTheSessionAgain)
{
    host.vrInit(100);
    frame();
    // The headset is taken off: STOPPING, and READY only three empty polls later.
    simxr_SetAutoReady(1, 3);
    simxr_ScheduleEvent(SIMXR_EVENT_STOP, 0);
    // Clearing the logs here makes the counts below start at the pause: the session's first begin
    // and the frame already shown are not in them.
    simxr_ClearCalls();
    simxr_ClearFrames();
    host.clearRecords();
    // Taken before the pause to be compared afterwards, which shows that the static field still
    // holds the same object and was not given a new one.
    const jnihost::ObjectId leftTransform = host.staticObject("leftEyeTransform");

    frame();
    EXPECT_EQ(callsOf("xrEndSession"), 1) << "STOPPING ends the session";
    frame();
    EXPECT_EQ(callsOf("xrWaitFrame"), 0);
    EXPECT_EQ(callsOf("xrBeginFrame"), 0);
    EXPECT_EQ(simxr_GetFrameCount(), 0u) << "a frame never begun is never ended";
    EXPECT_TRUE(hostCallsOf("quitVR").empty()) << "STOPPING alone is no quit";
    EXPECT_TRUE(hostCallsOf("makeIdentity").empty()) << "the host's transforms keep their last values";
    EXPECT_EQ(host.staticObject("leftEyeTransform"), leftTransform);

    // READY arrives after a few empty polls, so up to three calls are allowed for it. The loop
    // stops at the first begin; the check that follows then fails if none came in time.
    for (int call = 0; call < 3 && callsOf("xrBeginSession") == 0; ++call)
        frame();
    EXPECT_EQ(callsOf("xrBeginSession"), 1) << "READY begins the session again";
    // One more call after the begin, so that a frame of the resumed session is there when
    // `lastFrame` is read.
    frame();
    EXPECT_TRUE(hostCallsOf("quitVR").empty());
    SimXrSessionInfo session{};
    ASSERT_TRUE(simxr_GetLatestSession(&session));
    EXPECT_TRUE(session.running);
    const SimXrFrame f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.layerCount, 1u);
    EXPECT_FALSE(hostCallsOf("makeIdentity").empty());
}

TEST_F(Lifecycle, aSessionThatFailsToBeginAtReadyIsBegunOnTheNextCall)
{
    // The last argument is how often the call fails: once here, so the first frame's begin is
    // refused and the second frame's goes through. A count of -1, as in the next test, makes it
    // fail each time.
    simxr_FailCall("xrBeginSession", XR_ERROR_RUNTIME_FAILURE, 1);
    host.vrInit(100);
    frame();
    EXPECT_EQ(simxr_GetFrameCount(), 0u);
    frame();
    // Two begins, the refused one included, but only one frame reached the runtime.
    EXPECT_EQ(callsOf("xrBeginSession"), 2);
    EXPECT_TRUE(hostCallsOf("quitVR").empty());
    ASSERT_EQ(simxr_GetFrameCount(), 1u);
    EXPECT_EQ(lastFrame().result, XR_SUCCESS);
    EXPECT_EQ(lastFrame().layerCount, 1u);
    // One makeIdentity for each eye of the single frame shown; the call whose begin failed left
    // the transforms alone.
    EXPECT_EQ(hostCallsOf("makeIdentity").size(), 2u);
}

TEST_F(Lifecycle, aSessionThatCannotBeginForASecondIsLostAndTheHostIsAskedToQuit)
{
    simxr_FailCall("xrBeginSession", XR_ERROR_RUNTIME_FAILURE, -1);
    host.vrInit(100);
    frame();
    frame();
    EXPECT_TRUE(hostCallsOf("quitVR").empty()) << "tried again while READY";
    EXPECT_EQ(callsOf("xrBeginSession"), 2);

    // Real time has to pass, since the backend gives up after a second of failed begins. The 1100
    // ms go past that limit by themselves, however quickly the two frames before them ran.
    Sleep(1100);
    frame();
    frame();
    // Each of the two calls after the limit asks again, so the request is repeated and not made
    // just once.
    EXPECT_EQ(hostCallsOf("quitVR").size(), 2u);
    EXPECT_EQ(simxr_GetFrameCount(), 0u);
}

// One way to lose the session. `answered` separates XR_SESSION_LOSS_PENDING, a success code that
// comes with the call's work done, from the error codes, where the call fails. `enterHeld` is set
// for xrLocateSpace alone, whose case holds the select input to have that function called.
struct LossCase {
    const char* name;
    const char* function;
    XrResult result;
    bool answered; // the call does its work and answers `result` (a success code)
    bool enterHeld;
};

class LossFromAnyCall : public OpenXrHost, public ::testing::WithParamInterface<LossCase> { };

// The lambda makes each row's name part of the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Calls, LossFromAnyCall,
    ::testing::Values(LossCase{"waitFrameSessionLost", "xrWaitFrame", XR_ERROR_SESSION_LOST, false, false},
                      LossCase{"waitFrameInstanceLost", "xrWaitFrame", XR_ERROR_INSTANCE_LOST, false, false},
                      LossCase{"beginFrameSessionLost", "xrBeginFrame", XR_ERROR_SESSION_LOST, false, false},
                      LossCase{"locateViewsSessionLost", "xrLocateViews", XR_ERROR_SESSION_LOST, false, false},
                      LossCase{"acquireSessionLost", "xrAcquireSwapchainImage", XR_ERROR_SESSION_LOST, false, false},
                      LossCase{"imageWaitSessionLost", "xrWaitSwapchainImage", XR_ERROR_SESSION_LOST, false, false},
                      LossCase{"endFrameSessionLost", "xrEndFrame", XR_ERROR_SESSION_LOST, false, false},
                      LossCase{"syncActionsSessionLost", "xrSyncActions", XR_ERROR_SESSION_LOST, false, false},
                      LossCase{"locateSpaceSessionLost", "xrLocateSpace", XR_ERROR_SESSION_LOST, false, true},
                      LossCase{"pollEventInstanceLost", "xrPollEvent", XR_ERROR_INSTANCE_LOST, false, false},
                      LossCase{"waitFrameLossPending", "xrWaitFrame", XR_SESSION_LOSS_PENDING, true, false},
                      LossCase{"locateViewsLossPending", "xrLocateViews", XR_SESSION_LOSS_PENDING, true, false},
                      LossCase{"imageWaitLossPending", "xrWaitSwapchainImage", XR_SESSION_LOSS_PENDING, true, false},
                      LossCase{"endFrameLossPending", "xrEndFrame", XR_SESSION_LOSS_PENDING, true, false},
                      LossCase{"syncActionsLossPending", "xrSyncActions", XR_SESSION_LOSS_PENDING, true, false}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return info.param.name; });

TEST_P(LossFromAnyCall, isTheQuitRequestOnEveryLaterCallWithNoFrameBegun)
{
    const LossCase& c = GetParam();
    host.vrInit(100);
    // A healthy frame comes first, so the loss strikes a session that is already running.
    frame();
    if (c.enterHeld)
        simxr_SetSelect(SIMXR_HAND_RIGHT);
    if (c.answered)
        simxr_AnswerCall(c.function, c.result, 1);
    else
        simxr_FailCall(c.function, c.result, 1);
    host.clearRecords();
    frame();
    // Keeps a case from passing without its loss: a function the backend never called would have
    // had no chance to give the prepared answer.
    ASSERT_EQ(callsOf(c.function) > 0, true) << c.function << " was not called";
    // The frame that meets the loss may already ask for the quit or leave it to the next call,
    // depending on how far it had come. Both are accepted, but not two requests in one call.
    EXPECT_TRUE(hostCallsOf("quitVR").size() <= 1u);
    // Whatever was left of that frame, the calls after it ask the host to quit.
    simxr_ClearCalls();
    simxr_ClearFrames();
    host.clearRecords();
    // Three calls must bring three requests and no frame: the loss is remembered although the
    // runtime gave the bad answer only once.
    for (int call = 1; call <= 3; ++call)
        frame();
    EXPECT_EQ(hostCallsOf("quitVR").size(), 3u);
    EXPECT_EQ(callsOf("xrWaitFrame"), 0);
    EXPECT_EQ(callsOf("xrBeginFrame"), 0);
    EXPECT_EQ(simxr_GetFrameCount(), 0u);
    EXPECT_TRUE(hostCallsOf("makeIdentity").empty());
    EXPECT_TRUE(hostCallsOf("movePilotBy").empty());
}

// One step of vrInit that is refused. `message` is compared whole, so the wording, the result's
// number and name, and the function that failed are all fixed by these rows.
struct ThrowCase {
    const char* name;
    const char* function;
    const char* message;
};

class VrInitThrowsWithASession : public OpenXrHost, public ::testing::WithParamInterface<ThrowCase> { };

// Both functions take an existing session, so the exception leaves a session and an instance
// behind for vrDestroy to take down.
INSTANTIATE_TEST_SUITE_P(Runtime, VrInitThrowsWithASession,
                         ::testing::Values(ThrowCase{"spaceRefused", "xrCreateReferenceSpace",
                                                     "Unable to create OpenXR session! -2 XR_ERROR_RUNTIME_FAILURE: "
                                                     "xrCreateReferenceSpace"},
                                           ThrowCase{"actionsRefused", "xrAttachSessionActionSets",
                                                     "Unable to create OpenXR session! -2 XR_ERROR_RUNTIME_FAILURE: "
                                                     "xrAttachSessionActionSets"}),
                         [](const ::testing::TestParamInfo<ThrowCase>& info) { return info.param.name; });

TEST_P(VrInitThrowsWithASession, leavesNothingRunningCallsNoRuntimeAndVrDestroyTakesItAllDownChildrenFirst)
{
    // Fails once only, which lets the second vrInit at the end of the test succeed with no further
    // setup.
    simxr_FailCall(GetParam().function, XR_ERROR_RUNTIME_FAILURE, 1);
    host.vrInit(100);
    ASSERT_TRUE(host.pendingException().has_value());
    EXPECT_EQ(host.pendingException()->message, GetParam().message);
    host.clearPendingException();

    simxr_ClearCalls();
    for (int i = 0; i < 3; ++i)
        frame();
    // Not even events are polled: after the exception the per-frame natives must not touch the
    // runtime at all.
    EXPECT_EQ(simxr_GetCallCount(), 0u) << "a runtime call after the vrInit that threw";
    EXPECT_TRUE(hostCallsOf("quitVR").empty());
    SimXrSessionInfo session{};
    // The session is still known to the runtime but not running. The failed vrInit does not have
    // to destroy it; that is checked of vrDestroy below.
    ASSERT_TRUE(simxr_GetLatestSession(&session));
    EXPECT_FALSE(session.running);

    host.vrDestroy();
    const std::vector<std::string> calls = callNames();
    const int sessionGone = indexOf(calls, "xrDestroySession");
    // Asserted, not just expected, because the loop below starts at `sessionGone + 1`; with -1 it
    // would go through the whole log and report calls made rightly before the session's end.
    ASSERT_GE(sessionGone, 0);
    EXPECT_EQ(indexOf(calls, "xrRequestExitSession"), -1) << "a session never begun is destroyed at once";
    // The loader and its layer look functions up as they please.
    for (size_t i = sessionGone + 1; i < calls.size(); ++i)
        if (calls[i] != "xrGetInstanceProcAddr")
            EXPECT_EQ(calls[i], "xrDestroyInstance") << "after the session: only its instance";
    // Nothing is left to destroy from here until the new vrInit has run, so the fixture's own
    // vrDestroy is switched off for that stretch and on again at the end.
    destroyInTearDown = false;

    // A new vrInit starts afresh.
    host.vrInit(100);
    EXPECT_FALSE(host.pendingException().has_value());
    frame();
    EXPECT_EQ(lastFrame().layerCount, 1u);
    destroyInTearDown = true;
}

TEST_F(Lifecycle, vrDestroyOfARunningSessionAsksToExitFramesUntilStoppingThenEndsAndDestroys)
{
    host.vrInit(100);
    frame();
    // The delay holds STOPPING back after the exit request, so vrDestroy has to keep the frame
    // loop going for a while before it may end the session.
    simxr_SetExitStoppingDelay(3);
    simxr_ClearCalls();
    // Removes the frame shown before vrDestroy, which had a layer and would fail the check for
    // empty frames below.
    simxr_ClearFrames();

    host.vrDestroy();
    destroyInTearDown = false;

    const std::vector<std::string> calls = callNames();
    const int request = indexOf(calls, "xrRequestExitSession");
    const int end = indexOf(calls, "xrEndSession");
    const int destroy = indexOf(calls, "xrDestroySession");
    // `request` is known to be a real position before `end` is compared with it, so a missing
    // xrEndSession, at -1, fails the next assertion too.
    ASSERT_GE(request, 0);
    ASSERT_GT(end, request);
    EXPECT_GT(destroy, end);
    EXPECT_EQ(indexOf(calls, "xrDestroySwapchain") > end, true) << "the swapchains go after the session's end";
    EXPECT_GE(simxr_GetFrameCount(), 1u) << "frames go on until STOPPING";
    SimXrFrame f;
    for (unsigned i = 0; simxr_GetFrame(i, &f); ++i) {
        EXPECT_EQ(f.result, XR_SUCCESS);
        EXPECT_EQ(f.layerCount, 0u) << "nothing to show while the session stops";
    }
}

TEST_F(Lifecycle, vrDestroyWaitsNoLongerThanASecondForARuntimeThatNeverStops)
{
    host.vrInit(100);
    frame();
    simxr_SetExitStoppingDelay(SIMXR_NEVER);
    // Frames paced at 90 Hz, as a headset's are.
    simxr_SetClockMode(SIMXR_CLOCK_WALL);
    simxr_ClearCalls();

    const double start = secondsNow();
    host.vrDestroy();
    const double took = secondsNow() - start;
    destroyInTearDown = false;

    // The bounds lie on both sides of the one second allowed. At 90 Hz a frame takes about 11 ms,
    // so the wait may overrun by a frame and still be well under 1.2; a vrDestroy that gave up
    // early would fall below 0.9.
    EXPECT_LT(took, 1.2) << "seconds in vrDestroy";
    EXPECT_GE(took, 0.9) << "the runtime was given its second";
    EXPECT_EQ(callsOf("xrRequestExitSession"), 1);
    EXPECT_EQ(callsOf("xrEndSession"), 0) << "a session that is not STOPPING cannot end";
    EXPECT_EQ(callsOf("xrDestroySession"), 1);
}

TEST_F(Lifecycle, vrDestroyOfAPausedSessionDestroysItAtOnce)
{
    host.vrInit(100);
    frame();
    // READY is switched off, so the session stays paused once the next frame has handled STOPPING.
    // The log is cleared only after that frame, and the counts below are vrDestroy's alone.
    simxr_SetAutoReady(0, 0);
    simxr_ScheduleEvent(SIMXR_EVENT_STOP, 0);
    frame();
    simxr_ClearCalls();

    host.vrDestroy();
    destroyInTearDown = false;

    // A paused session has already been ended, so there is no running session to ask for an exit
    // and no frame to wait for.
    EXPECT_EQ(callsOf("xrRequestExitSession"), 0);
    EXPECT_EQ(callsOf("xrWaitFrame"), 0);
    EXPECT_EQ(callsOf("xrDestroySession"), 1);
}

TEST_F(Lifecycle, aRuntimeWhoseEventsNeverRunOutHoldsNoCallAndItsStateChangesStillCount)
{
    host.vrInit(100);
    frame();
    simxr_SetEventFlood(1);
    simxr_ClearCalls();
    simxr_ClearFrames();
    for (int i = 0; i < 3; ++i)
        frame();
    // At most 16 events in a call, so 48 over these three frames; the lower bound asks for one
    // read per call on average. Without a limit, reading until the queue is empty would never
    // return here.
    EXPECT_LE(callsOf("xrPollEvent"), 3 * 16) << "events read per call are bounded";
    EXPECT_GE(callsOf("xrPollEvent"), 3);
    ASSERT_EQ(simxr_GetFrameCount(), 3u);
    EXPECT_EQ(lastFrame().layerCount, 1u);

    // An exit request queued behind the flood: STOPPING, then (after the end) EXITING.
    simxr_ScheduleEvent(SIMXR_EVENT_EXIT_REQUEST, 0);
    // Only the host's records are cleared, so the quit found below was asked for after the exit
    // request. Several calls are allowed, since EXITING follows only when the session has been
    // ended.
    host.clearRecords();
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(callsOf("xrEndSession"), 1);
    EXPECT_FALSE(hostCallsOf("quitVR").empty());
    // The flood is stopped before the fixture's teardown, which still has this session to destroy.
    simxr_SetEventFlood(0);
}

} // namespace
