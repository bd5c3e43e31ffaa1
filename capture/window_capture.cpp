#include "capture/window_capture.h"

#include <string.h>

#include "capture/texel_order.h"
#include "gl/band_upload.h"
#include "platform/environment.h"

namespace {

void release(EyeCapture& eye, bool atUnload)
{
    eye.route->release(eye, atUnload);
    releaseCapturePlan(eye.plan);
    eye.window = nullptr;
}

} // namespace

void configureEyeCaptures(EyeCapture (&eyes)[2], int textureWidth)
{
    char workers[4] = {};
    readEnvironmentVariable("ZARNIK_VR_CAPTURE_WORKERS", workers, sizeof workers);
    const bool workersWanted = strcmp(workers, "0") != 0;
    for (EyeCapture& eye : eyes)
        eye.route = workersWanted ? &workerCaptureRoute : &frameThreadCaptureRoute;
    chooseUploadFormat(textureWidth, bandRowsForWidth(textureWidth), reorderForTexture);
}

void prepareEyeCapture(EyeCapture& eye, HWND window, const EyeWindowArea& area, int textureWidth, int textureHeight)
{
    // An order of an earlier frame never outlives it; the plan it copies by may
    // change now.
    eye.route->cancel(eye);
    eye.window = window;
    updateCapturePlan(eye.plan, area, textureWidth, textureHeight);
    // A handle that names no window is never copied: GetDC(0) would copy the whole
    // screen into the headset. Its area was not read, and its plan copies nothing.
    if (window && eye.plan.kind == CaptureKind::Copy)
        eye.route->prepare(eye);
}

EyeCaptureResult captureEyeWindow(EyeCapture& eye, GLuint texture)
{
    const CapturePlan& plan = eye.plan;
    EyeCaptureResult result;
    result.viewport = {0, 0, plan.textureWidth, plan.textureHeight};
    // A window gone since the frame read it is a failed capture.
    if (!texture || !eye.window || !IsWindow(eye.window)) {
        eye.route->cancel(eye);
        return result;
    }
    if (plan.kind == CaptureKind::Empty) {
        result.image = plan.image;
        result.viewport = plan.imageRect;
    }
    if (plan.kind != CaptureKind::Copy)
        return result;
    const CopyOutcome outcome = eye.route->capture(eye, texture);
    if (outcome.began)
        result.written = plan.image;
    if (outcome.whole) {
        result.image = plan.image;
        result.viewport = plan.imageRect;
    }
    return result;
}

void cancelEyeCapture(EyeCapture& eye) { eye.route->cancel(eye); }

void releaseEyeCaptures(EyeCapture (&eyes)[2])
{
    for (EyeCapture& eye : eyes)
        release(eye, false);
}

void releaseEyeCapturesAtUnload(EyeCapture (&eyes)[2])
{
    for (EyeCapture& eye : eyes)
        release(eye, true);
}
