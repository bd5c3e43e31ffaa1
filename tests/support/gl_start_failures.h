// The library's GL start-up steps made to fail once, for the children that test
// every start-up failure on either backend. Where Wine fails a step for real, the
// condition is made for real (a pixel format set first on a window, which can take
// only one); a step that fails only when the system runs short, or whose inputs the
// library makes itself within the same call, fails through the library's import
// table instead, without reaching the system, with the error code the system would
// give. Every later call goes through, so a later vrInit starts.
#pragma once

#include <windows.h>

enum class GlStartFailure {
    none,
    windowRefused,          // the library's first CreateWindowExW, out of resources
    windowNotShown,         // SetWindowPos of the "Tarnwick" window, as the context is made
    bootstrapWindowRefused, // the bootstrap window's CreateWindowExW, out of resources
    formatNotChosen,        // ChoosePixelFormat for the bootstrap window finds none
    bootstrapFormatPreset,  // the bootstrap window gets another format first: the first SetPixelFormat fails
    finalFormatPreset,     // the "Tarnwick" window gets a single-buffered format first: the second SetPixelFormat fails
    contextRefused,        // wglCreateContext, the bootstrap context's, returns null
    firstMakeCurrentFails, // the bootstrap context's wglMakeCurrent
    secondMakeCurrentFails, // the final context's wglMakeCurrent
};

// Hooks CreateWindowExW, SetWindowPos, ChoosePixelFormat, wglCreateContext and
// wglMakeCurrent in the library's imports; false when one of them is not imported.
bool hookGlStartSteps(HMODULE library);

// The next start-up meets `failure`, once.
void failGlStartOnce(GlStartFailure failure);

// The failure a child's mode names: window-refused, window-not-shown,
// bootstrap-window-refused, pixel-format-not-chosen, bootstrap-pixel-format-preset,
// preset-pixel-format, context-refused, first-make-current-fails,
// second-make-current-fails; none for any other mode.
GlStartFailure glStartFailureNamed(const char* mode);
