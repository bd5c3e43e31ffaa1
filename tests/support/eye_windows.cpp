/*
 * Creates windows painted with a known pattern and predicts the colour at a given client pixel.
 * paintPattern draws what colourAt computes, so the split at half the size and the marker must
 * change in both together. Both work from the stored size, which resize updates, not from the
 * window's real client area.
 */
#include "tests/support/eye_windows.h"

const EyePattern leftEyePattern = {RGB(200, 30, 40), RGB(30, 180, 60), RGB(20, 40, 210), RGB(230, 200, 20),
                                   RGB(250, 250, 250)};
const EyePattern rightEyePattern = {RGB(120, 10, 150), RGB(10, 140, 140), RGB(160, 90, 10), RGB(90, 90, 90),
                                    RGB(5, 5, 5)};

namespace {

void fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect = {left, top, right, bottom};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void paintPattern(HDC dc, int w, int h, const EyePattern& p)
{
    // FillRect leaves out the right and bottom edges, so the quadrants meet without overlap: at w
    // = 101 the left ones cover 0 to 50 exclusive and the right ones 50 to 100.
    fill(dc, 0, 0, w / 2, h / 2, p.topLeft);
    fill(dc, w / 2, 0, w, h / 2, p.topRight);
    fill(dc, 0, h / 2, w / 2, h, p.bottomLeft);
    fill(dc, w / 2, h / 2, w, h, p.bottomRight);
    // Drawn last, since it lies over the top-left quadrant.
    fill(dc, 0, 0, EyeWindow::markerSize, EyeWindow::markerSize, p.marker);
    // GDI batches drawing per thread; the flush gets the pixels into place before a test copies
    // them.
    GdiFlush();
}

} // namespace

EyeWindow::EyeWindow(int x, int y, int w, int h, const EyePattern& pattern) : width_(w), height_(h), pattern_(pattern)
{
    window_ = hostkit::createEyeWindow(L"eye", x, y, w, h, this);
    pumpMessages();
    paint();
}

EyeWindow::~EyeWindow() { destroy(); }

// Windows handles have only 32 significant bits, so the narrowing loses nothing the host needs.
jint EyeWindow::hostHandle() const { return static_cast<jint>(reinterpret_cast<INT_PTR>(window_)); }

void EyeWindow::paint()
{
    // After destroy() the handle keeps its value but names no window, so a null check alone would
    // not do.
    if (!window_ || !IsWindow(window_))
        return;
    HDC dc = GetDC(window_);
    paintPattern(dc, width_, height_, pattern_);
    ReleaseDC(window_, dc);
}

COLORREF EyeWindow::colourAt(int x, int y) const
{
    if (x < markerSize && y < markerSize)
        return pattern_.marker;
    const bool right = x >= width_ / 2;
    const bool bottom = y >= height_ / 2;
    if (bottom)
        return right ? pattern_.bottomRight : pattern_.bottomLeft;
    return right ? pattern_.topRight : pattern_.topLeft;
}

void EyeWindow::destroy()
{
    hostkit::destroyEyeWindow(window_);
    pumpMessages();
}

void EyeWindow::resize(int w, int h)
{
    // The size is stored first because a WM_PAINT raised by the change calls paint(), which reads
    // it.
    width_ = w;
    height_ = h;
    SetWindowPos(window_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    pumpMessages();
    paint();
}

void EyeWindow::minimise()
{
    ShowWindow(window_, SW_SHOWMINNOACTIVE);
    pumpMessages();
}

void EyeWindow::restore()
{
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    pumpMessages();
    paint();
}
