// A host's eye windows: ordinary visible windows that repaint themselves, as the
// sample host and the tests make them. The sample host's HostEyeWindow has a back
// buffer: the host draws a frame into it with GDI and shows it in the window (a real
// host would render with its own engine); submitFrame then copies whatever the
// window holds.
#pragma once

#include <windows.h>

#include <jni.h>

#include <string>

namespace hostkit {

// What an eye window shows whenever Windows asks it to repaint.
class EyeWindowPainter {
public:
    virtual void paintWindow() = 0;

protected:
    ~EyeWindowPainter() = default;
};

// A visible borderless window whose client area is width x height at screen (x, y),
// shown without activation, repainted by painter. Null when it cannot be made.
HWND createEyeWindow(const wchar_t* title, int x, int y, int width, int height, EyeWindowPainter* painter);
// Detaches the painter, then destroys the window if it still is one.
void destroyEyeWindow(HWND window);

class HostEyeWindow final : private EyeWindowPainter {
public:
    // Throws std::runtime_error when the window cannot be made (no display).
    HostEyeWindow(const std::wstring& title, int x, int y, int width, int height);
    ~HostEyeWindow();
    HostEyeWindow(const HostEyeWindow&) = delete;
    HostEyeWindow& operator=(const HostEyeWindow&) = delete;

    HWND handle() const { return window_; }
    // The handle as a Java host keeps it in leftHWND / rightHWND.
    jint hostHandle() const { return static_cast<jint>(reinterpret_cast<INT_PTR>(window_)); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Where the frame is drawn; show() puts it into the window.
    HDC backBuffer() const { return backDc_; }
    void show();

private:
    void paintWindow() override { show(); }

    HWND window_ = nullptr;
    HDC backDc_ = nullptr;
    HBITMAP backBitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    int width_, height_;
};

// Handles pending messages of this thread's windows (paints, activations).
void pumpMessages();

} // namespace hostkit
