// Comparing a committed eye texture with the eye window it was copied from.
#pragma once

#include <string>

#include "eye_windows.h"
#include "sim_view.h"

// The fourth byte of each pixel when GDI reads a window into a 32-bit BI_RGB DIB
// (GDI's own choice; the copy must pass it on as alpha).
unsigned char fourthByteGdiDelivers(HWND window);

// "" when the texture holds exactly the window's lower-left part, unscaled and
// upright (the window's bottom row at texel row 0), with its colour bytes and the
// given alpha, and (0, 0, 0, 0) everywhere else; otherwise a description of the
// first differences.
std::string differencesFromWindow(const TexturePixels& texture, const EyeWindow& window, unsigned char alpha);

// "" when every texel is (0, 0, 0, 0).
std::string differencesFromTransparentBlack(const TexturePixels& texture);
