// Frame calls checked against the frame index: every irregularity recorded, none
// crashing, results as a runtime gives them.
#include <math.h>

#include <string>
#include <vector>

#include "tests/simhmd/simhmd_fixture.h"

namespace {

// The chained conditional in the test below sends anything that is neither Wait nor Begin to
// ovr_EndFrame, so a further value here needs its own branch there.
enum Step { Wait, Begin, End };

struct FrameStep {
    Step step;
    long long frame;
};

// One sequence of frame calls on a fresh session, with the flags it must leave behind. The name
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct FrameOrderCase {
    const char* name;
    std::vector<FrameStep> steps;
    unsigned int lastCallAnomalies;  // of the last step
    // A case without an End step expects 0, the value lastFrame() starts from before it asks for a
    // record.
    unsigned int lastFrameAnomalies; // of the frame record of the last end
};

class FrameOrder : public SimHmdTest, public ::testing::WithParamInterface<FrameOrderCase> { };

TEST_P(FrameOrder, isCheckedAndRecordedWithoutChangingResults)
{
    for (const FrameStep& s : GetParam().steps) {
        const ovrResult result = s.step == Wait    ? ovr_WaitToBeginFrame(session, s.frame)
                                 : s.step == Begin ? ovr_BeginFrame(session, s.frame)
                                                   : ovr_EndFrame(session, s.frame, nullptr, nullptr, 0);
        // Checked at every step, not only the last: an irregular call still answers ovrSuccess and
        // the irregularity shows only in the log.
        EXPECT_EQ(result, ovrSuccess);
    }
    // An end call also carries the flags its frame collected earlier. In waitGoingBack the last
    // call is the end of frame 4 after frame 5, and it shows the wait, begin and end flags
    // together.
    EXPECT_EQ(lastCall().anomalies, GetParam().lastCallAnomalies);
    EXPECT_EQ(lastFrame().anomalies, GetParam().lastFrameAnomalies);
}

// Only going back counts as out of order: a jump from 0 to 10 leaves no flag, while 5 followed by
// 4 does. An end whose index differs from the begun one, as 7 after 2, counts as not begun.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameOrder,
    ::testing::Values(
        FrameOrderCase{"inOrder", {{Wait, 0}, {Begin, 0}, {End, 0}, {Wait, 1}, {Begin, 1}, {End, 1}}, 0, 0},
        FrameOrderCase{"endWithoutBegin",
                       {{Wait, 0}, {Begin, 0}, {End, 0}, {End, 1}},
                       SIMHMD_FRAME_END_NOT_BEGUN,
                       SIMHMD_FRAME_END_NOT_BEGUN},
        FrameOrderCase{"beginTwice", {{Wait, 3}, {Begin, 3}, {Begin, 3}}, SIMHMD_FRAME_BEGUN_TWICE, 0},
        FrameOrderCase{"beginTwiceShowsInTheEnd",
                       {{Wait, 3}, {Begin, 3}, {Begin, 3}, {End, 3}},
                       SIMHMD_FRAME_BEGUN_TWICE,
                       SIMHMD_FRAME_BEGUN_TWICE},
        FrameOrderCase{
            "beginWithoutWait", {{Begin, 0}, {End, 0}}, SIMHMD_FRAME_BEGIN_NOT_WAITED, SIMHMD_FRAME_BEGIN_NOT_WAITED},
        FrameOrderCase{"beginOfAnotherFrameWhileOneIsOpen",
                       {{Wait, 0}, {Begin, 0}, {Wait, 1}, {Begin, 1}},
                       SIMHMD_FRAME_BEGIN_WHILE_OPEN,
                       0},
        FrameOrderCase{"waitGoingBack",
                       {{Wait, 5}, {Begin, 5}, {End, 5}, {Wait, 4}, {Begin, 4}, {End, 4}},
                       SIMHMD_FRAME_WAIT_OUT_OF_ORDER | SIMHMD_FRAME_BEGIN_OUT_OF_ORDER | SIMHMD_FRAME_END_OUT_OF_ORDER,
                       SIMHMD_FRAME_WAIT_OUT_OF_ORDER | SIMHMD_FRAME_BEGIN_OUT_OF_ORDER |
                           SIMHMD_FRAME_END_OUT_OF_ORDER},
        FrameOrderCase{"endOfAnotherIndexThanBegun",
                       {{Wait, 2}, {Begin, 2}, {End, 7}},
                       SIMHMD_FRAME_END_NOT_BEGUN,
                       SIMHMD_FRAME_END_NOT_BEGUN},
        FrameOrderCase{
            "skippedIndexesAreFine", {{Wait, 0}, {Begin, 0}, {End, 0}, {Wait, 10}, {Begin, 10}, {End, 10}}, 0, 0}),
    [](const ::testing::TestParamInfo<FrameOrderCase>& info) { return std::string(info.param.name); });

using SimHmdFrames = SimHmdTest;

TEST_F(SimHmdFrames, endFrameIsRecordedWithItsIndexSessionAndSequence)
{
    ovrViewScaleDesc viewScale = {};
    viewScale.HmdSpaceToWorldScaleInMeters = 2.0f;
    ovr_WaitToBeginFrame(session, 12);
    ovr_BeginFrame(session, 12);
    ovr_EndFrame(session, 12, &viewScale, nullptr, 0);
    const SimHmdFrame frame = lastFrame();
    EXPECT_EQ(frame.frameIndex, 12);
    EXPECT_EQ(frame.session, session);
    // The frame record shares its number with the logged ovr_EndFrame call, so no other runtime
    // call may come between that call and lastCall().
    EXPECT_EQ(frame.sequence, lastCall().sequence);
    EXPECT_TRUE(frame.hasViewScaleDesc);
    EXPECT_EQ(frame.viewScaleDesc.HmdSpaceToWorldScaleInMeters, 2.0f);
    EXPECT_EQ(frame.layerCount, 0u);

    SimHmdSessionInfo info;
    ASSERT_TRUE(simhmd_GetLatestSession(&info));
    EXPECT_EQ(info.lastEndedFrame, 12);
    EXPECT_FALSE(info.frameOpen);
    // Only the end adds to the count; the wait and the begin before it do not.
    EXPECT_EQ(info.frameCount, 1u);
}

TEST_F(SimHmdFrames, endFrameAnswersNotVisibleWithoutVisibilityAndAForcedResultWhenAsked)
{
    // None of the three ends here has a wait or begin before it, which does not affect the
    // results, so visibility and the forced result alone decide them.
    simhmd_SetStatusFlag(SIMHMD_STATUS_IS_VISIBLE, 0);
    EXPECT_EQ(ovr_EndFrame(session, 0, nullptr, nullptr, 0), ovrSuccess_NotVisible);
    // The session is still invisible here, so this also shows that a forced result wins over
    // ovrSuccess_NotVisible.
    simhmd_SetEndFrameResult(ovrError_DisplayLost);
    EXPECT_EQ(ovr_EndFrame(session, 1, nullptr, nullptr, 0), ovrError_DisplayLost);
    EXPECT_EQ(lastFrame().result, ovrError_DisplayLost);
    // Setting ovrSuccess lifts the forced result; without it the last end would still answer
    // ovrError_DisplayLost.
    simhmd_SetEndFrameResult(ovrSuccess);
    simhmd_SetStatusFlag(SIMHMD_STATUS_IS_VISIBLE, 1);
    EXPECT_EQ(ovr_EndFrame(session, 2, nullptr, nullptr, 0), ovrSuccess);
}

TEST_F(SimHmdFrames, badLayerListsAndStaleSessionsAreRecordedNotFollowed)
{
    // A null list with a count of 3 must not be read. It is flagged as a bad layer, yet the call
    // succeeds.
    EXPECT_EQ(ovr_EndFrame(session, 0, nullptr, nullptr, 3), ovrSuccess);
    EXPECT_EQ(lastFrame().anomalies, unsigned(SIMHMD_FRAME_END_NOT_BEGUN | SIMHMD_FRAME_BAD_LAYER));

    ovrLayerEyeFov layer = {};
    layer.Header.Type = ovrLayerType_EyeFov;
    // A made-up handle that belongs to no chain: the runtime has to look it up among its own,
    // since following it as a pointer would crash.
    layer.ColorTexture[0] = reinterpret_cast<ovrTextureSwapChain>(0xDEAD0);
    const ovrLayerHeader* layers[] = {nullptr, &layer.Header};
    EXPECT_EQ(ovr_EndFrame(session, 1, nullptr, layers, 2), ovrError_TextureSwapChainInvalid);
    EXPECT_TRUE(lastFrame().anomalies & SIMHMD_FRAME_BAD_LAYER);
    // The null entry keeps its place as a disabled layer, so the real layer stays at index 1 as in
    // the submitted list.
    EXPECT_EQ(lastFrame().layers[0].Header.Type, ovrLayerType_Disabled);
    EXPECT_EQ(lastFrame().layers[1].ColorTexture[0], layer.ColorTexture[0]);

    // The fixture's teardown does not use the session handle, so a test may destroy it early.
    ovr_Destroy(session);
    EXPECT_EQ(ovr_WaitToBeginFrame(session, 2), ovrError_InvalidSession);
    EXPECT_EQ(ovr_BeginFrame(session, 2), ovrError_InvalidSession);
    EXPECT_EQ(ovr_EndFrame(session, 2, nullptr, nullptr, 0), ovrError_InvalidSession);
    // Even an end refused for its session leaves a frame record, holding the error it returned.
    EXPECT_EQ(lastFrame().result, ovrError_InvalidSession);
    EXPECT_EQ(ovr_EndFrame(nullptr, 2, nullptr, nullptr, 0), ovrError_InvalidSession);
}

// Wall mode is for the demo: the clock runs, and waits return one vsync apart as a
// display would let them.
TEST_F(SimHmdFrames, inWallClockModeEachWaitReturnsInALaterVsyncInterval)
{
    simhmd_SetClockMode(SIMHMD_CLOCK_WALL);
    double previousSlot = -1.0;
    for (long long frame = 0; frame < 5; ++frame) {
        ovr_WaitToBeginFrame(session, frame);
        // Numbers the 90 Hz interval the clock is in: 2.005 s gives 180.45, slot 180, and 2.012 s
        // gives 181.08, slot 181. The test asks only for a later slot, not the next one, so a slow
        // machine that skips some still passes.
        const double slot = floor(ovr_GetTimeInSeconds() * 90.0);
        EXPECT_GT(slot, previousSlot) << "frame " << frame;
        previousSlot = slot;
        ovr_BeginFrame(session, frame);
        ovr_EndFrame(session, frame, nullptr, nullptr, 0);
    }
    simhmd_SetClockMode(SIMHMD_CLOCK_MANUAL);
}

} // namespace
