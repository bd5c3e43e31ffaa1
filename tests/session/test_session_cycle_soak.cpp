// 100 vrInit/vrDestroy cycles through the product library, each with a frame:
// process memory stays flat after a warm-up, one GL context is alive after every
// vrInit, and every device context, GDI object and capture worker thread made is
// released. Counted in the library's own import table (GetGuiResources gives 0 on
// Wine).
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>

#include "tests/support/soak_bed.h"

namespace {

const int warmUpCycles = 10;
const int cycles = 100;
// Measured on this test bed: under 10 KB a cycle.
// A leaked context shows in the context count; this catches anything else that
// grows by tens of kilobytes a cycle.
const double allowedGrowthPerCycle = 64.0 * 1024;

int threadsOfThisProcess()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId();
    CloseHandle(snapshot);
    return count;
}

using CycleSoak = SoakBed;

TEST_F(CycleSoak, hundredVrInitVrDestroyCyclesKeepMemoryFlatOneContextAliveAndNoGdiObjectLeft)
{
    size_t memoryAfterWarmUp = 0;
    int threadsBetweenSessions = 0;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        host.vrInit(100);
        const SystemObjectCounts running = systemObjectCounts();
        ASSERT_EQ(running.glContextsMade - running.glContextsDeleted, 1) << "after vrInit " << cycle;
        host.getEyeTransforms();
        host.submitFrame();
        if (cycle % 10 == 5) {
            // A later vrInit ends the workers of the session it replaces.
            host.vrInit(100);
            host.getEyeTransforms();
            host.submitFrame();
        }
        const int threadsInSession = threadsOfThisProcess();
        host.vrDestroy();
        if (cycle == 1)
            threadsBetweenSessions = threadsOfThisProcess();
        ASSERT_LT(threadsBetweenSessions, threadsInSession) << "no capture worker ran in cycle " << cycle;
        ASSERT_EQ(threadsOfThisProcess(), threadsBetweenSessions) << "vrDestroy left a thread, cycle " << cycle;
        ASSERT_EQ(dropRecords(), "") << "cycle " << cycle;
        const SystemObjectCounts ended = systemObjectCounts();
        ASSERT_EQ(ended.windowDcsGot, ended.windowDcsReleased) << "cycle " << cycle;
        ASSERT_EQ(ended.memoryDcsMade, ended.memoryDcsDeleted) << "cycle " << cycle;
        ASSERT_EQ(ended.bitmapsMade, ended.objectsDeleted) << "cycle " << cycle;
        ASSERT_EQ(ended.globalBlocksMade, ended.globalBlocksFreed) << "cycle " << cycle;
        if (cycle == warmUpCycles)
            memoryAfterWarmUp = privateBytes();
        // A line now and then: the test bed takes a long silence for a hang.
        if (cycle % 10 == 0)
            std::printf("%d cycles\n", cycle);
    }

    const size_t memoryAtEnd = privateBytes();
    const double growthPerCycle =
        (static_cast<double>(memoryAtEnd) - static_cast<double>(memoryAfterWarmUp)) / (cycles - warmUpCycles);
    std::printf("private bytes %zu -> %zu over %d cycles: %.0f bytes per cycle\n", memoryAfterWarmUp, memoryAtEnd,
                cycles - warmUpCycles, growthPerCycle);
    EXPECT_LT(growthPerCycle, allowedGrowthPerCycle);
    EXPECT_GE(systemObjectCounts().glContextsMade, 2 * cycles) << "the context count does not watch vrInit";
}

} // namespace
