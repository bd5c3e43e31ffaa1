/*
 * Passes the benchmark's requests to one of two simulated runtimes. The environment variable is
 * read anew on each call, so it must keep its value for the whole run, or a reset and a later read
 * could reach different runtimes.
 */
#include "benchmark/simulated_runtimes.h"

#include <windows.h>

#include "platform/environment.h"
#include "simhmd/simhmd_control.h"
#include "simxr/simxr_control.h"

namespace bench {

bool onOpenXr()
{
    char choice[16] = {};
    readEnvironmentVariable("ZARNIK_VR_RUNTIME", choice, sizeof choice);
    // Letter case does not matter; a value other than openxr selects the simulated headset.
    return lstrcmpiA(choice, "openxr") == 0;
}

bool simulatedRuntimeAvailable() { return onOpenXr() ? simxr_Available() != 0 : simhmd_Available() != 0; }

void resetSimulatedRuntime()
{
    if (onOpenXr()) {
        simxr_Reset();
        simxr_SetTexelCapture(0);
    } else {
        simhmd_Reset(); // default headset, manual clock: ovr_WaitToBeginFrame never waits
    }
}

void clearSimulatedRuntimeLogs()
{
    if (onOpenXr()) {
        simxr_ClearCalls();
        simxr_ClearFrames();
    } else {
        simhmd_ClearCalls();
        simhmd_ClearFrames();
    }
}

void keepReleasedTexels(bool keep)
{
    if (onOpenXr())
        simxr_SetTexelCapture(keep ? 1 : 0);
}

std::vector<unsigned> committedTexels(int eye, int* width, int* height)
{
    if (onOpenXr()) {
        const unsigned count = simxr_GetFrameCount();
        SimXrFrame frame{};
        SimXrSwapchainInfo info{};
        // The count is tested first because count - 1 would wrap around at 0. With three frames
        // the index is 2. This early return leaves width and height untouched.
        if (count == 0 || !simxr_GetFrame(count - 1, &frame) ||
            !simxr_GetSwapchainInfo(frame.views[eye].swapchain, &info))
            return {};
        // Sized from the swap chain, four bytes a texel: 100 x 50 gives 5000 elements and a
        // capacity of 20000 bytes.
        std::vector<unsigned> texels(static_cast<size_t>(info.width) * info.height);
        if (!simxr_ReadFrameTexels(eye, reinterpret_cast<unsigned char*>(texels.data()),
                                   static_cast<unsigned>(texels.size() * 4), width, height))
            return {};
        return texels;
    }
    const unsigned count = simhmd_GetFrameCount();
    SimHmdFrame frame = {};
    SimHmdSwapChainInfo info = {};
    // The eye's texture is taken from the frame's first layer.
    if (count == 0 || !simhmd_GetFrame(count - 1, &frame) ||
        !simhmd_GetSwapChainInfo(frame.layers[0].ColorTexture[eye], &info))
        return {};
    std::vector<unsigned> texels(static_cast<size_t>(info.desc.Width) * info.desc.Height);
    if (!simhmd_ReadSwapChainPixels(frame.layers[0].ColorTexture[eye], -1,
                                    reinterpret_cast<unsigned char*>(texels.data()),
                                    static_cast<unsigned>(texels.size() * 4), width, height))
        return {};
    return texels;
}

} // namespace bench
