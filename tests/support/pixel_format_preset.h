// A pixel format set on one of the library's GL windows before the library sets its
// own, so that the library's SetPixelFormat fails for real: a window's pixel format
// can be set only once.
#pragma once

#include <windows.h>

// The first pixel format that is single-buffered, RGBA and OpenGL, set on `window`;
// the library asks for double buffering on both of its windows.
void presetPixelFormat(HWND window);

// The same on the library's GL window (findLibraryGlWindow), whose class shares one
// DC; nothing when there is no such window.
void presetPixelFormat();
