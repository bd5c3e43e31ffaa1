// The library's own frame, measured in place: getEyeTransforms + submitFrame as
// the host calls them, with the capture's stages timed inside ZarnikVR.dll (its
// imports of BitBlt, GetDIBits and glDrawPixels), its heap allocations counted,
// and its JNI calls read from the JNI host's records.
#pragma once

#include <string>
#include <vector>

#include "import_counters.h"
#include "JavaHost.h"
#include "hmd_runtime.h"

namespace bench {

struct LibraryFrames {
    // Medians per frame (both eyes), milliseconds.
    double getEyeTransformsMs = 0.0, submitFrameMs = 0.0, frameMs = 0.0, frameP99Ms = 0.0;
    double bitBltMs = 0.0, getDiBitsMs = 0.0, drawPixelsMs = 0.0;
    // GL work still queued when submitFrame returns (a glFinish after it).
    double queuedGlMs = 0.0;
    // Per frame, over the measured frames.
    double jniCalls[2] = {}, jniLookups[2] = {}; // getEyeTransforms, submitFrame
    std::string jniCallsOfLastFrame[2];          // "GetStaticIntField 2, ..."
    double allocations[2] = {};
    AllocationCounts allocationTotals[2];
    int frames = 0;
    // The left eye's chain and its last committed texels, for the routes to match.
    ovrTextureSwapChain leftChain = nullptr;
    int textureWidth = 0, textureHeight = 0;
    std::vector<unsigned> leftTexels;
};

// Runs `frames` measured frames (after a few unmeasured ones) with the eye
// windows the host's fields name now.
LibraryFrames measureLibraryFrames(jnihost::JavaHost& host, int frames);

double median(std::vector<double> values);
double percentile(std::vector<double> values, double fraction);

} // namespace bench
