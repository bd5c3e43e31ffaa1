// The mirror's picture: both eyes' committed regions side by side, each scaled down
// to fit a modest box, as a top-down 32-bit DIB that GDI paints as it is.
#pragma once

#include <stdint.h>

#include <vector>

namespace simmirror {

// One eye's region of a committed image, as a runtime hands it to the mirror: its
// RGBA rows, no more.
struct EyeRegion {
    int width = 0, height = 0;
    bool bottomUp = true;            // the first row is the region's bottom row, as GL's
    std::vector<unsigned char> rgba; // width * height * 4 bytes; empty: the eye shows black
};

// One eye's committed image: the RGBA texels of the whole image, as GL reads them
// back, and the region of it the frame shows.
struct EyeImage {
    const unsigned char* rgba = nullptr; // null: the eye shows black
    int width = 0, height = 0;           // of the whole image
    int x = 0, top = 0, w = 0, h = 0;    // the region; top counts rows from the picture's top edge
    bool bottomUp = true;                // the first row of rgba is the picture's bottom row, as GL's
};

// The image's region, the part outside the image left out, top row first. Reuses the
// region's storage.
void copyRegion(const EyeImage& image, EyeRegion& region);

// An image that is all region.
EyeImage imageOf(const EyeRegion& region);

struct PictureSize {
    int width = 0, height = 0;
};

// Each eye at most this size, its region's shape kept; a smaller region stays as it is.
const int eyeBoxWidth = 640;
const int eyeBoxHeight = 480;

PictureSize mirroredEyeSize(int regionWidth, int regionHeight);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;   // 0x00RRGGBB, top row first
    std::vector<int> columns, rows; // where each eye's samples fall, kept for the next picture
};

// The left eye, then the right one beside it. Reuses the picture's storage.
void composePicture(const EyeImage eyes[2], Picture& picture);

} // namespace simmirror
