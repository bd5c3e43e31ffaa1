// The capture routes another capture tool could take, measured beside the
// library's own: the eye window copied into a fresh compatible bitmap and read
// back with GetDIBits (the library's route), or copied straight into a DIB
// section kept from frame to frame; the pixels drawn with glDrawPixels (the
// library's) or uploaded with glTexSubImage2D. Each route fills a texture of the
// headset's swap-chain size and format, in the library's own GL context (current
// on this thread), through a framebuffer of the benchmark's. The GL state the
// library relies on is left as found.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

enum class WindowCopy { FreshBitmapAndGetDIBits, KeptDibSection };
enum class TextureUpload { DrawPixels, TexSubImage2D };

struct Route {
    const char* name;
    WindowCopy copy;
    TextureUpload upload;
};

// One eye, milliseconds. upload includes glFinish, so the GL work is done when
// it is counted; total includes making and releasing the transient objects.
struct RouteTimes {
    double copyMs = 0.0, readBackMs = 0.0, uploadMs = 0.0, totalMs = 0.0;
};

class CaptureRoutes {
public:
    CaptureRoutes(int textureWidth, int textureHeight);
    ~CaptureRoutes();
    CaptureRoutes(const CaptureRoutes&) = delete;
    CaptureRoutes& operator=(const CaptureRoutes&) = delete;

    // "" when the texture and framebuffer could be made.
    const std::string& problem() const { return problem_; }

    // Clears the texture to (0, 0, 0, 0) (not timed), then captures the window's
    // client area into it by the route.
    RouteTimes capture(HWND window, const Route& route);
    // The texture's texels, RGBA bytes packed as 0xAABBGGRR, rows bottom-up.
    std::vector<std::uint32_t> texels();

private:
    void keepDibSectionFor(HDC windowDc, int w, int h);
    void releaseDibSection();

    int width_, height_;
    unsigned texture_ = 0, framebuffer_ = 0;
    std::string problem_;
    HDC dibDc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ dibPrevious_ = nullptr;
    void* dibBits_ = nullptr;
    int dibWidth_ = 0, dibHeight_ = 0;
};

// Median time of one memcpy of `bytes` between two buffers kept for the purpose.
double memcpyMedianMs(std::size_t bytes, int repetitions);

} // namespace bench
