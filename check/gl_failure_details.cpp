#include "check/gl_failure_details.h"

#include <windows.h>

#include "check/check_report.h"
#include "gl/gl_function_table.h"
#include "gl/gl_window.h"
#include "gl/library_gl_window.h"
#include "platform/system_text.h"

namespace check {

namespace {

// The boxes of GlWindow's steps, as the library shows them.
const char* const glWindowBoxes[] = {
    "Failed to create window.",       "Failed to create OpenGL context.",   "Failed to create bootstrap window.",
    "Failed to choose pixel format.", "Failed to set pixel format.",        "wglCreateContextfailed.",
    "wglMakeCurrent failed.",         "wglGetProcAddress failed.",          "wglChoosePixelFormatARBFunc failed.",
    "SetPixelFormat failed.",         "wglCreateContextAttribsARB failed.",
};

} // namespace

bool isGlWindowBox(const std::string& text)
{
    for (const char* box : glWindowBoxes)
        if (text == box)
            return true;
    return false;
}

void reportGlFailureDetails()
{
    // The size the library asked for, where its window got that far; the size
    // changes nothing the steps depend on.
    const HWND libraryWindow = findLibraryGlWindow();
    RECT client = {};
    int width = 640, height = 480;
    if (libraryWindow && GetClientRect(libraryWindow, &client) && client.right > 0 && client.bottom > 0) {
        width = client.right;
        height = client.bottom;
    }

    GlWindow window;
    GlResult result;
    // A call that fails without setting an error code must not show one of ours.
    SetLastError(0);
    if (libraryWindow) {
        // The context's steps on the library's own window: what its failed step left
        // there (a pixel format above all, which belongs to the window) is part of why.
        window.window = libraryWindow;
        window.deviceContext = GetDC(libraryWindow);
        window.moduleInstance = GetModuleHandleW(nullptr);
        result = window.createContext(width, height, true);
        window.releaseContext();
        ReleaseDC(window.window, window.deviceContext);
        window.window = nullptr;
        window.deviceContext = nullptr;
    } else {
        // No window got made: under the executable's handle, as vrInit registers it.
        result = window.createWindow(GetModuleHandleW(nullptr));
        if (result)
            result = window.createContext(width, height);
        window.releaseContext();
        window.releaseWindow();
    }
    currentGlFunctionTable = &glWindow.functionTable; // the check's own, never the library's
    if (result)
        reportLine("GL start-up details: the check repeated the GL window's steps (%dx%d) and every step succeeded",
                   width, height);
    else
        reportLine("GL start-up details: the check repeated the GL window's steps (%dx%d): %s %s", width, height,
                   result.failure,
                   result.systemError ? systemErrorText(result.systemError).c_str()
                                      : "(the failing call set no system error)");
}

} // namespace check
