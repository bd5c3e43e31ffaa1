/*
 * Captures a window through GDI and draws it into a texture with OpenGL, either to be timed or to
 * give the texels expected of the library. Both paths clear the route's own texture and read the
 * window back into a bottom-up buffer; the timed one draws that buffer as it is, the other first
 * scales down a window too large for the texture. The constructor must run with a GL context
 * current, and a problem found there turns both paths into no-ops. Bindings changed on the way are
 * put back on leaving.
 */
#include "benchmark/capture_routes.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "capture/area_filter.h"
#include "capture/eye_window_geometry.h"

namespace bench {

namespace {

constexpr GLenum bgra = 0x80E1;                // GL_BGRA
constexpr GLenum srgb8Alpha8 = 0x8C43;         // GL_SRGB8_ALPHA8, as the headset's chains
constexpr GLenum framebufferTarget = 0x8D40;   // GL_FRAMEBUFFER
constexpr GLenum framebufferBinding = 0x8CA6;  // GL_FRAMEBUFFER_BINDING
constexpr GLenum colorAttachment0 = 0x8CE0;    // GL_COLOR_ATTACHMENT0
constexpr GLenum framebufferComplete = 0x8CD5; // GL_FRAMEBUFFER_COMPLETE

// The framebuffer entries, beyond OpenGL 1.1, from the current context.
struct FramebufferEntries {
    void(APIENTRY* genFramebuffers)(GLsizei, GLuint*) = nullptr;
    void(APIENTRY* deleteFramebuffers)(GLsizei, const GLuint*) = nullptr;
    void(APIENTRY* bindFramebuffer)(GLenum, GLuint) = nullptr;
    void(APIENTRY* framebufferTexture2D)(GLenum, GLenum, GLenum, GLuint, GLint) = nullptr;
    GLenum(APIENTRY* checkFramebufferStatus)(GLenum) = nullptr;

    // wglGetProcAddress gives null without a current context, so the caller checks for one first.
    // One missing entry makes the whole load fail.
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

// Restores the bindings and values of the library's context that the route touches.
struct SavedGlState {
    // Make one only after gl.load has succeeded, as the destructor calls through gl. Declared
    // ahead of the drawing, it restores the state on every way out of the function.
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

// The original route's read-back: window -> fresh compatible bitmap -> fresh global buffer,
// bottom-up rows. Calls `use` with the locked buffer, then releases everything.
template <typename Use>
void readWindowBack(HWND window, int w, int h, Use&& use)
{
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, w, h);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    HGLOBAL buffer = nullptr;
    // If the copy, the allocation or the lock fails, use is never called and the caller's texture
    // stays cleared.
    if (BitBlt(memoryDc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY)) {
        BITMAPINFOHEADER header = bottomUp32(w, h);
        buffer = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(w) * h * 4);
        void* pixels = buffer ? GlobalLock(buffer) : nullptr;
        if (pixels) {
            GetDIBits(memoryDc, bitmap, 0, h, pixels, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
            use(static_cast<const std::uint32_t*>(pixels));
            GlobalUnlock(buffer);
        }
    }
    if (buffer)
        GlobalFree(buffer);
    // The bitmap has to be out of the memory DC before it is deleted, because GDI does not delete
    // a bitmap that is still selected.
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
}

} // namespace

OriginalRoute::OriginalRoute(int textureWidth, int textureHeight) : width_(textureWidth), height_(textureHeight)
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

// Ids that are still 0 are skipped; after a failed load this also avoids a call through an entry
// that may be null.
OriginalRoute::~OriginalRoute()
{
    if (framebuffer_)
        gl.deleteFramebuffers(1, &framebuffer_);
    if (texture_)
        glDeleteTextures(1, &texture_);
}

// The route's texture as the draw target, transparent black all over.
void OriginalRoute::bindClearedTexture()
{
    gl.bindFramebuffer(framebufferTarget, framebuffer_);
    glViewport(0, 0, width_, height_);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The pixels are 32-bit GDI rows, blue byte first, so naming the format bgra leaves the channel
// swap to GL.
void OriginalRoute::drawIntoTexture(int w, int h, const void* pixels)
{
    // GL's initial raster position: the first row in memory lands on texel row 0.
    glDrawPixels(w, h, bgra, GL_UNSIGNED_BYTE, pixels);
}

// Nothing is scaled here: a window larger than the texture is clipped by GL, so of 2016 columns a
// 1344-wide texture gets the first 1344. A client rectangle starts at 0, 0, which makes right and
// bottom its width and height.
void OriginalRoute::capture(HWND window)
{
    if (!problem_.empty())
        return;
    SavedGlState saved;
    bindClearedTexture();
    RECT client = {};
    GetClientRect(window, &client);
    readWindowBack(window, client.right, client.bottom,
                   [&](const std::uint32_t* pixels) { drawIntoTexture(client.right, client.bottom, pixels); });
    glFinish();
}

std::vector<std::uint32_t> OriginalRoute::expectedTexels(HWND window)
{
    // Zero-filled at full size, so after a setup problem the caller still gets a vector of the
    // expected length.
    std::vector<std::uint32_t> texels(static_cast<size_t>(width_) * height_);
    if (!problem_.empty())
        return texels;
    SavedGlState saved;
    bindClearedTexture();

    RECT client = {};
    GetClientRect(window, &client);
    const int w = client.right, h = client.bottom;
    // Fitted as the library fits a larger window.
    const ImageSize fitted = fittedImageSize(w, h, width_, height_);
    const int iw = fitted.width, ih = fitted.height;
    readWindowBack(window, w, h, [&](const std::uint32_t* pixels) {
        if (iw == w && ih == h) {
            drawIntoTexture(w, h, pixels);
            return;
        }
        AreaFilter columns, rows;
        std::vector<std::uint32_t> blended, image(static_cast<size_t>(iw) * ih);
        if (buildFilter(columns, w, iw) && buildFilter(rows, h, ih)) {
            blended.resize(w + 4 * columns.groups); // filterRow reads a little past the row
            std::vector<const std::uint32_t*> taps(rows.taps);
            // Both filters count rows from the top while the buffers run from the bottom. With h =
            // 1600, window row 0 is read from buffer row 1599.
            for (int y = 0; y < ih; ++y) {
                // Window row r (from the top) is row h - 1 - r of the bottom-up buffer.
                for (int k = 0; k < rows.count[y]; ++k)
                    taps[k] = pixels + static_cast<size_t>(h - 1 - (rows.first[y] + k)) * w;
                blendRows(taps.data(), rows, y, w, blended.data());
                // The output is turned over the same way, so image is bottom-up again, as
                // drawIntoTexture needs it.
                filterRow(blended.data(), columns, iw, &image[static_cast<size_t>(ih - 1 - y) * iw]);
            }
            drawIntoTexture(iw, ih, image.data());
        }
        releaseFilter(columns);
        releaseFilter(rows);
    });
    // glGetTexImage reads the bound texture, and bindClearedTexture bound only the framebuffer.
    // The read waits for the draw, so no glFinish is needed.
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

} // namespace bench
