/*
 * Copies the simulator's logs, frames and pixels into values the test owns. The log readers ask
 * for a count, size a vector by it and have each entry filled in by index, so an empty log gives
 * an empty vector.
 */
#include "tests/support/sim_view.h"

#include <windows.h>

#include <psapi.h>

std::vector<SimHmdCall> simCalls()
{
    std::vector<SimHmdCall> calls(simhmd_GetCallCount());
    for (unsigned i = 0; i < calls.size(); ++i)
        simhmd_GetCall(i, &calls[i]);
    return calls;
}

std::vector<std::string> simCallNames()
{
    std::vector<std::string> names;
    for (const SimHmdCall& call : simCalls())
        names.push_back(call.name);
    return names;
}

std::vector<SimHmdFrame> simFrames()
{
    std::vector<SimHmdFrame> frames(simhmd_GetFrameCount());
    for (unsigned i = 0; i < frames.size(); ++i)
        simhmd_GetFrame(i, &frames[i]);
    return frames;
}

SimHmdFrame lastSimFrame()
{
    SimHmdFrame frame = {};
    // The count is unsigned, so count - 1 on an empty log would be 4294967295; the zeroed frame is
    // returned instead.
    const unsigned count = simhmd_GetFrameCount();
    if (count > 0)
        simhmd_GetFrame(count - 1, &frame);
    return frame;
}

void setEyeTextureSizes(ovrSizei left, ovrSizei right)
{
    // The whole profile is read, changed in two entries and written back, so its other settings
    // survive.
    SimHmdProfile profile;
    simhmd_GetProfile(&profile);
    profile.textureSizeOverride[ovrEye_Left] = left;
    profile.textureSizeOverride[ovrEye_Right] = right;
    simhmd_SetProfile(&profile);
}

// Both early returns leave texels empty, which the texture checks report as "no committed
// texture".
TexturePixels committedPixels(ovrTextureSwapChain chain)
{
    TexturePixels pixels;
    SimHmdSwapChainInfo info;
    if (!simhmd_GetSwapChainInfo(chain, &info) || info.desc.Width <= 0 || info.desc.Height <= 0)
        return pixels;
    // One 32-bit element holds one texel: a 2 x 3 chain needs 6 elements, passed on as 24 bytes.
    std::vector<std::uint32_t> texels(static_cast<size_t>(info.desc.Width) * info.desc.Height);
    int w = 0, h = 0;
    if (!simhmd_ReadSwapChainPixels(chain, -1, reinterpret_cast<unsigned char*>(texels.data()),
                                    static_cast<unsigned>(texels.size() * 4), &w, &h))
        return pixels;
    pixels.width = w;
    pixels.height = h;
    pixels.texels = std::move(texels);
    return pixels;
}

std::size_t privateBytes()
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    // The size tells the call that this is the longer EX structure, which has PrivateUsage; the
    // cast is there because the parameter has the shorter type.
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    // Wine leaves PrivateUsage 0; PagefileUsage is the same commit charge of
    // private memory on Windows, and Wine fills it.
    return counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
}
