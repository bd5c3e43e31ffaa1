#include "capture_routes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "Clock.h"

namespace bench {

namespace {

constexpr GLenum bgra = 0x80E1;                 // GL_BGRA
constexpr GLenum srgb8Alpha8 = 0x8C43;          // GL_SRGB8_ALPHA8, as the headset's chains
constexpr GLenum framebufferTarget = 0x8D40;    // GL_FRAMEBUFFER
constexpr GLenum framebufferBinding = 0x8CA6;   // GL_FRAMEBUFFER_BINDING
constexpr GLenum colorAttachment0 = 0x8CE0;     // GL_COLOR_ATTACHMENT0
constexpr GLenum framebufferComplete = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE

// The framebuffer entries, beyond OpenGL 1.1, from the current context.
struct FramebufferEntries {
    void(APIENTRY* genFramebuffers)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* bindFramebuffer)(GLenum, GLuint) = nullptr;
    void(APIENTRY* framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    GLenum(APIENTRY* checkFramebufferStatus)(GLenum) = nullptr;

    bool load()
    {
        const auto entry = [](const char* name) { return reinterpret_cast<void*>(wglGetProcAddress(name)); };
        genFramebuffers = reinterpret_cast<decltype(genFramebuffers)>(entry("glGenFramebuffers"));
        deleteFramebuffers = reinterpret_cast<decltype(deleteFramebuffers)>(entry("glDeleteFramebuffers"));
        bindFramebuffer = reinterpret_cast<decltype(bindFramebuffer)>(entry("glBindFramebuffer"));
        framebufferTexture2D = reinterpret_cast<decltype(framebufferTexture2D)>(entry("glFramebufferTexture2D"));
        checkFramebufferStatus = reinterpret_cast<decltype(checkFramebufferStatus)>(entry("glCheckFramebufferStatus"));
        return genFramebuffers && deleteFramebuffers && bindFramebuffer && framebufferTexture2D &&
               checkFramebufferStatus;
    }
} gl;

BITMAPINFOHEADER bottomUp32(int w, int h)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h; // positive: rows bottom-up, as GL wants them
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return header;
}

// Restores the bindings and values of the library's context that a route touches.
struct SavedGlState {
    GLint framebuffer = 0, texture = 0, viewport[4] = {};
    GLfloat clearColour[4] = {};
    SavedGlState()
    {
        glGetIntegerv(framebufferBinding, &framebuffer);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    }
    ~SavedGlState()
    {
        gl.bindFramebuffer(framebufferTarget, static_cast<GLuint>(framebuffer));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    }
};

} // namespace

CaptureRoutes::CaptureRoutes(int textureWidth, int textureHeight) : width_(textureWidth), height_(textureHeight)
{
    if (!wglGetCurrentContext() || !gl.load()) {
        problem_ = "no current GL context with framebuffer objects";
        return;
    }
    SavedGlState saved;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, srgb8Alpha8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.genFramebuffers(1, &framebuffer_);
    gl.bindFramebuffer(framebufferTarget, framebuffer_);
    gl.framebufferTexture2D(framebufferTarget, colorAttachment0, GL_TEXTURE_2D, texture_, 0);
    if (gl.checkFramebufferStatus(framebufferTarget) != framebufferComplete)
        problem_ = "the benchmark's framebuffer is not complete";
}

CaptureRoutes::~CaptureRoutes()
{
    releaseDibSection();
    if (framebuffer_)
        gl.deleteFramebuffers(1, &framebuffer_);
    if (texture_)
        glDeleteTextures(1, &texture_);
}

void CaptureRoutes::keepDibSectionFor(HDC windowDc, int w, int h)
{
    if (dib_ && dibWidth_ == w && dibHeight_ == h)
        return;
    releaseDibSection();
    BITMAPINFOHEADER header = bottomUp32(w, h);
    dibDc_ = CreateCompatibleDC(windowDc);
    dib_ = CreateDIBSection(dibDc_, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &dibBits_, nullptr, 0);
    dibPrevious_ = SelectObject(dibDc_, dib_);
    dibWidth_ = w;
    dibHeight_ = h;
}

void CaptureRoutes::releaseDibSection()
{
    if (dibDc_) {
        SelectObject(dibDc_, dibPrevious_);
        DeleteDC(dibDc_);
    }
    if (dib_)
        DeleteObject(dib_);
    dibDc_ = nullptr;
    dib_ = nullptr;
    dibBits_ = nullptr;
}

RouteTimes CaptureRoutes::capture(HWND window, const Route& route)
{
    RouteTimes times;
    if (!problem_.empty())
        return times;
    SavedGlState saved;
    gl.bindFramebuffer(framebufferTarget, framebuffer_);
    glViewport(0, 0, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();

    RECT client = {};
    GetClientRect(window, &client);
    const int w = client.right, h = client.bottom;
    if (route.copy == WindowCopy::KeptDibSection) {
        // Made once for the window's size; not part of a frame's cost.
        HDC windowDc = GetDC(window);
        keepDibSectionFor(windowDc, w, h);
        ReleaseDC(window, windowDc);
    }

    const LARGE_INTEGER start = demo::now();
    HDC windowDc = GetDC(window);
    HDC memoryDc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    HGLOBAL buffer = nullptr;
    const void* pixels = nullptr;
    if (route.copy == WindowCopy::KeptDibSection) {
        BitBlt(dibDc_, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
        GdiFlush(); // the bits are the DIB section's own memory: wait for GDI to finish writing them
        pixels = dibBits_;
    } else {
        memoryDc = CreateCompatibleDC(windowDc);
        bitmap = CreateCompatibleBitmap(windowDc, w, h);
        previous = SelectObject(memoryDc, bitmap);
        BitBlt(memoryDc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
        GdiFlush();
    }
    const LARGE_INTEGER copied = demo::now();
    if (route.copy == WindowCopy::FreshBitmapAndGetDIBits) {
        BITMAPINFOHEADER header = bottomUp32(w, h);
        buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(w) * h * 4);
        void* locked = buffer ? GlobalLock(buffer) : nullptr;
        if (locked)
            GetDIBits(memoryDc, bitmap, 0, h, locked, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
        pixels = locked;
    }
    const LARGE_INTEGER readBack = demo::now();
    if (pixels) {
        if (route.upload == TextureUpload::DrawPixels) {
            glDrawPixels(w, h, bgra, GL_UNSIGNED_BYTE, pixels);
        } else {
            glBindTexture(GL_TEXTURE_2D, texture_);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, std::min(w, width_), std::min(h, height_), bgra,
                            GL_UNSIGNED_BYTE, pixels);
        }
    }
    glFinish();
    const LARGE_INTEGER uploaded = demo::now();
    if (buffer) {
        GlobalUnlock(buffer);
        GlobalFree(buffer);
    }
    if (memoryDc) {
        SelectObject(memoryDc, previous);
        DeleteObject(bitmap);
        DeleteDC(memoryDc);
    }
    ReleaseDC(window, windowDc);
    const LARGE_INTEGER end = demo::now();

    times.copyMs = demo::millisecondsBetween(start, copied);
    times.readBackMs = demo::millisecondsBetween(copied, readBack);
    times.uploadMs = demo::millisecondsBetween(readBack, uploaded);
    times.totalMs = demo::millisecondsBetween(start, end);
    return times;
}

std::vector<std::uint32_t> CaptureRoutes::texels()
{
    std::vector<std::uint32_t> texels(static_cast<size_t>(width_) * height_);
    if (!problem_.empty())
        return texels;
    SavedGlState saved;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

double memcpyMedianMs(std::size_t bytes, int repetitions)
{
    std::vector<unsigned char> from(bytes, 0x5a), to(bytes, 0);
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        from[i % bytes] = static_cast<unsigned char>(i); // no copy of the same bytes twice
        const LARGE_INTEGER start = demo::now();
        std::memcpy(to.data(), from.data(), bytes);
        const LARGE_INTEGER end = demo::now();
        times.push_back(demo::millisecondsBetween(start, end));
    }
    // Reading the result keeps the copies from being optimised away.
    volatile unsigned char sink = to[bytes / 2];
    (void)sink;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace bench
