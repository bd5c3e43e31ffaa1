// The library's GL window in this process, for code that shares the process with
// the library and must reach that window: the live check, which repeats the GL
// steps on it, and the tests' scripted runtime, which presets its pixel format.
#pragma once

#include <windows.h>

// The first window of class glWindowClassName that this process owns; null when
// there is none.
HWND findLibraryGlWindow();
