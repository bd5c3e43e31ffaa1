// The system's own OpenGL context. The system draws nothing on screen: it needs a
// context only to fill the headset's swap-chain textures, and WGL makes a context
// only for a device context with a pixel format. So GlWindow briefly owns a window
// of class "Tarnwick", makes the context on it, loads the GlFunctionTable from it,
// and destroys the window again; the context stays current on the calling thread.
//
// vrInit calls createWindow early and createContext once the HMD resolution is
// known; a step that fails tells vrInit why, and vrInit shows the box. The
// library's DllMain calls releaseContext and releaseWindow when the library is
// freed.
#pragma once

#include <windows.h>

#include <memory>

struct GlFunctionTable;

// The class of the library's GL window; CS_CLASSDC, so its windows share one DC.
inline constexpr wchar_t glWindowClassName[] = L"Tarnwick";

// What a GL support step tells its caller: nothing on success; else the one-line
// message that the start-up box shows, and the system's error code of the call
// that failed (0 when that call sets none).
struct GlResult {
    const char* failure = nullptr;
    DWORD systemError = 0;

    explicit operator bool() const { return failure == nullptr; }
};

class GlWindow {
public:
    // Its table is empty and becomes the current GlFunctionTable unless one is.
    GlWindow();
    // Releases none of its handles: release at unload belongs to DllMain, which
    // knows whether the process is exiting (then nothing may be released).
    ~GlWindow();

    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // Fails only when the window cannot be created.
    GlResult createWindow(HINSTANCE moduleInstance);
    // Needs the window of createWindow. A failure leaves nothing of this attempt
    // behind. The window is destroyed once the context is made, unless keepWindow:
    // then it stays, hidden, with its device context, until releaseWindow.
    GlResult createContext(int width, int height, bool keepWindow = false);
    void releaseContext();
    void releaseWindow();
    // Whether renderContext is the calling thread's current context.
    bool contextIsCurrent() const;
    // Once the eye targets are made: reads from the default framebuffer, and no wait
    // for the display's refresh where the driver lets it be turned off.
    void prepareForFrames();

    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC renderContext = nullptr;
    // The table that serves renderContext.
    GlFunctionTable& functionTable;
    HINSTANCE moduleInstance = nullptr;

private:
    // The table is held through a pointer so that this header does not bring every
    // GL entry point's declaration along; it lives exactly as long as its GlWindow.
    std::unique_ptr<GlFunctionTable> ownedTable;
};

// All that GL support holds, each for the life of the module:
//   glWindow                the context, from createContext to releaseContext, and the
//                           one GlFunctionTable, which its construction at load makes
//                           the current one
//   currentGlFunctionTable  (gl_function_table.h) the table every entry is called through
//   glDriver                (gl_driver.h) the driver calls the table makes itself; only
//                           tests change it
//   the upload form         (band_upload.h) the form of the capture's band uploads,
//                           chosen by every vrInit
extern GlWindow glWindow;
