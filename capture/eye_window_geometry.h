// An eye window's shape as the headset sees it: the field of view its client area
// stands for, and the size its image takes in an eye texture. Shared by the eye
// transforms (the runtime locates the eyes for a field of view) and the frame's
// submission (its layer and the capture's plan).
#pragma once

#include <windows.h>

#include "platform/vr_records.h"

// An eye window's client area as one read of it found it.
struct EyeWindowArea {
    bool read = false; // false: the handle names no window
    int width = 0;
    int height = 0;
};

struct ImageSize {
    int width = 0;
    int height = 0;
};

EyeWindowArea readEyeWindowArea(HWND window);

// 90 degrees along the area's longer side, the matching narrower angle along the
// shorter one. An area not read, or empty, keeps the tangents of 1.0.
VrFov fovForArea(const EyeWindowArea& area);

// fovForArea of the window's client area as it is now.
VrFov fovForWindow(HWND window);

// The size a w x h client area takes in a texture: unchanged when it fits, else
// scaled down so that the side that fits tightest spans the texture and the other
// keeps the aspect.
ImageSize fittedImageSize(int w, int h, int textureWidth, int textureHeight);
