// The worker capture route: the eye's workers (capture_workers.h) copy and filter
// its bands, begun as soon as the frame's plan is made, so that the second eye's
// window is copied while the first eye's bands go up; the frame thread uploads
// each band as it is published.
#include <stdint.h>

#include "capture/capture_route.h"
#include "capture/capture_workers.h"
#include "capture/eye_capture.h"
#include "gl/band_upload.h"

namespace {

// False, with no worker woken, when a worker cannot start.
bool begin(EyeCapture& eye)
{
    EyeWorkOrder order;
    order.window = eye.window;
    order.plan = &eye.plan;
    order.swapBytes = currentUploadFormat() == UploadFormat::Rgba;
    eye.workBegun = beginEyeWork(eye.work, order);
    return eye.workBegun;
}

void prepare(EyeCapture& eye) { begin(eye); }

CopyOutcome capture(EyeCapture& eye, GLuint texture)
{
    // A worker that cannot start leaves the frame to this thread alone.
    if (!eye.workBegun && !begin(eye))
        return frameThreadCaptureRoute.capture(eye, texture);
    const CapturePlan& p = eye.plan;
    const ImageSize image = p.image;

    bindUploadTexture(texture);
    // Each glTexSubImage2D has a cost of its own on llvmpipe: the bands already
    // published that lie just below in the same memory (a worker's run is one
    // bottom-up image) go up in one call with the band awaited.
    for (int band = 0; band < p.bandCount;) {
        const uint32_t* lowest = awaitBand(eye.work, band);
        if (!lowest)
            break;
        const int top = band * p.bandRows;
        int bottom = image.height - top < p.bandRows ? image.height : top + p.bandRows;
        for (++band; band < p.bandCount; ++band) {
            const uint32_t* next = publishedBand(eye.work, band);
            const int nextBottom = image.height - bottom < p.bandRows ? image.height : bottom + p.bandRows;
            if (!next || next + static_cast<size_t>(nextBottom - bottom) * image.width != lowest)
                break;
            lowest = next;
            bottom = nextBottom;
        }
        uploadBand(lowest, image.width, image.height - bottom, bottom - top);
    }
    bindUploadTexture(0);
    const CopyOutcome outcome = finishEyeWork(eye.work);
    eye.workBegun = false;
    // What a frame without workers kept for this eye.
    frameThreadCaptureRoute.release(eye, false);
    return outcome;
}

void cancel(EyeCapture& eye)
{
    if (!eye.workBegun)
        return;
    finishEyeWork(eye.work);
    eye.workBegun = false;
}

void release(EyeCapture& eye, bool atUnload)
{
    if (!atUnload) {
        cancel(eye);
        stopCaptureWorkers(eye.work);
    }
    eye.workBegun = false;
    forgetCaptureWorkers(eye.work);
    frameThreadCaptureRoute.release(eye, atUnload);
}

} // namespace

const CaptureRoute workerCaptureRoute = {
    .prepare = prepare,
    .capture = capture,
    .cancel = cancel,
    .release = release,
};
