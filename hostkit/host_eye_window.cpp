#include "hostkit/host_eye_window.h"

#include <stdexcept>

namespace hostkit {

namespace {

const wchar_t windowClassName[] = L"ZarnikHostEyeWindow";

LRESULT CALLBACK eyeWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* painter = reinterpret_cast<EyeWindowPainter*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (painter)
            painter->paintWindow();
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void registerClassOnce()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = eyeWindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = windowClassName;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    registered = RegisterClassW(&windowClass) != 0;
}

} // namespace

HWND createEyeWindow(const wchar_t* title, int x, int y, int width, int height, EyeWindowPainter* painter)
{
    registerClassOnce();
    // A popup has no frame, so the client area is exactly width x height.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, windowClassName, title, WS_POPUP, x, y, width, height, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(painter));
    // Shown without activation: under Wine without a window manager an activated
    // window is a managed one, whose destruction waits for a manager that never answers.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return window;
}

void destroyEyeWindow(HWND window)
{
    if (!window || !IsWindow(window))
        return;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    DestroyWindow(window);
}

HostEyeWindow::HostEyeWindow(const std::wstring& title, int x, int y, int width, int height)
    : width_(width), height_(height)
{
    window_ = createEyeWindow(title.c_str(), x, y, width, height, this);
    // No error code: without a display, Wine fails the creation and leaves the last
    // error as an earlier call set it (the demo's output folder: "already exists").
    if (!window_)
        throw std::runtime_error("cannot create the eye windows: no display to show them on");

    HDC windowDc = GetDC(window_);
    backDc_ = CreateCompatibleDC(windowDc);
    backBitmap_ = CreateCompatibleBitmap(windowDc, width, height);
    ReleaseDC(window_, windowDc);
    if (!backDc_ || !backBitmap_)
        throw std::runtime_error("cannot create an eye window's back buffer");
    previousBitmap_ = SelectObject(backDc_, backBitmap_);
    pumpMessages();
}

HostEyeWindow::~HostEyeWindow()
{
    SelectObject(backDc_, previousBitmap_);
    DeleteObject(backBitmap_);
    DeleteDC(backDc_);
    destroyEyeWindow(window_);
    pumpMessages();
}

void HostEyeWindow::show()
{
    HDC windowDc = GetDC(window_);
    BitBlt(windowDc, 0, 0, width_, height_, backDc_, 0, 0, SRCCOPY);
    ReleaseDC(window_, windowDc);
    GdiFlush();
}

void pumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace hostkit
