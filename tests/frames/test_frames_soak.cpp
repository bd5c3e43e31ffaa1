// 10,000 frames through the product library at two eye windows of a few hundred
// pixels: process memory stays flat after a warm-up, the capture's memory DC and
// DIB section of each eye are made once per window size and kept, every window DC
// is released within its frame, and vrDestroy leaves nothing. GDI objects are
// counted in the library's own import table (GetGuiResources gives 0 on Wine).
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/soak_bed.h"

namespace {

const int warmUpFrames = 500;
const int soakFrames = 10000;
// The heap grows in steps of about a megabyte, so one step may fall into the soak;
// a device context (over a kilobyte on Wine's heap) or a bitmap (480 KB) left
// behind per frame grows far faster.
const double allowedGrowthPerFrame = 200.0;

long liveGdiObjects(const SystemObjectCounts& c)
{
    return (c.windowDcsGot - c.windowDcsReleased) + (c.memoryDcsMade - c.memoryDcsDeleted) +
           (c.bitmapsMade - c.objectsDeleted) + (c.globalBlocksMade - c.globalBlocksFreed);
}

using FrameSoak = SoakBed;

TEST_F(FrameSoak, tenThousandFramesKeepMemoryFlatMakeTheCaptureObjectsOncePerSizeAndVrDestroyLeavesNone)
{
    setEyeTextureSizes({512, 512}, {512, 512}); // small textures keep the run short
    static const bool threadsCounted = hookThreadStarts(GetModuleHandleW(L"ZarnikVR.dll"));
    ASSERT_TRUE(threadsCounted);
    host.vrInit(100);

    auto frames = [&](int count) {
        for (int i = 0; i < count; ++i) {
            host.getEyeTransforms();
            host.submitFrame();
            if (i % 100 == 99) {
                ASSERT_EQ(dropRecords(), "");
            }
        }
    };
    frames(warmUpFrames);
    const SystemObjectCounts before = systemObjectCounts();
    const size_t memoryBefore = privateBytes();
    // Per eye a memory DC and a DIB section, kept.
    EXPECT_EQ(before.memoryDcsMade - before.memoryDcsDeleted, 2);
    EXPECT_EQ(before.dibSectionsMade, 2);
    EXPECT_EQ(liveGdiObjects(before), 4);

    // A line now and then: the test bed takes a long silence for a hang.
    for (int done = 0; done < soakFrames; done += 250) {
        if (done == soakFrames / 2)
            left.resize(300, 400); // one new DIB section for the new size, the old one deleted
        frames(250);
        ASSERT_EQ(liveGdiObjects(systemObjectCounts()), 4) << "after " << done + 250;
        std::printf("%d frames\n", done + 250);
    }

    const size_t memoryAfter = privateBytes();
    const SystemObjectCounts after = systemObjectCounts();
    const double growthPerFrame = (static_cast<double>(memoryAfter) - static_cast<double>(memoryBefore)) / soakFrames;
    std::printf("private bytes %zu -> %zu over %d frames: %.1f bytes per frame\n", memoryBefore, memoryAfter,
                soakFrames, growthPerFrame);
    EXPECT_LT(growthPerFrame, allowedGrowthPerFrame);
    // A capture worker left idle for a second (a loaded machine may stall the loop
    // that long) ends with its objects, and the next frame starts one that makes its
    // own: only such a start makes any.
    const long restarts = after.threadsStarted - before.threadsStarted;
    if (restarts > 0)
        std::printf("%ld capture workers started again during the soak\n", restarts);
    EXPECT_LE(restarts, 4) << "workers that end between frames a few hundred microseconds apart";
    EXPECT_EQ(after.memoryDcsMade - before.memoryDcsMade, restarts);
    EXPECT_EQ(after.bitmapsMade - before.bitmapsMade, 1 + restarts);
    EXPECT_EQ(after.objectsDeleted - before.objectsDeleted, 1 + restarts);
    EXPECT_EQ(after.globalBlocksMade - before.globalBlocksMade, 0);
    // The window's DC is the one thing a frame takes, and it gives it back.
    EXPECT_EQ(after.windowDcsGot - before.windowDcsGot, 2 * soakFrames);

    host.vrDestroy();
    EXPECT_EQ(liveGdiObjects(systemObjectCounts()), 0) << "vrDestroy left capture objects";
}

} // namespace
