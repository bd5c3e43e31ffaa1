// The worker capture route: an eye's workers (capture_workers.h) copy and filter its
// bands, begun as soon as the frame's plan is made, before either texture is taken;
// the frame thread uploads each band as it is published, of whichever eye has one,
// and copies a second unscaled eye itself between them.
#include <stdint.h>

#include "capture/capture_route.h"
#include "capture/capture_workers.h"
#include "capture/eye_capture.h"
#include "gl/band_upload.h"

namespace {

// One count for both eyes' workers: the frame thread sleeps until either eye has
// a band for it. Only the frame thread orders work.
WakeCount frameProgress;

// The unscaled eye whose order this frame began, until the frame's capture is
// done. A second unscaled eye is copied by the frame thread itself, a band at a
// time between the uploads of the first eye's bands: its worker would save no
// frame time (the frame thread would sleep while it copied, the copies' BitBlts
// slowing each other down, and each wake-up has a latency of its own) and cost a
// core's time besides. A scaled eye's filtering is arithmetic that gains from
// workers of its own.
EyeWork* unscaledBegun = nullptr;

// False, with no worker woken, when a worker cannot start.
bool begin(EyeCapture& eye)
{
    EyeWorkOrder order;
    order.window = eye.window;
    order.plan = &eye.plan;
    order.swapBytes = currentUploadFormat() == UploadFormat::Rgba;
    order.progress = &frameProgress;
    eye.workBegun = beginEyeWork(eye.work, order);
    if (eye.workBegun && !eye.plan.scaled)
        unscaledBegun = &eye.work;
    return eye.workBegun;
}

void prepare(EyeCapture& eye)
{
    eye.copiedHere = !eye.plan.scaled && unscaledBegun;
    if (!eye.copiedHere)
        begin(eye);
}

// An eye's uploads in a frame: its texture and the next band to go up.
struct EyeUploads {
    EyeCapture* eye = nullptr;
    GLuint texture = 0;
    int band = 0;
    bool done = false;
};

// Puts up the bands from u.band on that are published. Each glTexSubImage2D has a
// cost of its own on llvmpipe: the bands already published that lie just below in
// the same memory (a worker's run is one bottom-up image) go up in one call.
bool uploadPublished(EyeUploads& u, GLuint& bound)
{
    EyeWork& work = u.eye->work;
    const CapturePlan& p = u.eye->plan;
    const ImageSize image = p.image;
    const uint32_t* lowest = publishedBand(work, u.band);
    if (!lowest)
        return false;
    const int top = u.band * p.bandRows;
    int bottom = image.height - top < p.bandRows ? image.height : top + p.bandRows;
    for (++u.band; u.band < p.bandCount; ++u.band) {
        const uint32_t* next = publishedBand(work, u.band);
        const int nextBottom = image.height - bottom < p.bandRows ? image.height : bottom + p.bandRows;
        if (!next || next + static_cast<size_t>(nextBottom - bottom) * image.width != lowest)
            break;
        lowest = next;
        bottom = nextBottom;
    }
    if (bound != u.texture) {
        bindUploadTexture(u.texture);
        bound = u.texture;
    }
    uploadBand(lowest, image.width, image.height - bottom, bottom - top);
    return true;
}

void capture(EyeCapture* const* eyes, const GLuint* textures, int count, CopyOutcome* outcomes)
{
    EyeUploads uploads[2];
    int eyesUploading = 0;
    EyeCapture* here = nullptr;
    int hereIndex = 0;
    FrameThreadSteps steps;
    for (int i = 0; i < count; ++i) {
        if (eyes[i]->copiedHere) {
            eyes[i]->copiedHere = false;
            if (startFrameThreadSteps(*eyes[i], textures[i], steps)) {
                here = eyes[i];
                hereIndex = i;
            } else {
                outcomes[i] = steps.outcome;
            }
            continue;
        }
        // A worker that cannot start leaves the eye's frame to this thread alone.
        if (!eyes[i]->workBegun && !begin(*eyes[i])) {
            frameThreadCaptureRoute.capture(&eyes[i], &textures[i], 1, &outcomes[i]);
            continue;
        }
        uploads[i].eye = eyes[i];
        uploads[i].texture = textures[i];
        eyesUploading += 1;
    }
    // Whichever eye has a band published goes up; with none, the frame thread
    // copies a band of its own eye, or with none left sleeps until a worker
    // publishes one or fails.
    GLuint bound = 0;
    bool stepsLeft = here != nullptr;
    while (eyesUploading > 0 || stepsLeft) {
        const unsigned seen = frameProgress.count.load(std::memory_order_acquire);
        bool uploaded = false;
        for (int i = 0; i < count; ++i) {
            EyeUploads& u = uploads[i];
            if (!u.eye || u.done)
                continue;
            if (uploadPublished(u, bound))
                uploaded = true;
            else if (eyeWorkFailed(u.eye->work))
                u.band = u.eye->plan.bandCount;
            if (u.band == u.eye->plan.bandCount) {
                u.done = true;
                eyesUploading -= 1;
            }
        }
        if (uploaded)
            continue;
        if (stepsLeft)
            stepsLeft = frameThreadStep(*here, steps, bound);
        else if (eyesUploading > 0)
            sleepWhileUnmoved(frameProgress, seen);
    }
    if (bound)
        bindUploadTexture(0);
    if (here)
        outcomes[hereIndex] = finishFrameThreadSteps(*here, steps);
    unscaledBegun = nullptr;
    for (int i = 0; i < count; ++i) {
        EyeUploads& u = uploads[i];
        if (!u.eye)
            continue;
        outcomes[i] = finishEyeWork(u.eye->work);
        u.eye->workBegun = false;
        // What a frame without workers kept for this eye.
        frameThreadCaptureRoute.release(*u.eye, false);
    }
}

void cancel(EyeCapture& eye)
{
    eye.copiedHere = false;
    if (!eye.workBegun)
        return;
    if (unscaledBegun == &eye.work)
        unscaledBegun = nullptr;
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
