#include "capture/frame_thread_route.h"

#include <stdlib.h>

#include "capture/area_filter.h"
#include "capture/capture_route.h"
#include "capture/eye_capture.h"
#include "capture/texel_order.h"
#include "gl/band_upload.h"

namespace {

// What was made for one plan; the memory DC stays.
void releaseSized(FrameThreadCapture& c)
{
    releaseGdiBandSections(c.gdi);
    free(c.blendedRow);
    free(c.tapRows);
    c.blendedRow = nullptr;
    c.tapRows = nullptr;
    c.windowWidth = c.windowHeight = c.imageWidth = c.imageHeight = c.windowRows = 0;
}

void releaseAll(FrameThreadCapture& c)
{
    releaseSized(c);
    releaseGdiBand(c.gdi);
}

bool madeFor(const FrameThreadCapture& c, const CapturePlan& p)
{
    return c.gdi.image.bitmap && c.windowWidth == p.windowWidth && c.windowHeight == p.windowHeight &&
           c.imageWidth == p.image.width && c.imageHeight == p.image.height;
}

bool makeSized(FrameThreadCapture& c, const CapturePlan& p)
{
    c.windowWidth = p.windowWidth;
    c.windowHeight = p.windowHeight;
    c.imageWidth = p.image.width;
    c.imageHeight = p.image.height;
    if (!makeImageRows(c.gdi, p.image.width, p.bandRows))
        return false;
    if (!p.scaled)
        return true;
    // Window rows stay in cache from their copy to their blend too; the band holds
    // at least the rows of one output row, whatever the window's width.
    c.windowRows = uploadBandBytes / (4 * p.windowWidth);
    if (c.windowRows < p.rows.taps)
        c.windowRows = p.rows.taps;
    if (c.windowRows > p.windowHeight)
        c.windowRows = p.windowHeight;
    const bool made = makeWindowRows(c.gdi, p.windowWidth, c.windowRows);
    // filterRow reads a little past the row.
    c.blendedRow = static_cast<uint32_t*>(calloc(p.windowWidth + 4 * p.columns.groups, sizeof(uint32_t)));
    c.tapRows = static_cast<const uint32_t**>(malloc(sizeof(uint32_t*) * p.rows.taps));
    return made && c.blendedRow && c.tapRows;
}

// Rows [0, rows) of the image band, bottom-up, onto texture rows from textureRow up.
void uploadRows(FrameThreadCapture& c, int textureRow, int rows)
{
    if (currentUploadFormat() == UploadFormat::Rgba)
        reorderForTexture(c.gdi.image.bits, static_cast<size_t>(c.imageWidth) * rows);
    uploadBand(c.gdi.image.bits, c.imageWidth, textureRow, rows);
}

// The window's rows pass through the window band top to bottom; each output row
// blends the rows it overlaps, then is filtered along into the image band.
bool copyScaled(FrameThreadCapture& c, const CapturePlan& p, HDC windowDc)
{
    int bandStart = 0, bandEnd = 0; // window rows now in the band
    for (int first = 0; first < p.image.height; first += p.bandRows) {
        const int outputRows = p.image.height - first < p.bandRows ? p.image.height - first : p.bandRows;
        for (int y = first; y < first + outputRows; ++y) {
            const int firstSource = p.rows.first[y];
            const int count = p.rows.count[y];
            if (firstSource + count > bandEnd) {
                const int rows =
                    p.windowHeight - firstSource < c.windowRows ? p.windowHeight - firstSource : c.windowRows;
                if (!copyWindowRows(c.gdi, c.gdi.window, 0, windowDc, firstSource, p.windowWidth, rows))
                    return false;
                bandStart = firstSource;
                bandEnd = firstSource + rows;
            }
            for (int k = 0; k < count; ++k)
                c.tapRows[k] = c.gdi.window.bits + static_cast<size_t>(firstSource + k - bandStart) * p.windowWidth;
            blendRows(c.tapRows, p.rows, y, p.windowWidth, c.blendedRow);
            // Bottom-up: the band's top output row is its last in memory.
            filterRow(c.blendedRow, p.columns, p.image.width,
                      c.gdi.image.bits + static_cast<size_t>(first + outputRows - 1 - y) * p.image.width);
        }
        uploadRows(c, p.image.height - first - outputRows, outputRows);
    }
    return true;
}

// Window rows [first, first + rows) land on the band's rows [0, rows) bottom-up:
// the window's bottom row of them first in memory.
bool copyUnscaled(FrameThreadCapture& c, const CapturePlan& p, HDC windowDc)
{
    for (int first = 0; first < p.image.height; first += p.bandRows) {
        const int rows = p.image.height - first < p.bandRows ? p.image.height - first : p.bandRows;
        if (!copyWindowRows(c.gdi, c.gdi.image, p.bandRows - rows, windowDc, first, p.image.width, rows))
            return false;
        uploadRows(c, p.image.height - first - rows, rows);
    }
    return true;
}

void prepare(EyeCapture&) { }

CopyOutcome captureEye(EyeCapture& eye, GLuint texture)
{
    FrameThreadCapture& c = eye.frameThread;
    const CapturePlan& p = eye.plan;
    CopyOutcome outcome;
    HDC windowDc = GetDC(eye.window);
    if (!windowDc)
        return outcome;
    if (openGdiBand(c.gdi, windowDc)) {
        bool made = madeFor(c, p);
        if (!made) {
            releaseSized(c);
            made = makeSized(c, p);
        }
        if (made) {
            bindUploadTexture(texture);
            outcome.whole = p.scaled ? copyScaled(c, p, windowDc) : copyUnscaled(c, p, windowDc);
            bindUploadTexture(0);
            outcome.began = true;
        }
        if (!outcome.whole)
            releaseAll(c);
    }
    ReleaseDC(eye.window, windowDc);
    return outcome;
}

// One eye after the other: a single thread has nothing to gain from interleaving.
void capture(EyeCapture* const* eyes, const GLuint* textures, int count, CopyOutcome* outcomes)
{
    for (int i = 0; i < count; ++i)
        outcomes[i] = captureEye(*eyes[i], textures[i]);
}

void cancel(EyeCapture&) { }

void release(EyeCapture& eye, bool) { releaseAll(eye.frameThread); }

} // namespace

bool startFrameThreadSteps(EyeCapture& eye, GLuint texture, FrameThreadSteps& steps)
{
    FrameThreadCapture& c = eye.frameThread;
    const CapturePlan& p = eye.plan;
    steps = FrameThreadSteps();
    steps.texture = texture;
    steps.windowDc = GetDC(eye.window);
    if (!steps.windowDc)
        return false;
    bool made = openGdiBand(c.gdi, steps.windowDc);
    if (made && !madeFor(c, p)) {
        releaseSized(c);
        made = makeSized(c, p);
    }
    if (!made) {
        releaseAll(c);
        ReleaseDC(eye.window, steps.windowDc);
        steps.windowDc = nullptr;
        return false;
    }
    steps.outcome.began = true;
    return true;
}

bool frameThreadStep(EyeCapture& eye, FrameThreadSteps& steps, GLuint& bound)
{
    FrameThreadCapture& c = eye.frameThread;
    const CapturePlan& p = eye.plan;
    if (!steps.windowDc || steps.failed || steps.nextRow >= p.image.height)
        return false;
    const int first = steps.nextRow;
    const int rows = p.image.height - first < p.bandRows ? p.image.height - first : p.bandRows;
    if (!copyWindowRows(c.gdi, c.gdi.image, p.bandRows - rows, steps.windowDc, first, p.image.width, rows)) {
        steps.failed = true;
        return false;
    }
    if (bound != steps.texture) {
        bindUploadTexture(steps.texture);
        bound = steps.texture;
    }
    uploadRows(c, p.image.height - first - rows, rows);
    steps.nextRow = first + rows;
    return steps.nextRow < p.image.height;
}

CopyOutcome finishFrameThreadSteps(EyeCapture& eye, FrameThreadSteps& steps)
{
    if (!steps.windowDc)
        return steps.outcome;
    steps.outcome.whole = !steps.failed && steps.nextRow >= eye.plan.image.height;
    if (!steps.outcome.whole)
        releaseAll(eye.frameThread);
    ReleaseDC(eye.window, steps.windowDc);
    steps.windowDc = nullptr;
    return steps.outcome;
}

const CaptureRoute frameThreadCaptureRoute = {
    .prepare = prepare,
    .capture = capture,
    .cancel = cancel,
    .release = release,
};
