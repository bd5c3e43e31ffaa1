// The capture's worker threads as the product library's imports show them: once
// one of an eye's workers has failed a copy, the others begin no copy of a band of
// theirs; and a worker leaves only after a second without a wake by the clock,
// whatever its wait answers, so that the waits a host's frames come between keep
// their workers.
#include <gtest/gtest.h>

#include "tests/support/eye_window_session.h"
#include "tests/support/import_hooks.h"
#include "tests/support/message_box_probe.h"
#include "tests/support/sim_view.h"
#include "tests/support/texture_check.h"

namespace {

[[maybe_unused]] ::testing::Environment* const session = ::testing::AddGlobalTestEnvironment(new EyeWindowSession(
    [](jnihost::JavaHost& host) {
        host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
        const HMODULE library = GetModuleHandleW(L"ZarnikVR.dll");
        watchSystemObjects(library);
        hookThreadStarts(library);
        hookConditionWaits(library);
    },
    {0, 680, 1280, 720}, {2048, 680, 720, 1280}));

class CaptureWorkers : public ::testing::Test, protected InEyeWindowSession {
protected:
    void SetUp() override
    {
        host->vrDestroy(); // no worker left from an earlier test
        host->vrInit(100);
        host->clearRecords();
    }
    void TearDown() override
    {
        failNextCalls(FailingCall::BitBlt, 0);
        endConditionWaitsAfter(0);
        left->resize(1280, 720);
        EXPECT_EQ(host->violationReport(), "");
    }
};

TEST_F(CaptureWorkers, beginNoFurtherBandOnceAnotherWorkerOfTheEyeFailedItsCopy)
{
    // Scaled down to 1344 x 756 on the eye's four workers, in bands of 48 rows: 16
    // bands, four for each.
    left->resize(2016, 1134);
    frame(); // every worker's objects made for this size
    const long begunBefore = systemObjectCounts().bitBltsAfterFailure;
    failNextCalls(FailingCall::BitBlt, 1, 0, left->handle());

    const SimHmdFrame failed = frame();

    EXPECT_EQ(differencesFromTransparentBlack(committedPixels(failed.layers[0].ColorTexture[ovrEye_Left])), "");
    // Each of the other three may have begun the copy of one band before the failure
    // was known to it; none goes on to the next.
    EXPECT_LE(systemObjectCounts().bitBltsAfterFailure - begunBefore, 3);
    failNextCalls(FailingCall::BitBlt, 0);
    const SimHmdFrame next = frame();
    EXPECT_EQ(differencesFromScaledWindow(committedPixels(next.layers[0].ColorTexture[ovrEye_Left]), *left,
                                          fourthByteGdiDelivers(left->handle()), 1344, 756),
              "");
}

TEST_F(CaptureWorkers, stayThroughWaitsThatEndEarlyAndLeaveAfterASecondWithoutAWake)
{
    frame(); // the first eye's worker started
    const SystemObjectCounts started = systemObjectCounts();
    // Every wait for the next frame answers "timed out" after 20 ms, well before the
    // second is up.
    endConditionWaitsAfter(20);
    for (int i = 0; i < 4; ++i) {
        Sleep(100);
        frame();
    }
    const SystemObjectCounts kept = systemObjectCounts();
    EXPECT_GT(kept.conditionWaitsEndedEarly - started.conditionWaitsEndedEarly, 0) << "no wait was made to end early";
    EXPECT_EQ(kept.threadsStarted, started.threadsStarted) << "a worker left between frames 100 ms apart";
    EXPECT_EQ(kept.dibSectionsMade, started.dibSectionsMade);

    Sleep(1500);
    frame();
    // Both windows fit their textures: the first eye's is copied by its worker, the
    // second's by the frame thread itself.
    EXPECT_EQ(systemObjectCounts().threadsStarted - kept.threadsStarted, 1)
        << "the first eye's worker, idle for over a second, ends and is started again";
}

} // namespace
