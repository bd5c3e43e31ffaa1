// A pixel format set on the library's GL window before the library sets its own, so
// that the library's final SetPixelFormat fails for real: the window's class shares
// one DC, and a window's pixel format can be set only once.
#pragma once

// The first pixel format that is single-buffered, RGBA and OpenGL, set on the
// library's GL window (findLibraryGlWindow); nothing when there is no such window.
void presetPixelFormat();
