// The frame-thread capture route's state for one eye (the route is
// frameThreadCaptureRoute, capture_route.h): the window's rows go through one memory
// DC and DIB section, copied, reordered, filtered and uploaded a band at a time on
// the frame thread.
#pragma once

#include <stdint.h>

#include "capture/gdi_band.h"

struct FrameThreadCapture {
    // The image goes to the texture a band of the plan's rows at a time, through
    // gdi.image; a scaled window's rows pass through gdi.window, windowRows of them.
    GdiBand gdi;
    // The plan the objects were made for.
    int windowWidth = 0, windowHeight = 0;
    int imageWidth = 0, imageHeight = 0;
    int windowRows = 0;
    // A scaled window's: the filter's working row and the window rows it blends.
    uint32_t* blendedRow = nullptr; // windowWidth pixels and a little more
    const uint32_t** tapRows = nullptr;
};
