/*
 * Times a bare copy of two windows out of GDI, a bare upload of both images, and then the
 * library's own capture route on the calling thread. The constructor gives each eye a memory DC
 * with a DIB section one band high and two textures, one for the bare upload and one for the
 * route. If any of these cannot be made, problem_ is set and frame() returns zeros. Constructor,
 * frame() and destructor all call GL, so the context must be current in all three.
 */
#include "benchmark/machine_limit.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

#include "capture/capture_plan.h"
#include "capture/texel_order.h"
#include "capture/window_capture.h"
#include "hostkit/clock.h"
#include "benchmark/cpu_clock.h"

namespace bench {

namespace {

constexpr GLenum bgra = 0x80E1;        // GL_BGRA
constexpr GLenum srgb8Alpha8 = 0x8C43; // GL_SRGB8_ALPHA8, as the headset's chains

// Allocates storage without filling it, and leaves the new texture bound: the caller has to
// restore the binding.
unsigned makeTexture(int w, int h)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, srgb8Alpha8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

} // namespace

MachineLimit::MachineLimit(HWND left, HWND right, int textureWidth, int textureHeight)
    : textureWidth_(textureWidth), textureHeight_(textureHeight)
{
    RECT client = {};
    GetClientRect(left, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    windowWidth_ = client.right;
    windowHeight_ = client.bottom;
    // The copy works on the window's size and the upload on the fitted image's, so each has its
    // own band height.
    const ImageSize image = fittedImageSize(windowWidth_, windowHeight_, textureWidth, textureHeight);
    imageWidth_ = image.width;
    imageHeight_ = image.height;
    windowBandRows_ = bandRowsForWidth(windowWidth_);
    imageBandRows_ = bandRowsForWidth(imageWidth_);
    // The library's form on this driver unless one is forced (ZARNIK_VR_UPLOAD): the
    // form vrInit times, GL_RGBA on llvmpipe.
    char forced[8] = {};
    GetEnvironmentVariableA("ZARNIK_VR_UPLOAD", forced, sizeof forced);
    // An unset variable leaves the buffer empty and the swap on; "bgra" in any letter case turns
    // it off, and the DIB's own byte order is uploaded.
    swap_ = _stricmp(forced, "bgra") != 0;
    // One zeroed band, the upload's source when the image and the window differ in width.
    uploadTexels_ = static_cast<unsigned*>(std::calloc(static_cast<size_t>(imageWidth_) * imageBandRows_, 4));

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    HWND windows[2] = {left, right};
    for (int i = 0; i < 2; ++i) {
        Eye& eye = eyes_[i];
        eye.window = windows[i];
        // threadCpuMs sees the calling thread alone, so the route must do its work there to be
        // measured in full.
        captures_[i].route = &frameThreadCaptureRoute;
        HDC windowDc = GetDC(eye.window);
        eye.memoryDc = CreateCompatibleDC(windowDc);
        ReleaseDC(eye.window, windowDc);
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof header;
        header.biWidth = windowWidth_;
        // A positive height makes the DIB bottom-up: its lowest row comes first in memory, as GL
        // expects.
        header.biHeight = windowBandRows_;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        void* bits = nullptr;
        eye.band =
            CreateDIBSection(eye.memoryDc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
        // The memory belongs to the bitmap and goes with it in DeleteObject.
        eye.bits = static_cast<unsigned*>(bits);
        if (eye.memoryDc && eye.band)
            eye.original = SelectObject(eye.memoryDc, eye.band);
        eye.texture = makeTexture(textureWidth, textureHeight);
        eye.routeTexture = makeTexture(textureWidth, textureHeight);
        // The loop goes on after a failure; the destructor checks each GDI handle, and GL ignores
        // texture name 0.
        if (!eye.memoryDc || !eye.band || !eye.texture || !eye.routeTexture)
            problem_ = "no GDI objects or textures for the machine's limit";
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    if (!uploadTexels_)
        problem_ = "no memory for the machine's limit";
}

MachineLimit::~MachineLimit()
{
    releaseEyeCaptures(captures_);
    for (Eye& eye : eyes_) {
        // GDI does not delete a bitmap still selected into a DC, so the original goes back first.
        if (eye.memoryDc && eye.original)
            SelectObject(eye.memoryDc, eye.original);
        if (eye.band)
            DeleteObject(eye.band);
        if (eye.memoryDc)
            DeleteDC(eye.memoryDc);
        const GLuint textures[2] = {eye.texture, eye.routeTexture};
        glDeleteTextures(2, textures);
    }
    std::free(uploadTexels_);
}

// Window rows band by band into the eye's DIB section, each put in the texture's
// order while it is in cache, as the library's workers do.
double MachineLimit::copy(Eye& eye)
{
    const LARGE_INTEGER t0 = hostkit::now();
    HDC windowDc = GetDC(eye.window);
    for (int first = 0; first < windowHeight_; first += windowBandRows_) {
        const int rows = windowHeight_ - first < windowBandRows_ ? windowHeight_ - first : windowBandRows_;
        // A short last band goes to the bottom of the DIB, which is the start of its memory. With
        // 1000 window rows and bands of 300, the last has 100 rows at y 200, and the reordering
        // can begin at eye.bits.
        BitBlt(eye.memoryDc, 0, windowBandRows_ - rows, windowWidth_, rows, windowDc, 0, first, SRCCOPY);
        // GDI may batch its calls: the pixels must not be touched before the flush.
        GdiFlush();
        if (swap_)
            reorderForTexture(eye.bits, static_cast<size_t>(windowWidth_) * rows);
    }
    ReleaseDC(eye.window, windowDc);
    return hostkit::millisecondsBetween(t0, hostkit::now());
}

// The image's bands, each from a band's memory that is in cache, as the library's.
double MachineLimit::upload(Eye& eye)
{
    // Equal widths give equal band heights, so the DIB's band is large enough. The same memory is
    // sent for every band: the cost is what counts, not the picture.
    const unsigned* texels = imageWidth_ == windowWidth_ ? eye.bits : uploadTexels_;
    const LARGE_INTEGER t0 = hostkit::now();
    glBindTexture(GL_TEXTURE_2D, eye.texture);
    for (int first = 0; first < imageHeight_; first += imageBandRows_) {
        const int rows = imageHeight_ - first < imageBandRows_ ? imageHeight_ - first : imageBandRows_;
        // Bands go from the image's top down while GL counts rows from the bottom: 700 rows in
        // bands of 300 land at rows 400, 100 and 0, the last with 100 rows.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, imageHeight_ - first - rows, imageWidth_, rows, swap_ ? GL_RGBA : bgra,
                        GL_UNSIGNED_BYTE, texels);
    }
    glFinish();
    return hostkit::millisecondsBetween(t0, hostkit::now());
}

LimitFrame MachineLimit::frame()
{
    LimitFrame f;
    if (!problem_.empty())
        return f;
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Work queued earlier is finished here, so that it is not charged to the timings below.
    glFinish();
    for (Eye& eye : eyes_)
        f.copyMs += copy(eye);
    for (Eye& eye : eyes_)
        f.uploadMs += upload(eye);

    const LARGE_INTEGER t0 = hostkit::now();
    const double c0 = threadCpuMs();
    // Both eyes are prepared before either is captured, the order submitFrame uses too.
    for (int i = 0; i < 2; ++i)
        prepareEyeCapture(captures_[i], eyes_[i].window, readEyeWindowArea(eyes_[i].window), textureWidth_,
                          textureHeight_);
    const GLuint textures[2] = {eyes_[0].routeTexture, eyes_[1].routeTexture};
    EyeCaptureResult results[2];
    captureEyeWindows(captures_, textures, results);
    // Waits for the route's uploads before both clocks are read.
    glFinish();
    f.oneThreadCpuMs = threadCpuMs() - c0;
    f.oneThreadMs = hostkit::millisecondsBetween(t0, hostkit::now());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return f;
}

} // namespace bench
