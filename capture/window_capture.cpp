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

void captureEyeWindows(EyeCapture (&eyes)[2], const GLuint (&textures)[2], EyeCaptureResult (&results)[2])
{
    EyeCapture* copying[2] = {};
    GLuint copyTextures[2] = {};
    int copyingEye[2] = {};
    int count = 0;
    for (int i = 0; i < 2; ++i) {
        EyeCapture& eye = eyes[i];
        const CapturePlan& plan = eye.plan;
        EyeCaptureResult& result = results[i];
        result = EyeCaptureResult();
        result.viewport = {0, 0, plan.textureWidth, plan.textureHeight};
        // A window gone since the frame read it is a failed capture.
        if (!textures[i] || !eye.window || !IsWindow(eye.window)) {
            eye.route->cancel(eye);
            continue;
        }
        if (plan.kind == CaptureKind::Empty) {
            result.image = plan.image;
            result.viewport = plan.imageRect;
        }
        if (plan.kind != CaptureKind::Copy)
            continue;
        copying[count] = &eye;
        copyTextures[count] = textures[i];
        copyingEye[count] = i;
        count += 1;
    }
    if (count == 0)
        return;
    CopyOutcome outcomes[2];
    // Both eyes have the route configureEyeCaptures chose.
    copying[0]->route->capture(copying, copyTextures, count, outcomes);
    for (int k = 0; k < count; ++k) {
        const CapturePlan& plan = copying[k]->plan;
        EyeCaptureResult& result = results[copyingEye[k]];
        if (outcomes[k].began)
            result.written = plan.image;
        if (outcomes[k].whole) {
            result.image = plan.image;
            result.viewport = plan.imageRect;
        }
    }
}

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
