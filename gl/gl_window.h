// The system's own OpenGL context. The system draws nothing on screen: it needs a
// context only to fill the headset's swap-chain textures, and WGL makes a context
// only for a device context with a pixel format. So GlWindow briefly owns a window
// of class "Tarnwick", makes the context on it, loads the GlFunctionTable from it,
// and destroys the window again; the context stays current on the calling thread.
//
// vrInit calls createWindow early and createContext once the HMD resolution is
// known. The library's DllMain calls releaseContext and releaseWindow when the
// library is freed.
#pragma once

#include <windows.h>

#include "gl_function_table.h"

class GlWindow {
public:
    GlWindow() = default;
    // Nothing here: release at unload belongs to DllMain, which knows whether the
    // process is exiting (then nothing may be released).
    ~GlWindow() { }

    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // False only when the window cannot be created.
    bool createWindow(HINSTANCE moduleInstance);
    // False only when the window cannot be sized and shown; every other failure
    // ends the process with an error box.
    bool createContext(int width, int height);
    void releaseContext();
    void releaseWindow();

    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC renderContext = nullptr;
    GlFunctionTable functionTable;
    HINSTANCE moduleInstance = nullptr;
};

extern GlWindow glWindow;
