#include "capture/window_capture.h"

#include <stdint.h>
#include <stdlib.h>

#include "capture/area_filter.h"
#include "capture/capture_workers.h"
#include "capture/gdi_band_copy.h"
#include "capture/texel_order.h"
#include "gl/band_upload.h"

namespace {

// Small enough that a band stays in the core's own cache from the copy out of the
// window, through the reordering, to the upload: main memory then sees the image
// read once, from the window, and written once, into the texture.
const int uploadBandBytes = 256 * 1024;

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

// A worker's bands are whole upload bands: each BitBlt has a cost of its own, and
// the eye's worker, not its upload, sets the first eye's pace (half bands
// measured 5 to 10 % slower at 1344 x 1600, and no quicker at 640 x 720).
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
    bindUploadTexture(texture);
    const bool scaled = w != image.width || h != image.height;
    const bool copied = scaled ? copyScaled(c, windowDc) : copyUnscaled(c, windowDc);
    bindUploadTexture(0);
    result.written = image;
    if (copied) {
        result.image = image;
        result.viewport = imageRect;
    } else {
        releaseAll(c);
    }
}

// An order on an eye's workers, begun by prepareEyeWindowCapture or by the
// capture itself, until the capture has uploaded its bands and finished it.
struct BegunOrder {
    bool active = false;
    HWND window = nullptr;
    int textureWidth = 0, textureHeight = 0;
    int windowWidth = 0, windowHeight = 0;
    ImageSize image;
    int bandRows = 0, bandCount = 0;
};

BegunOrder begunOrders[2];

enum class Begin { Begun, NothingToCopy, NoWorker };

// Reads the client area and, when there is something to copy, starts the eye's
// workers on it.
Begin beginOnWorkers(int eye, HWND window, int textureWidth, int textureHeight, BegunOrder& begun)
{
    RECT client = {};
    GetClientRect(window, &client);
    begun = BegunOrder();
    begun.window = window;
    begun.textureWidth = textureWidth;
    begun.textureHeight = textureHeight;
    begun.windowWidth = client.right - client.left;
    begun.windowHeight = client.bottom - client.top;
    const int w = begun.windowWidth, h = begun.windowHeight;
    if (w <= 0 || h <= 0)
        return Begin::NothingToCopy;
    begun.image = fittedImageSize(w, h, textureWidth, textureHeight);
    if (begun.image.width == 0 || begun.image.height == 0)
        return Begin::NothingToCopy;

    EyeFilters& f = eyeFilters[eye];
    const bool scaled = w != begun.image.width || h != begun.image.height;
    if (scaled && (f.windowWidth != w || f.windowHeight != h || f.imageWidth != begun.image.width ||
                   f.imageHeight != begun.image.height)) {
        releaseFilters(f);
        if (!buildFilter(f.columns, w, begun.image.width) || !buildFilter(f.rows, h, begun.image.height)) {
            releaseFilters(f);
            begun.image = ImageSize();
            return Begin::NothingToCopy; // a failed capture
        }
        f.windowWidth = w;
        f.windowHeight = h;
        f.imageWidth = begun.image.width;
        f.imageHeight = begun.image.height;
    }
    EyeWorkOrder order;
    order.window = window;
    order.windowWidth = w;
    order.windowHeight = h;
    order.imageWidth = begun.image.width;
    order.imageHeight = begun.image.height;
    order.bandRows = bandRowsFor(begun.image.width, begun.image.height);
    order.bandCount = (begun.image.height + order.bandRows - 1) / order.bandRows;
    order.swapBytes = currentUploadFormat() == UploadFormat::Rgba;
    order.columns = scaled ? &f.columns : nullptr;
    order.rows = scaled ? &f.rows : nullptr;
    if (!beginEyeWork(eye, order))
        return Begin::NoWorker;
    begun.bandRows = order.bandRows;
    begun.bandCount = order.bandCount;
    begun.active = true;
    return Begin::Begun;
}

// An order begun for a frame that then did not take it up.
void dropBegunOrder(int eye)
{
    if (!begunOrders[eye].active)
        return;
    finishEyeWork(eye);
    begunOrders[eye].active = false;
}

// The same frame as copyWindow's, with the copying and filtering on the eye's
// workers and the uploads here, band by band as they are published. False, with
// nothing done, when a worker cannot start.
bool captureOnWorkers(int eye, HWND window, GLuint texture, int textureWidth, int textureHeight,
                      EyeCaptureResult& result)
{
    BegunOrder& begun = begunOrders[eye];
    if (!begun.active) {
        const Begin began = beginOnWorkers(eye, window, textureWidth, textureHeight, begun);
        if (began == Begin::NoWorker)
            return false;
        if (began == Begin::NothingToCopy) {
            const int w = begun.windowWidth, h = begun.windowHeight;
            applyWindowShape(result.fov, w, h);
            // 0 x N or N x 0: an empty rectangle of its own, as the fov's zero pair
            // says; a minimised window, or a filter without memory, as a failed capture.
            if (w >= 0 && h >= 0 && (w == 0) != (h == 0)) {
                result.image = fittedImageSize(w, h, textureWidth, textureHeight);
                result.viewport = {0, textureHeight - result.image.height, result.image.width, result.image.height};
            }
            return true;
        }
    }
    applyWindowShape(result.fov, begun.windowWidth, begun.windowHeight);
    const ImageSize image = begun.image;

    bindUploadTexture(texture);
    // Each glTexSubImage2D has a cost of its own on llvmpipe: the bands already
    // published that lie just below in the same memory (a worker's run is one
    // bottom-up image) go up in one call with the band awaited.
    for (int band = 0; band < begun.bandCount;) {
        const uint32_t* lowest = awaitBand(eye, band);
        if (!lowest)
            break;
        const int top = band * begun.bandRows;
        int bottom = image.height - top < begun.bandRows ? image.height : top + begun.bandRows;
        for (++band; band < begun.bandCount; ++band) {
            const uint32_t* next = publishedBand(eye, band);
            const int nextBottom = image.height - bottom < begun.bandRows ? image.height : bottom + begun.bandRows;
            if (!next || next + static_cast<size_t>(nextBottom - bottom) * image.width != lowest)
                break;
            lowest = next;
            bottom = nextBottom;
        }
        uploadBand(lowest, image.width, image.height - bottom, bottom - top);
    }
    bindUploadTexture(0);
    const EyeWorkOutcome outcome = finishEyeWork(eye);
    begun.active = false;
    // What a frame without workers kept for this eye.
    releaseAll(eyeCaptures[eye]);
    if (outcome.began)
        result.written = image;
    if (outcome.whole) {
        result.image = image;
        result.viewport = {0, textureHeight - image.height, image.width, image.height};
    }
    return true;
}

bool namesAWindow(int eye, HWND window)
{
    // A handle that names no window is a failed capture: GetDC(0) would copy the
    // whole screen into the headset.
    return eye >= 0 && eye <= 1 && window && IsWindow(window);
}

} // namespace

EyeCaptureResult captureEyeWindow(int eye, HWND window, GLuint texture, int textureWidth, int textureHeight)
{
    EyeCaptureResult result;
    result.viewport = {0, 0, textureWidth, textureHeight};
    result.fov = fovForWindow(window);
    if (eye >= 0 && eye <= 1 && begunOrders[eye].active) {
        const BegunOrder& begun = begunOrders[eye];
        if (begun.window != window || begun.textureWidth != textureWidth || begun.textureHeight != textureHeight ||
            !texture || !IsWindow(window))
            dropBegunOrder(eye);
    }
    if (!texture || !namesAWindow(eye, window))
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

void prepareEyeWindowCapture(int eye, HWND window, int textureWidth, int textureHeight)
{
    if (!workersWanted || !namesAWindow(eye, window))
        return;
    dropBegunOrder(eye);
    beginOnWorkers(eye, window, textureWidth, textureHeight, begunOrders[eye]);
}

void cancelEyeWindowCapture(int eye)
{
    if (eye >= 0 && eye <= 1)
        dropBegunOrder(eye);
}

void configureEyeWindowCaptures(int textureWidth)
{
    char workers[4] = {};
    const DWORD length = GetEnvironmentVariableA("ZARNIK_VR_CAPTURE_WORKERS", workers, sizeof workers);
    workersWanted = !(length == 1 && workers[0] == '0');
    chooseUploadFormat(textureWidth, textureWidth > 0 ? bandRowsFor(textureWidth, 0x7fffffff) : 0, reorderForTexture);
}

void releaseEyeWindowCaptures()
{
    for (int eye = 0; eye < 2; ++eye)
        dropBegunOrder(eye);
    stopCaptureWorkers();
    releaseEyeWindowCapturesAtUnload();
}

void releaseEyeWindowCapturesAtUnload()
{
    for (BegunOrder& begun : begunOrders)
        begun = BegunOrder();
    forgetCaptureWorkers();
    for (EyeFilters& f : eyeFilters)
        releaseFilters(f);
    for (EyeCapture& c : eyeCaptures)
        releaseAll(c);
}
