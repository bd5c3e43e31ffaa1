// What the simulated headset shows: for each eye the layer's viewport region of
// the texture committed for the latest ovr_EndFrame (or, on OpenXR, the image
// rectangle of the image released for the latest xrEndFrame), read back from it
// (the compositor's part; the host itself never touches the GL context). The
// pictures are written as binary PPM for the native PNG converter.
#pragma once

#include <string>
#include <vector>

namespace demo {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // rows top to bottom, 3 bytes a pixel

    RgbImage() = default;
    RgbImage(int w, int h, unsigned char fill = 0) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, fill) { }
    unsigned char* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// Index 0 the left eye, 1 the right, upright (top row first). Texels the
// viewport reaches outside the texture are black.
struct HeadsetView {
    RgbImage eyes[2];
};

// False (and the view unchanged) when the headset has no frame with an eye-fov
// layer whose chains have committed pixels. Needs the library's GL context
// current, as it is on the host's frame thread.
bool readHeadsetView(HeadsetView& view);
// The same from the simulated OpenXR runtime: each view's image rectangle (counted
// from the bottom-left) of the image released for its latest frame with a layer.
bool readOpenXrHeadsetView(HeadsetView& view);

// Both eyes side by side, left first, with a narrow black gap between them.
RgbImage sideBySide(const HeadsetView& view);

// Area-averaged scaling to the given width (height in proportion).
RgbImage scaledToWidth(const RgbImage& image, int width);

bool writePpm(const std::string& path, const RgbImage& image);

} // namespace demo
