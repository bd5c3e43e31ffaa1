#include "window_capture.h"

#include <GL/glext.h>

#include <emmintrin.h>
#include <stdint.h>
#include <stdlib.h>

#include "area_filter.h"

namespace {

struct EyeCapture {
    HDC memoryDc = nullptr;
    HGDIOBJ originalBitmap = nullptr; // the memory DC's own, selected back before a delete
    // What the objects below were made for.
    int windowWidth = 0, windowHeight = 0;
    int imageWidth = 0, imageHeight = 0;
    // The image goes to the texture a band of rows at a time: bottom-up rows of
    // 4 x imageWidth bytes, uploadRows of them.
    HBITMAP upload = nullptr;
    uint32_t* uploadBits = nullptr;
    int uploadRows = 0;
    // Only for a window larger than the texture: a band of window rows at full
    // width, top-down, and the filter's working row.
    HBITMAP band = nullptr;
    uint32_t* bandBits = nullptr;
    int bandRows = 0;
    AreaFilter columns, rows;
    uint32_t* blendedRow = nullptr; // windowWidth pixels
    const uint32_t** tapRows = nullptr;
};

EyeCapture eyeCaptures[2];

// Small enough that a band stays in the core's own cache from the copy out of the
// window, through the reordering, to the upload: main memory then sees the image
// read once, from the window, and written once, into the texture.
const int uploadBandBytes = 256 * 1024;

// GDI's bytes blue, green, red, fourth become red, green, blue, fourth: the
// swap chain's own R8G8B8A8 order, which a driver can copy straight into the
// texture (Mesa does; an upload it must reorder itself took twice as long).
void reorderForTexture(uint32_t* pixels, size_t count)
{
    const __m128i greenAndFourth = _mm_set1_epi32(0xFF00FF00);
    const __m128i lowByte = _mm_set1_epi32(0x000000FF);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* at = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i p = _mm_loadu_si128(at);
        const __m128i redDown = _mm_and_si128(_mm_srli_epi32(p, 16), lowByte);
        const __m128i blueUp = _mm_slli_epi32(_mm_and_si128(p, lowByte), 16);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(p, greenAndFourth), _mm_or_si128(redDown, blueUp)));
    }
    for (; i < count; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    }
}

// Rows [0, rows) of the upload band, bottom-up, onto texture rows from
// textureRow up.
void uploadBand(EyeCapture& c, int textureRow, int rows)
{
    reorderForTexture(c.uploadBits, static_cast<size_t>(c.imageWidth) * rows);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, textureRow, c.imageWidth, rows, GL_RGBA, GL_UNSIGNED_BYTE, c.uploadBits);
}

HBITMAP makeDibSection(HDC memoryDc, int w, int h, uint32_t*& bits)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h; // positive: rows bottom-up; negative: top-down
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP made =
        CreateDIBSection(memoryDc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = static_cast<uint32_t*>(memory);
    return made;
}

void selectInto(EyeCapture& c, HBITMAP bitmap)
{
    HGDIOBJ previous = SelectObject(c.memoryDc, bitmap);
    if (!c.originalBitmap)
        c.originalBitmap = previous;
}

// What was made for one client size; the memory DC stays.
void releaseSized(EyeCapture& c)
{
    // A bitmap cannot be deleted while it is selected.
    if (c.memoryDc && c.originalBitmap)
        SelectObject(c.memoryDc, c.originalBitmap);
    if (c.upload)
        DeleteObject(c.upload);
    if (c.band)
        DeleteObject(c.band);
    releaseFilter(c.columns);
    releaseFilter(c.rows);
    free(c.blendedRow);
    free(c.tapRows);
    HDC memoryDc = c.memoryDc;
    HGDIOBJ originalBitmap = c.originalBitmap;
    c = EyeCapture();
    c.memoryDc = memoryDc;
    c.originalBitmap = originalBitmap;
}

void releaseAll(EyeCapture& c)
{
    releaseSized(c);
    if (c.memoryDc)
        DeleteDC(c.memoryDc);
    c = EyeCapture();
}

bool makeSized(EyeCapture& c, int w, int h, int imageWidth, int imageHeight)
{
    c.windowWidth = w;
    c.windowHeight = h;
    c.imageWidth = imageWidth;
    c.imageHeight = imageHeight;
    const int bandRows = uploadBandBytes / (4 * imageWidth);
    c.uploadRows = bandRows < 1 ? 1 : bandRows < imageHeight ? bandRows : imageHeight;
    c.upload = makeDibSection(c.memoryDc, imageWidth, c.uploadRows, c.uploadBits);
    if (!c.upload)
        return false;
    if (w == imageWidth && h == imageHeight)
        return true;

    if (!buildFilter(c.columns, w, imageWidth) || !buildFilter(c.rows, h, imageHeight))
        return false;
    // Window rows stay in cache from their copy to their blend too; the band holds
    // at least the rows of one output row, whatever the window's width.
    c.bandRows = uploadBandBytes / (4 * w);
    if (c.bandRows < c.rows.taps)
        c.bandRows = c.rows.taps;
    if (c.bandRows > h)
        c.bandRows = h;
    c.band = makeDibSection(c.memoryDc, w, -c.bandRows, c.bandBits);
    // filterRow reads a little past the row.
    c.blendedRow = static_cast<uint32_t*>(calloc(w + 4 * c.columns.groups, sizeof(uint32_t)));
    c.tapRows = static_cast<const uint32_t**>(malloc(sizeof(uint32_t*) * c.rows.taps));
    return c.band && c.blendedRow && c.tapRows;
}

// The window's rows pass through the band top to bottom; each output row blends
// the rows it overlaps, then is filtered along into the upload band.
bool copyScaled(EyeCapture& c, HDC windowDc)
{
    selectInto(c, c.band);
    int bandStart = 0, bandEnd = 0; // window rows now in the band
    for (int first = 0; first < c.imageHeight; first += c.uploadRows) {
        const int outputRows = c.imageHeight - first < c.uploadRows ? c.imageHeight - first : c.uploadRows;
        for (int y = first; y < first + outputRows; ++y) {
            const int firstSource = c.rows.first[y];
            const int count = c.rows.count[y];
            if (firstSource + count > bandEnd) {
                const int rows = c.windowHeight - firstSource < c.bandRows ? c.windowHeight - firstSource : c.bandRows;
                if (!BitBlt(c.memoryDc, 0, 0, c.windowWidth, rows, windowDc, 0, firstSource, SRCCOPY))
                    return false;
                // The bits are the DIB section's own memory: GDI must be done writing them.
                GdiFlush();
                bandStart = firstSource;
                bandEnd = firstSource + rows;
            }
            for (int k = 0; k < count; ++k)
                c.tapRows[k] = c.bandBits + static_cast<size_t>(firstSource + k - bandStart) * c.windowWidth;
            blendRows(c.tapRows, c.rows, y, c.windowWidth, c.blendedRow);
            // Bottom-up: the band's top output row is its last in memory.
            filterRow(c.blendedRow, c.columns, c.imageWidth,
                      c.uploadBits + static_cast<size_t>(first + outputRows - 1 - y) * c.imageWidth);
        }
        uploadBand(c, c.imageHeight - first - outputRows, outputRows);
    }
    return true;
}

// Window rows [first, first + rows) land on the band's rows [0, rows) bottom-up:
// the window's bottom row of them first in memory.
bool copyUnscaled(EyeCapture& c, HDC windowDc)
{
    selectInto(c, c.upload);
    for (int first = 0; first < c.imageHeight; first += c.uploadRows) {
        const int rows = c.imageHeight - first < c.uploadRows ? c.imageHeight - first : c.uploadRows;
        if (!BitBlt(c.memoryDc, 0, c.uploadRows - rows, c.imageWidth, rows, windowDc, 0, first, SRCCOPY))
            return false;
        GdiFlush();
        uploadBand(c, c.imageHeight - first - rows, rows);
    }
    return true;
}

CapturedImage copyWindow(EyeCapture& c, HWND window, HDC windowDc, GLuint texture, ovrRecti& viewport, ovrFovPort& fov)
{
    RECT client = {};
    GetClientRect(window, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    applyWindowShape(fov, w, h);
    // A minimised window: nothing to show, as a failed capture.
    if (w < 0 || h < 0 || (w == 0 && h == 0))
        return {};

    const int textureWidth = viewport.Size.w;
    const int textureHeight = viewport.Size.h;
    const CapturedImage image = fittedImageSize(w, h, textureWidth, textureHeight);
    if (image.width == 0 || image.height == 0) {
        // 0 x N or N x 0: an empty rectangle of its own, as the fov's zero pair says.
        releaseSized(c);
        viewport = {{0, textureHeight - image.height}, {image.width, image.height}};
        return image;
    }

    if (!c.upload || c.windowWidth != w || c.windowHeight != h || c.imageWidth != image.width ||
        c.imageHeight != image.height) {
        releaseSized(c);
        if (!makeSized(c, w, h, image.width, image.height)) {
            releaseAll(c);
            return {};
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    const bool scaled = w != image.width || h != image.height;
    const bool copied = scaled ? copyScaled(c, windowDc) : copyUnscaled(c, windowDc);
    glBindTexture(GL_TEXTURE_2D, 0);
    CapturedImage result = copied ? image : CapturedImage();
    result.writtenWidth = image.width;
    result.writtenHeight = image.height;
    if (copied)
        viewport = {{0, textureHeight - image.height}, {image.width, image.height}};
    else
        releaseAll(c);
    return result;
}

} // namespace

CapturedImage fittedImageSize(int w, int h, int textureWidth, int textureHeight)
{
    if (w <= textureWidth && h <= textureHeight)
        return {w, h};
    if (static_cast<long long>(w) * textureHeight >= static_cast<long long>(h) * textureWidth)
        return {textureWidth, static_cast<int>((static_cast<long long>(h) * textureWidth + w / 2) / w)};
    return {static_cast<int>((static_cast<long long>(w) * textureHeight + h / 2) / h), textureHeight};
}

void applyWindowShape(ovrFovPort& fov, int w, int h)
{
    // An empty client area (a minimised window) would give 0/0: keep the tangents
    // of 1.0 instead, so the runtime always receives a finite field of view.
    if (w == 0 && h == 0)
        return;
    if (h < w) {
        fov.UpTan = fov.DownTan = static_cast<float>(h) / static_cast<float>(w);
    } else {
        fov.LeftTan = fov.RightTan = static_cast<float>(w) / static_cast<float>(h);
    }
}

ovrFovPort fovForWindow(HWND window)
{
    ovrFovPort fov = {1.0f, 1.0f, 1.0f, 1.0f};
    // A handle that names no window fails the read and leaves the tangents of 1.0.
    RECT client = {};
    if (GetClientRect(window, &client))
        applyWindowShape(fov, client.right - client.left, client.bottom - client.top);
    return fov;
}

CapturedImage captureEyeWindow(int eye, HWND window, GLuint texture, ovrRecti& viewport, ovrFovPort& fov)
{
    // A handle that names no window is a failed capture: GetDC(0) would copy the
    // whole screen into the headset.
    if (eye < 0 || eye > 1 || !texture || !window || !IsWindow(window))
        return {};
    EyeCapture& c = eyeCaptures[eye];
    HDC windowDc = GetDC(window);
    if (!windowDc)
        return {};
    if (!c.memoryDc)
        c.memoryDc = CreateCompatibleDC(windowDc);
    CapturedImage image;
    if (c.memoryDc)
        image = copyWindow(c, window, windowDc, texture, viewport, fov);
    ReleaseDC(window, windowDc);
    return image;
}

void releaseEyeWindowCaptures()
{
    for (EyeCapture& c : eyeCaptures)
        releaseAll(c);
}
