// GDI's 32-bit pixels are bytes blue, green, red, fourth; the swap chain's
// R8G8B8A8 texels are red, green, blue, fourth. Swapping them on the processor lets
// a driver copy an upload straight into the texture (Mesa does; an upload it must
// reorder itself took twice as long).
#pragma once

#include <stddef.h>
#include <stdint.h>

// Swaps the first and third byte of each of `count` pixels in place.
void reorderForTexture(uint32_t* pixels, size_t count);
