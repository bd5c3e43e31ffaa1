// One of the sample host's two eye windows: an ordinary visible window with a
// back buffer. The host draws a frame into the back buffer with GDI and shows it
// in the window (a real host would render with its own engine); submitFrame then
// copies whatever the window holds.
#pragma once

#include <windows.h>

#include <jni.h>

#include <string>

namespace demo {

class HostEyeWindow {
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
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    HDC backDc_ = nullptr;
    HBITMAP backBitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    int width_, height_;
};

// Handles pending messages of this thread's windows (paints, activations).
void pumpMessages();

} // namespace demo
