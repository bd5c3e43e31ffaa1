// The window capture that submitFrame runs per eye.
#pragma once

#include <windows.h>

#include "hmd_runtime.h"

// Draws the window's client area into the bound framebuffer; rewrites the viewport
// once the copy has succeeded and the fov's shorter-side pair once it has read the
// client rectangle.
void captureEyeWindow(HWND window, ovrRecti& viewport, ovrFovPort& fov);
