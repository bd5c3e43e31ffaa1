// The frame-thread capture route's state for one eye (the route is
// frameThreadCaptureRoute, capture_route.h): the window's rows go through one memory
// DC and DIB section, copied, reordered, filtered and uploaded a band at a time on
// the frame thread.
#pragma once

#include <stdint.h>

#include <GL/gl.h>

#include "capture/capture_route.h"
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

struct EyeCapture;

// The frame-thread route's copy of an unscaled eye a band at a time, for a frame
// thread with other work between its bands (the worker route's uploads of the
// other eye). Each step copies, reorders and uploads one band into `texture`,
// binding it when `bound` is another.
struct FrameThreadSteps {
    HDC windowDc = nullptr;
    GLuint texture = 0;
    int nextRow = 0; // image rows from the top already up
    CopyOutcome outcome;
    bool failed = false;
};

// False, with the outcome set, when the copy cannot begin.
bool startFrameThreadSteps(EyeCapture& eye, GLuint texture, FrameThreadSteps& steps);
// False once every band is up or a copy failed.
bool frameThreadStep(EyeCapture& eye, FrameThreadSteps& steps, GLuint& bound);
CopyOutcome finishFrameThreadSteps(EyeCapture& eye, FrameThreadSteps& steps);
