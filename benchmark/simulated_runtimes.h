// The simulated runtime the benchmark's library runs on: the simulated headset, or
// the simulated OpenXR runtime when ZARNIK_VR_RUNTIME names OpenXR (the OpenXR test
// bed registers it). Both run on manual clocks, so no frame waits for a display.
#pragma once

#include <vector>

namespace bench {

// OpenXR when the library will choose it by name.
bool onOpenXr();
bool simulatedRuntimeAvailable();
// Defaults and the manual clock; OpenXR keeps no texels of released images, since
// reading them back is the runtime's cost, not the library's.
void resetSimulatedRuntime();
// The runtime's logs would grow with every frame.
void clearSimulatedRuntimeLogs();
// Texels of released images kept for committedTexels (OpenXR; the headset always does).
void keepReleasedTexels(bool keep);

// The eye's texels of the latest frame, RGBA bytes packed as 0xAABBGGRR, rows
// bottom-up; empty when they cannot be read. The texture's size in width, height.
std::vector<unsigned> committedTexels(int eye, int* width = nullptr, int* height = nullptr);

} // namespace bench
