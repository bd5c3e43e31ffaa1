// An eye window's shape as the headset sees it: the field of view its client area
// stands for, and the size its image takes in an eye texture. Shared by the eye
// transforms (the render description asks for the fov) and the capture.
#pragma once

#include <windows.h>

// Tangents of the half-angles each side of the view's centre.
struct FovTangents {
    float upTan = 1.0f;
    float downTan = 1.0f;
    float leftTan = 1.0f;
    float rightTan = 1.0f;
};

struct ImageSize {
    int width = 0;
    int height = 0;
};

// 90 degrees along the window's longer side, the matching narrower angle along the
// shorter one. A handle that names no window, or an empty client area, keeps the
// tangents of 1.0.
FovTangents fovForWindow(HWND window);

// Writes the shorter side's pair of tangents for a client area of w x h.
void applyWindowShape(FovTangents& fov, int w, int h);

// The size a w x h client area takes in a texture: unchanged when it fits, else
// scaled down so that the side that fits tightest spans the texture and the other
// keeps the aspect.
ImageSize fittedImageSize(int w, int h, int textureWidth, int textureHeight);
