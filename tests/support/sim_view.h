// Reading back what the simulated headset saw: its call log, its frame log, and
// the committed pixels of a swap chain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simhmd/simhmd_control.h"

std::vector<SimHmdCall> simCalls();
std::vector<std::string> simCallNames();
std::vector<SimHmdFrame> simFrames();
// The most recent ovr_EndFrame; all zero when there has been none.
SimHmdFrame lastSimFrame();

// The runtime's profile with each eye's texture size fixed (0 x 0: computed).
void setEyeTextureSizes(ovrSizei left, ovrSizei right);

// The last committed buffer of a live chain, RGBA bytes packed as 0xAABBGGRR, rows
// bottom-up as GL stores them. Empty when the chain has none. Needs the chain's
// GL context current.
struct TexturePixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> texels;
    std::uint32_t at(int x, int y) const { return texels[static_cast<size_t>(y) * width + x]; }
};
TexturePixels committedPixels(ovrTextureSwapChain chain);

// Private bytes (commit charge) of this process.
std::size_t privateBytes();
