// 100 vrInit/vrDestroy cycles through the product library, each with a frame:
// process memory stays flat after a warm-up but for a few one-time steps of the
// allocator (64-bit builds), one GL context is alive after every
// vrInit, and every device context, GDI object and capture worker thread made is
// released. Counted in the library's own import table (GetGuiResources gives 0 on
// Wine).
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <vector>

#include "tests/support/soak_bed.h"

namespace {

const int warmUpCycles = 10;
const int cycles = 100;
// Measured on this test bed: under 10 KB a cycle.
// A leaked context shows in the context count; this catches anything else that
// grows by tens of kilobytes a cycle.
const double allowedGrowthPerCycle = 64.0 * 1024;
// 64-bit glibc under Wine moves the process's memory in steps of 8.6 MB during its
// first cycles of GL contexts and their native threads, up and at times down again,
// then stays flat: measured +8.6 MB over the first 90 cycles, flat over the next
// 310; a step is about one native thread's 8 MB stack, of which glibc keeps up to
// 40 MB for reuse. A cycle whose memory moves by several MB is such a step and left
// out of the growth; steps up that no step down takes back may be as many as that
// cache holds. A leak repeats in every stretch of the run: its steps would be more,
// or its growth would show between them.
const double stepBytes = 4.0 * 1024 * 1024;
const int allowedSteps = 5;

struct Growth {
    double perCycle; // after warm-up, the steps left out
    int steps;       // up, less those down
};

// memory[i]: private bytes after cycle warmUpCycles + i.
Growth growthOf(const std::vector<double>& memory)
{
    Growth growth = {0.0, 0};
    double stepped = 0.0;
    for (size_t i = 1; i < memory.size(); ++i) {
        const double moved = memory[i] - memory[i - 1];
        if (moved >= stepBytes || moved <= -stepBytes) {
            growth.steps += moved > 0 ? 1 : -1;
            stepped += moved;
        }
    }
    growth.perCycle = (memory.back() - memory.front() - stepped) / static_cast<double>(memory.size() - 1);
    return growth;
}

// The rule itself, on the shapes it must tell apart.
TEST(CycleSoakRule, leavesOutTheAllocatorsOneTimeStepsButNotALeak)
{
    std::vector<double> steps, leak, chunks;
    for (int cycle = warmUpCycles; cycle <= cycles; ++cycle) {
        // The measured shapes: 8.6 MB up, down and up again around cycle 40, once
        // more at 64; page-sized noise between.
        const bool up = (cycle > 18 && cycle < 39) || (cycle <= 43 && cycle % 2 == 1) || cycle > 43;
        steps.push_back(120e6 + up * 8.6e6 + (cycle > 64) * 8.6e6 + (cycle % 3) * 4096.0);
        leak.push_back(120e6 + cycle * 1.25 * allowedGrowthPerCycle);
        chunks.push_back(120e6 + (cycle / 5) * 8.6e6); // a leak that grows in steps
    }
    EXPECT_EQ(growthOf(steps).steps, 2);
    EXPECT_LT(growthOf(steps).perCycle, 1024.0);
    EXPECT_GT(growthOf(leak).perCycle, allowedGrowthPerCycle);
    EXPECT_GT(growthOf(chunks).steps, allowedSteps);
}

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
    std::vector<double> memory;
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
        if (cycle >= warmUpCycles)
            memory.push_back(static_cast<double>(privateBytes()));
        // A line now and then: the test bed takes a long silence for a hang.
        if (cycle % 10 == 0)
            std::printf("%d cycles\n", cycle);
    }

    const Growth growth = growthOf(memory);
    std::printf("private bytes %.0f -> %.0f over %d cycles, %d steps up of %.0f MB or more: %.0f bytes per cycle "
                "besides\n",
                memory.front(), memory.back(), cycles - warmUpCycles, growth.steps, stepBytes / 1048576,
                growth.perCycle);
    EXPECT_LE(growth.steps, allowedSteps) << "memory grew by several MB in a cycle too often: a leak";
    EXPECT_LT(growth.perCycle, allowedGrowthPerCycle);
    EXPECT_GE(systemObjectCounts().glContextsMade, 2 * cycles) << "the context count does not watch vrInit";
}

} // namespace
