// The library's own frame, measured as a host runs it: getEyeTransforms, the host
// drawing both eye windows (not timed), submitFrame and a glFinish for the GL work
// it queued. Beside wall time the process's CPU time, the capture's stages timed
// inside ZarnikVR.dll (its imports of BitBlt and glTexSubImage2D), its heap
// allocations counted, and its JNI calls read from the JNI host's records.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "jnihost/java_host.h"
#include "benchmark/changing_views.h"
#include "benchmark/import_counters.h"

namespace bench {

// Per frame, milliseconds, both eyes.
struct FrameCosts {
    std::vector<double> wallMs, cpuMs;
};

struct LibraryFrames {
    FrameCosts costs;
    double bitBltMs = 0.0, uploadMs = 0.0; // medians per frame
    // Per frame, over the measured frames.
    double jniCalls[2] = {}, jniLookups[2] = {}; // getEyeTransforms, submitFrame
    std::string jniCallsOfLastFrame[2];          // "GetStaticIntField 2, ..."
    double allocations[2] = {};
    AllocationCounts allocationTotals[2];
    int frames = 0;
    int textureWidth = 0, textureHeight = 0;
};

// Runs `frames` measured frames after a few unmeasured ones; frame i shows view
// `firstView + i`. `besideEachFrame` runs after each measured frame, outside its
// times.
LibraryFrames measureLibraryFrames(jnihost::JavaHost& host, ChangingViews& views, int frames, int firstView,
                                   const std::function<void()>& besideEachFrame = {});

// One frame as a host runs it, not measured: the views of frame `view`.
void runLibraryFrame(jnihost::JavaHost& host, ChangingViews& views, int view);

} // namespace bench
