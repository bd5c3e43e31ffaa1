/*
 * Runs frames through the JNI host and turns differences of running clocks and counters into
 * per-frame costs. Unmeasured frames come first, then the counters and the host's records are
 * cleared, so that the results cover the measured frames alone. Each measured frame is timed in
 * two spans, one per native, with the host's drawing between them. The GL context must be current
 * on the calling thread, and `frames` must be above 0, since the totals are divided by it.
 */
#include "benchmark/library_frames.h"

#include <windows.h>

#include <GL/gl.h>

#include <map>

#include "hostkit/clock.h"
#include "benchmark/busy_threads.h"
#include "instrumentation/frame_statistics.h"
#include "benchmark/simulated_runtimes.h"

namespace bench {

namespace {

bool isLookup(const std::string& function)
{
    return function == "FindClass" || function == "GetMethodID" || function == "GetStaticMethodID" ||
           function == "GetFieldID" || function == "GetStaticFieldID";
}

int nativeIndex(const std::string& native)
{
    return native == "getEyeTransforms" ? 0 : native == "submitFrame" ? 1 : -1;
}

} // namespace

void runLibraryFrame(jnihost::JavaHost& host, ChangingViews& views, int view)
{
    host.getEyeTransforms();
    views.draw(view);
    host.submitFrame();
    glFinish();
}

LibraryFrames measureLibraryFrames(jnihost::JavaHost& host, ChangingViews& views, int frames, int firstView,
                                   const std::function<void()>& besideEachFrame)
{
    LibraryFrames result;
    result.frames = frames;
    // The five frames before the run show the views just ahead of it: with firstView 10 they are 5
    // to 9, and the measured run goes on at 10.
    for (int i = 0; i < 5; ++i)
        runLibraryFrame(host, views, firstView - 5 + i);
    host.clearRecords();
    resetImportCounters();

    std::vector<double> bitBlt, upload;
    for (int i = 0; i < frames; ++i) {
        const StageTimes before = stageTimes();
        // The CPU readings lie inside the wall readings, in both spans of the frame.
        const LARGE_INTEGER t0 = hostkit::now();
        const double c0 = workCpuMs();
        setCountedNative(Native::GetEyeTransforms);
        host.getEyeTransforms();
        setCountedNative(Native::None);
        const double c1 = workCpuMs();
        const LARGE_INTEGER t1 = hostkit::now();

        views.draw(firstView + i); // the host's own drawing: not the library's cost

        const LARGE_INTEGER t2 = hostkit::now();
        const double c2 = workCpuMs();
        setCountedNative(Native::SubmitFrame);
        host.submitFrame();
        setCountedNative(Native::None);
        // Inside the timed span, so the queued GL work counts as the frame's cost, but after the
        // counted native is back to None.
        glFinish();
        const double c3 = workCpuMs();
        const LARGE_INTEGER t3 = hostkit::now();
        const StageTimes after = stageTimes();

        result.costs.wallMs.push_back(hostkit::millisecondsBetween(t0, t1) + hostkit::millisecondsBetween(t2, t3));
        result.costs.cpuMs.push_back((c1 - c0) + (c3 - c2));
        // stageTimes gives running totals, so the frame's share is the difference.
        bitBlt.push_back(after.bitBltMs - before.bitBltMs);
        upload.push_back(after.uploadMs - before.uploadMs);
        // Must not call the natives through this host: the records read next would count those
        // calls too.
        if (besideEachFrame)
            besideEachFrame();

        std::map<std::string, int> byFunction[2];
        for (const jnihost::JniCall& call : host.jniCalls()) {
            const int n = nativeIndex(call.native);
            if (n < 0)
                continue;
            result.jniCalls[n] += 1;
            result.jniLookups[n] += isLookup(call.function) ? 1 : 0;
            byFunction[n][call.function] += 1;
        }
        // Rebuilt for each frame, so the last frame's text remains. The map sorts by name: one
        // GetFieldID and two GetMethodID give "GetFieldID 1, GetMethodID 2".
        for (int n = 0; n < 2; ++n) {
            result.jniCallsOfLastFrame[n].clear();
            for (const auto& entry : byFunction[n])
                result.jniCallsOfLastFrame[n] += (result.jniCallsOfLastFrame[n].empty() ? "" : ", ") + entry.first +
                                                 " " + std::to_string(entry.second);
        }
        host.clearRecords();
        clearSimulatedRuntimeLogs();
    }
    // Sums become averages here: 300 calls over 100 frames give 3.
    for (int n = 0; n < 2; ++n) {
        result.allocationTotals[n] = allocationsOf(n == 0 ? Native::GetEyeTransforms : Native::SubmitFrame);
        result.allocations[n] = static_cast<double>(result.allocationTotals[n].total()) / frames;
        result.jniCalls[n] /= frames;
        result.jniLookups[n] /= frames;
    }
    result.bitBltMs = frame_statistics::median(bitBlt);
    result.uploadMs = frame_statistics::median(upload);

    runLibraryFrame(host, views, firstView + frames);
    // OpenXR needs the switch on while a frame releases its images, hence the frame between here
    // and the read. Just the texture's size is wanted; it stays 0 if there is no frame to read.
    keepReleasedTexels(true);
    runLibraryFrame(host, views, firstView + frames);
    committedTexels(0, &result.textureWidth, &result.textureHeight);
    keepReleasedTexels(false);
    return result;
}

} // namespace bench
