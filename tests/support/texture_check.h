// Comparing a committed eye texture with the eye window it was copied from.
#pragma once

#include <string>

#include "tests/support/eye_windows.h"
#include "tests/support/sim_view.h"

// The fourth byte of each pixel when GDI reads a window into a 32-bit BI_RGB DIB
// (GDI's own choice; the copy must pass it on as alpha).
unsigned char fourthByteGdiDelivers(HWND window);

// "" when the texture holds exactly the window's lower-left part, unscaled and
// upright (the window's bottom row at texel row 0), with its colour bytes and the
// given alpha, and (0, 0, 0, 0) everywhere else; otherwise a description of the
// first differences.
std::string differencesFromWindow(const TexturePixels& texture, const EyeWindow& window, unsigned char alpha);

// "" when the lower-left imageWidth x imageHeight texels hold the whole window
// scaled down by an area filter, upright, and (0, 0, 0, 0) is everywhere else: a
// texel whose part of the window is one colour has exactly that colour, and one
// across a border has each channel between those of the colours it covers.
// `blended` counts the texels of the second kind that match no colour they cover.
std::string differencesFromScaledWindow(const TexturePixels& texture, const EyeWindow& window, unsigned char alpha,
                                        int imageWidth, int imageHeight, long* blended = nullptr);

// "" when every texel is (0, 0, 0, 0).
std::string differencesFromTransparentBlack(const TexturePixels& texture);
