#include "window_capture.h"

#include <stdint.h>
#include <stdlib.h>

#include "area_filter.h"
#include "banded_upload.h"
#include "capture_workers.h"
#include "gdi_band_copy.h"
#include "texel_order.h"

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

// The threaded route's filters, read by the workers during an order.
struct EyeFilters {
    int windowWidth = 0, windowHeight = 0, imageWidth = 0, imageHeight = 0;
    AreaFilter columns, rows;
};

EyeFilters eyeFilters[2];

bool workersWanted = true;

void releaseFilters(EyeFilters& f)
{
    releaseFilter(f.columns);
    releaseFilter(f.rows);
    f = EyeFilters();
}

int bandRowsFor(int imageWidth, int imageHeight)
{
    const int rows = uploadBandBytes / (4 * imageWidth);
    return rows < 1 ? 1 : rows < imageHeight ? rows : imageHeight;
}

// Rows [0, rows) of the upload band, bottom-up, onto texture rows from
// textureRow up.
void uploadRows(EyeCapture& c, int textureRow, int rows)
{
    if (currentUploadFormat() == UploadFormat::Rgba)
        reorderForTexture(c.uploadBits, static_cast<size_t>(c.imageWidth) * rows);
    uploadBand(c.uploadBits, c.imageWidth, textureRow, rows);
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
                if (!copyWindowRows(c.memoryDc, 0, windowDc, firstSource, c.windowWidth, rows))
                    return false;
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
        uploadRows(c, c.imageHeight - first - outputRows, outputRows);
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
        if (!copyWindowRows(c.memoryDc, c.uploadRows - rows, windowDc, first, c.imageWidth, rows))
            return false;
        uploadRows(c, c.imageHeight - first - rows, rows);
    }
    return true;
}

void copyWindow(EyeCapture& c, HWND window, HDC windowDc, GLuint texture, int textureWidth, int textureHeight,
                EyeCaptureResult& result)
{
    RECT client = {};
    GetClientRect(window, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    applyWindowShape(result.fov, w, h);
    // A minimised window: nothing to show, as a failed capture.
    if (w < 0 || h < 0 || (w == 0 && h == 0))
        return;

    const ImageSize image = fittedImageSize(w, h, textureWidth, textureHeight);
    const TextureRect imageRect = {0, textureHeight - image.height, image.width, image.height};
    if (image.width == 0 || image.height == 0) {
        // 0 x N or N x 0: an empty rectangle of its own, as the fov's zero pair says.
        releaseSized(c);
        result.image = image;
        result.viewport = imageRect;
        return;
    }

    if (!c.upload || c.windowWidth != w || c.windowHeight != h || c.imageWidth != image.width ||
        c.imageHeight != image.height) {
        releaseSized(c);
        if (!makeSized(c, w, h, image.width, image.height)) {
            releaseAll(c);
            return;
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    const bool scaled = w != image.width || h != image.height;
    const bool copied = scaled ? copyScaled(c, windowDc) : copyUnscaled(c, windowDc);
    glBindTexture(GL_TEXTURE_2D, 0);
    result.written = image;
    if (copied) {
        result.image = image;
        result.viewport = imageRect;
    } else {
        releaseAll(c);
    }
}

// The same frame as copyWindow's, with the copying and filtering on the eye's
// workers and the uploads here, band by band as they are published. False, with
// nothing done, when a worker cannot start.
bool captureOnWorkers(int eye, HWND window, GLuint texture, int textureWidth, int textureHeight,
                      EyeCaptureResult& result)
{
    RECT client = {};
    GetClientRect(window, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    if (w < 0 || h < 0 || (w == 0 && h == 0)) {
        applyWindowShape(result.fov, w, h);
        return true;
    }
    const ImageSize image = fittedImageSize(w, h, textureWidth, textureHeight);
    const TextureRect imageRect = {0, textureHeight - image.height, image.width, image.height};
    if (image.width == 0 || image.height == 0) {
        applyWindowShape(result.fov, w, h);
        result.image = image;
        result.viewport = imageRect;
        return true;
    }

    EyeFilters& f = eyeFilters[eye];
    const bool scaled = w != image.width || h != image.height;
    if (scaled &&
        (f.windowWidth != w || f.windowHeight != h || f.imageWidth != image.width || f.imageHeight != image.height)) {
        releaseFilters(f);
        if (!buildFilter(f.columns, w, image.width) || !buildFilter(f.rows, h, image.height)) {
            releaseFilters(f);
            applyWindowShape(result.fov, w, h);
            return true;
        }
        f.windowWidth = w;
        f.windowHeight = h;
        f.imageWidth = image.width;
        f.imageHeight = image.height;
    }
    EyeWorkOrder order;
    order.window = window;
    order.windowWidth = w;
    order.windowHeight = h;
    order.imageWidth = image.width;
    order.imageHeight = image.height;
    order.bandRows = bandRowsFor(image.width, image.height);
    order.bandCount = (image.height + order.bandRows - 1) / order.bandRows;
    order.swapBytes = currentUploadFormat() == UploadFormat::Rgba;
    order.columns = scaled ? &f.columns : nullptr;
    order.rows = scaled ? &f.rows : nullptr;
    if (!beginEyeWork(eye, order))
        return false;
    applyWindowShape(result.fov, w, h);

    glBindTexture(GL_TEXTURE_2D, texture);
    for (int band = 0; band < order.bandCount; ++band) {
        const uint32_t* texels = awaitBand(eye, band);
        if (!texels)
            break;
        const int top = band * order.bandRows;
        const int rows = image.height - top < order.bandRows ? image.height - top : order.bandRows;
        uploadBand(texels, image.width, image.height - top - rows, rows);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    const EyeWorkOutcome outcome = finishEyeWork(eye);
    if (outcome.began)
        result.written = image;
    if (outcome.whole) {
        result.image = image;
        result.viewport = imageRect;
    }
    return true;
}

} // namespace

EyeCaptureResult captureEyeWindow(int eye, HWND window, GLuint texture, int textureWidth, int textureHeight)
{
    EyeCaptureResult result;
    result.viewport = {0, 0, textureWidth, textureHeight};
    result.fov = fovForWindow(window);
    // A handle that names no window is a failed capture: GetDC(0) would copy the
    // whole screen into the headset.
    if (eye < 0 || eye > 1 || !texture || !window || !IsWindow(window))
        return result;
    // A worker that cannot start leaves the frame to this thread alone.
    if (workersWanted && captureOnWorkers(eye, window, texture, textureWidth, textureHeight, result))
        return result;
    EyeCapture& c = eyeCaptures[eye];
    HDC windowDc = GetDC(window);
    if (!windowDc)
        return result;
    if (!c.memoryDc)
        c.memoryDc = CreateCompatibleDC(windowDc);
    if (c.memoryDc)
        copyWindow(c, window, windowDc, texture, textureWidth, textureHeight, result);
    ReleaseDC(window, windowDc);
    return result;
}

void configureEyeWindowCaptures(int textureWidth)
{
    char workers[4] = {};
    const DWORD length = GetEnvironmentVariableA("ZARNIK_VR_CAPTURE_WORKERS", workers, sizeof workers);
    workersWanted = !(length == 1 && workers[0] == '0');
    chooseUploadFormat(textureWidth);
}

void releaseEyeWindowCaptures()
{
    stopCaptureWorkers();
    releaseEyeWindowCapturesAtUnload();
}

void releaseEyeWindowCapturesAtUnload()
{
    forgetCaptureWorkers();
    for (EyeFilters& f : eyeFilters)
        releaseFilters(f);
    for (EyeCapture& c : eyeCaptures)
        releaseAll(c);
}
