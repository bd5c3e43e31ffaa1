// The host's eye windows for tests: plain top-level windows that the test paints
// with GDI in a known asymmetric pattern, so that a copy that is flipped, mirrored,
// shifted, swapped between the eyes or colour-converted shows.
//
// Pattern: four quadrants of different colours (split at w/2, h/2), and a marker
// square of a fifth colour in the top-left corner. The two eyes use different
// colours throughout.
#pragma once

#include <windows.h>

#include <jni.h>

#include "hostkit/host_eye_window.h"

struct EyePattern {
    COLORREF topLeft, topRight, bottomLeft, bottomRight, marker;
};

extern const EyePattern leftEyePattern;
extern const EyePattern rightEyePattern;

class EyeWindow final : private hostkit::EyeWindowPainter {
public:
    // A visible borderless window whose client area is w x h at screen (x, y).
    EyeWindow(int x, int y, int w, int h, const EyePattern& pattern);
    ~EyeWindow();
    EyeWindow(const EyeWindow&) = delete;
    EyeWindow& operator=(const EyeWindow&) = delete;

    HWND handle() const { return window_; }
    // The handle as the host keeps it, a 32-bit int.
    jint hostHandle() const;
    int width() const { return width_; }
    int height() const { return height_; }

    // Paints the pattern into the window now (and on every WM_PAINT).
    void paint();
    // The colour the pattern has at client pixel (x, y), y counted from the top.
    COLORREF colourAt(int x, int y) const;

    // Client area w x h from now on, repainted.
    void resize(int w, int h);
    // The handle stays as it was, naming no window from now on.
    void destroy();
    void minimise();
    void restore();

    static const int markerSize = 16;

private:
    void paintWindow() override { paint(); }

    HWND window_ = nullptr;
    int width_, height_;
    EyePattern pattern_;
};

// Drains the thread's message queue, so pending paints and activations are done.
using hostkit::pumpMessages;
