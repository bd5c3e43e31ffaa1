#include "library_frames.h"

#include <windows.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "Clock.h"
#include "simhmd_control.h"

namespace bench {

namespace {

bool isLookup(const std::string& function)
{
    return function == "FindClass" || function == "GetMethodID" || function == "GetStaticMethodID" ||
           function == "GetFieldID" || function == "GetStaticFieldID";
}

int nativeIndex(const std::string& native) { return native == "getEyeTransforms" ? 0 : native == "submitFrame" ? 1 : -1; }

} // namespace

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * values.size()));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

LibraryFrames measureLibraryFrames(jnihost::JavaHost& host, int frames)
{
    LibraryFrames result;
    result.frames = frames;
    const auto frame = [&host] {
        setCountedNative(Native::GetEyeTransforms);
        host.getEyeTransforms();
        setCountedNative(Native::SubmitFrame);
        host.submitFrame();
        setCountedNative(Native::None);
    };
    for (int i = 0; i < 5; ++i)
        frame();
    host.clearRecords();
    resetImportCounters();

    // As a host runs them: nothing between one frame and the next.
    std::vector<double> get, submit, whole, bitBlt, getDiBits, drawPixels;
    for (int i = 0; i < frames; ++i) {
        const StageTimes before = stageTimes();
        const LARGE_INTEGER t0 = demo::now();
        setCountedNative(Native::GetEyeTransforms);
        host.getEyeTransforms();
        const LARGE_INTEGER t1 = demo::now();
        setCountedNative(Native::SubmitFrame);
        host.submitFrame();
        const LARGE_INTEGER t2 = demo::now();
        setCountedNative(Native::None);
        const StageTimes after = stageTimes();
        get.push_back(demo::millisecondsBetween(t0, t1));
        submit.push_back(demo::millisecondsBetween(t1, t2));
        whole.push_back(demo::millisecondsBetween(t0, t2));
        bitBlt.push_back(after.bitBltMs - before.bitBltMs);
        getDiBits.push_back(after.getDiBitsMs - before.getDiBitsMs);
        drawPixels.push_back(after.drawPixelsMs - before.drawPixelsMs);
        std::map<std::string, int> byFunction[2];
        for (const jnihost::JniCall& call : host.jniCalls()) {
            const int n = nativeIndex(call.native);
            if (n < 0)
                continue;
            result.jniCalls[n] += 1;
            result.jniLookups[n] += isLookup(call.function) ? 1 : 0;
            byFunction[n][call.function] += 1;
        }
        for (int n = 0; n < 2; ++n) {
            result.jniCallsOfLastFrame[n].clear();
            for (const auto& entry : byFunction[n])
                result.jniCallsOfLastFrame[n] += (result.jniCallsOfLastFrame[n].empty() ? "" : ", ") + entry.first +
                                                 " " + std::to_string(entry.second);
        }
        host.clearRecords();
    }
    for (int n = 0; n < 2; ++n) {
        result.allocationTotals[n] = allocationsOf(n == 0 ? Native::GetEyeTransforms : Native::SubmitFrame);
        result.allocations[n] = static_cast<double>(result.allocationTotals[n].total()) / frames;
        result.jniCalls[n] /= frames;
        result.jniLookups[n] /= frames;
    }
    result.getEyeTransformsMs = median(get);
    result.submitFrameMs = median(submit);
    result.frameMs = median(whole);
    result.frameP99Ms = percentile(whole, 0.99);
    result.bitBltMs = median(bitBlt);
    result.getDiBitsMs = median(getDiBits);
    result.drawPixelsMs = median(drawPixels);

    // The same frames with the GL queue drained after each: what llvmpipe still
    // had to do when submitFrame returned.
    std::vector<double> queued;
    for (int i = 0; i < std::max(10, frames / 4); ++i) {
        frame();
        const LARGE_INTEGER t0 = demo::now();
        glFinish();
        queued.push_back(demo::millisecondsBetween(t0, demo::now()));
    }
    result.queuedGlMs = median(queued);
    host.clearRecords();

    SimHmdFrame last = {};
    if (simhmd_GetFrameCount() > 0)
        simhmd_GetFrame(simhmd_GetFrameCount() - 1, &last);
    result.leftChain = last.layers[0].ColorTexture[ovrEye_Left];
    SimHmdSwapChainInfo info = {};
    if (simhmd_GetSwapChainInfo(result.leftChain, &info)) {
        result.textureWidth = info.desc.Width;
        result.textureHeight = info.desc.Height;
        result.leftTexels.resize(static_cast<size_t>(info.desc.Width) * info.desc.Height);
        if (!simhmd_ReadSwapChainPixels(result.leftChain, -1, reinterpret_cast<unsigned char*>(result.leftTexels.data()),
                                        static_cast<unsigned>(result.leftTexels.size() * 4), nullptr, nullptr))
            result.leftTexels.clear();
    }
    return result;
}

} // namespace bench
