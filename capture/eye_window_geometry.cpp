#include "capture/eye_window_geometry.h"

ImageSize fittedImageSize(int w, int h, int textureWidth, int textureHeight)
{
    if (w <= textureWidth && h <= textureHeight)
        return {w, h};
    if (static_cast<long long>(w) * textureHeight >= static_cast<long long>(h) * textureWidth)
        return {textureWidth, static_cast<int>((static_cast<long long>(h) * textureWidth + w / 2) / w)};
    return {static_cast<int>((static_cast<long long>(w) * textureHeight + h / 2) / h), textureHeight};
}

EyeWindowArea readEyeWindowArea(HWND window)
{
    EyeWindowArea area;
    // A handle that names no window fails the read.
    RECT client = {};
    if (GetClientRect(window, &client)) {
        area.read = true;
        area.width = client.right - client.left;
        area.height = client.bottom - client.top;
    }
    return area;
}

VrFov fovForArea(const EyeWindowArea& area)
{
    VrFov fov = {1.0f, 1.0f, 1.0f, 1.0f};
    const int w = area.width, h = area.height;
    // An empty client area (a minimised window) would give 0/0: keep the tangents
    // of 1.0 instead, so the runtime always receives a finite field of view.
    if (!area.read || (w == 0 && h == 0))
        return fov;
    if (h < w) {
        fov.upTan = fov.downTan = static_cast<float>(h) / static_cast<float>(w);
    } else {
        fov.leftTan = fov.rightTan = static_cast<float>(w) / static_cast<float>(h);
    }
    return fov;
}

VrFov fovForWindow(HWND window) { return fovForArea(readEyeWindowArea(window)); }
