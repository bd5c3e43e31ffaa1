// GDI's 32-bit pixels are bytes blue, green, red, fourth; the swap chain's
// R8G8B8A8 texels are red, green, blue, fourth. Swapping them on the processor lets
// a driver copy an upload straight into the texture (Mesa does; an upload it must
// reorder itself took twice as long).
#pragma once

#include <stddef.h>
#include <stdint.h>

// Swaps the first and third byte of each of `count` pixels in place, with SSSE3's
// byte shuffle where the processor has it (CPUID), else with SSE2 shifts and masks.
void reorderForTexture(uint32_t* pixels, size_t count);

// The two ways, for a caller that wants one of them whatever the processor.
void reorderForTextureSse2(uint32_t* pixels, size_t count);
void reorderForTextureSsse3(uint32_t* pixels, size_t count); // only where processorHasSsse3()
bool processorHasSsse3();
