#include "simmirror/mirror_window.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

namespace simmirror {

struct Mirror {
    std::wstring title;
    HMODULE module = nullptr; // held by the thread, so the code it runs stays mapped
    HANDLE thread = nullptr;
    HANDLE ready = nullptr;
    HWND window = nullptr; // set by the thread before `ready`
    std::atomic<bool> gone{false};
    // The runtime's thread fills `filled` and swaps it with `pending`; the mirror's
    // thread swaps `pending` with `working` and scales that into `picture`: the
    // lock is held for the swaps only.
    EyeRegion filled[2];
    LARGE_INTEGER lastPicture = {};
    std::mutex lock;
    EyeRegion pending[2];
    bool fresh = false;
    EyeRegion working[2];
    Picture picture;
};

namespace {

const wchar_t className[] = L"ZarnikSimulatedHeadsetMirror";
const UINT pictureMessage = WM_APP + 1;
const UINT closeMessage = WM_APP + 2;
const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
const DWORD exStyle = WS_EX_NOACTIVATE;
const DWORD threadWait = 5000; // ms
const LONGLONG picturesPerSecond = 20;

// Window classes of a DLL outlive its unloading: the last mirror window of this
// module takes its class with it.
std::mutex classLock;
int classUsers = 0;

LRESULT CALLBACK mirrorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool useClass(HMODULE module)
{
    std::lock_guard<std::mutex> guard(classLock);
    if (classUsers == 0) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = mirrorProcedure;
        windowClass.hInstance = module;
        windowClass.lpszClassName = className;
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        if (!RegisterClassW(&windowClass))
            return false;
    }
    ++classUsers;
    return true;
}

void releaseClass(HMODULE module)
{
    std::lock_guard<std::mutex> guard(classLock);
    if (--classUsers == 0)
        UnregisterClassW(className, module);
}

void paint(HWND window, const Picture& picture)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    if (picture.width > 0 && picture.height > 0) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = picture.width;
        info.bmiHeader.biHeight = -picture.height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        StretchDIBits(dc, 0, 0, picture.width, picture.height, 0, 0, picture.width, picture.height,
                      picture.pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        ExcludeClipRect(dc, 0, 0, picture.width, picture.height);
    }
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(window, &paint);
}

// The client area takes the picture's size; the window keeps its right edge, which
// starts at the work area's: there it covers no host window placed from the left.
void fitToPicture(HWND window, const Picture& picture)
{
    // A minimised window has no client area to fit; the first picture after it is
    // restored fits it.
    if (IsIconic(window))
        return;
    RECT client;
    GetClientRect(window, &client);
    const bool visible = IsWindowVisible(window) != FALSE;
    if (!visible || client.right != picture.width || client.bottom != picture.height) {
        RECT frame = {0, 0, picture.width, picture.height};
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;
        RECT placed;
        if (visible)
            GetWindowRect(window, &placed);
        else
            SystemParametersInfoW(SPI_GETWORKAREA, 0, &placed, 0);
        SetWindowPos(window, nullptr, placed.right - frameWidth, placed.top, frameWidth, frameHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    InvalidateRect(window, nullptr, FALSE);
}

// On the mirror's thread: the regions handed over last, scaled into the picture.
void takeRegions(HWND window, Mirror& mirror)
{
    {
        std::lock_guard<std::mutex> guard(mirror.lock);
        if (!mirror.fresh)
            return;
        for (int eye = 0; eye < 2; ++eye)
            std::swap(mirror.pending[eye], mirror.working[eye]);
        mirror.fresh = false;
    }
    const EyeImage eyes[2] = {imageOf(mirror.working[0]), imageOf(mirror.working[1])};
    composePicture(eyes, mirror.picture);
    fitToPicture(window, mirror.picture);
}

DWORD WINAPI mirrorThread(void* parameter)
{
    Mirror& mirror = *static_cast<Mirror*>(parameter);
    const HMODULE module = mirror.module;
    HWND window = nullptr;
    if (useClass(module)) {
        // Hidden until the first picture gives it a size.
        window = CreateWindowExW(exStyle, className, mirror.title.c_str(), style, 0, 0, 1, 1, nullptr, nullptr, module,
                                 &mirror);
        if (!window)
            releaseClass(module);
    }
    mirror.window = window;
    if (!window)
        mirror.gone = true;
    SetEvent(mirror.ready);
    if (window) {
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        mirror.gone = true;
        releaseClass(module);
    }
    FreeLibraryAndExitThread(module, 0);
}

// Waits for one of the handles within a bound, delivering what another thread sends
// to this one's windows meanwhile, so that the mirror's thread is never stuck on us.
bool waited(const HANDLE* handles, DWORD count)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= threadWait)
            return false;
        const DWORD woke = MsgWaitForMultipleObjects(count, handles, FALSE, threadWait - elapsed, QS_SENDMESSAGE);
        if (woke < WAIT_OBJECT_0 + count)
            return true;
        if (woke != WAIT_OBJECT_0 + count)
            return false;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// A thread that could not be joined may still use its mirror: that one is left.
void release(Mirror* mirror)
{
    if (!waited(&mirror->thread, 1))
        return;
    CloseHandle(mirror->thread);
    CloseHandle(mirror->ready);
    delete mirror;
}

LRESULT CALLBACK mirrorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* mirror = reinterpret_cast<Mirror*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_PAINT:
        if (mirror) {
            paint(window, mirror->picture);
            return 0;
        }
        break;
    case pictureMessage:
        if (mirror)
            takeRegions(window, *mirror);
        return 0;
    case closeMessage:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

bool mirrorWanted()
{
    wchar_t value[8] = {};
    const DWORD length = GetEnvironmentVariableW(L"ZARNIK_SIM_MIRROR", value, 8);
    return !(length == 1 && value[0] == L'0');
}

Mirror* openMirror(const wchar_t* title)
{
    auto* mirror = new Mirror();
    mirror->title = title;
    mirror->ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread gives this reference back as it ends.
    if (!mirror->ready || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                              reinterpret_cast<LPCWSTR>(&classUsers), &mirror->module)) {
        if (mirror->ready)
            CloseHandle(mirror->ready);
        delete mirror;
        return nullptr;
    }
    mirror->thread = CreateThread(nullptr, 0, mirrorThread, mirror, 0, nullptr);
    if (!mirror->thread) {
        FreeLibrary(mirror->module);
        CloseHandle(mirror->ready);
        delete mirror;
        return nullptr;
    }
    const HANDLE started[2] = {mirror->ready, mirror->thread};
    waited(started, 2);
    if (!mirror->window) {
        release(mirror);
        return nullptr;
    }
    return mirror;
}

bool mirrorDue(const Mirror* mirror)
{
    if (!mirror || mirror->gone)
        return false;
    if (mirror->lastPicture.QuadPart == 0)
        return true;
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (now.QuadPart - mirror->lastPicture.QuadPart) * picturesPerSecond >= frequency.QuadPart;
}

EyeRegion* regionsToFill(Mirror* mirror) { return mirror->filled; }

void showRegions(Mirror* mirror)
{
    if (!mirror || mirror->gone)
        return;
    {
        std::lock_guard<std::mutex> guard(mirror->lock);
        for (int eye = 0; eye < 2; ++eye)
            std::swap(mirror->filled[eye], mirror->pending[eye]);
        mirror->fresh = true;
    }
    QueryPerformanceCounter(&mirror->lastPicture);
    PostMessageW(mirror->window, pictureMessage, 0, 0);
}

void closeMirror(Mirror* mirror)
{
    if (!mirror)
        return;
    if (!mirror->gone)
        PostMessageW(mirror->window, closeMessage, 0, 0);
    release(mirror);
}

} // namespace simmirror
