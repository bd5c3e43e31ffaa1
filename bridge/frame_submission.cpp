// submitFrame: once per frame, after the host has drawn both eye windows. Per eye,
// takes the texture the runtime gives to write now, copies the window's client area
// into it (the window capture), clears what the image does not cover and hands it
// back; then ends the frame with the layer data: the poses stored by
// getEyeTransforms, each eye's field of view and the texels its image covers.
#include <NET_zarnik_console_VR.h>

#include "gl/eye_render_targets.h"
#include "bridge/host_ids.h"
#include "bridge/vr_bridge_state.h"
#include "capture/window_capture.h"

namespace {

// Writes the eye's window into `texture`, the eye's image to write now (0: none),
// through the eye's target; returns what the layer shows of the texture.
VrImageRect writeEye(EyeColorTarget& target, const EyeDepthBuffer& depth, EyeCapture& capture, GLuint texture)
{
    VrImageRect shown = {0, 0, target.width, target.height};
    target.bind(texture, depth);
    if (texture) {
        const EyeCaptureResult captured = captureEyeWindow(capture, texture);
        shown = captured.viewport;
        target.noteWritten(captured.written.width, captured.written.height);
        target.clearAround(captured.image.width, captured.image.height);
    } else {
        // No texture to write now: the eye shows its whole texture as it is.
        cancelEyeCapture(capture);
    }
    target.unbind();
    return shown;
}

} // namespace

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_submitFrame(JNIEnv* env, jclass vrClass)
{
    VrBridgeState& state = vrBridgeState;
    const VrRuntime& runtime = *state.runtime;
    // After a vrInit that threw there is no frame to end.
    if (state.initThrew) {
        state.frameIndex += 1;
        return;
    }

    HWND windows[2] = {};
    readEyeWindowHandles(env, vrClass, state.submitVrClassRef, state.submitLeftHwndField, state.submitRightHwndField,
                         windows);

    // The runtime may say that this frame shows nothing: then no image is touched.
    const bool render = runtime.shouldRender(state.hmdSession);

    // Each window's client area is read once a frame: the eye's field of view and
    // its capture's plan both come from that read.
    const EyeWindowArea areas[2] = {readEyeWindowArea(windows[0]), readEyeWindowArea(windows[1])};

    // Before vrInit, or once the session that made the targets has ended, there is
    // nothing to draw into (and, before vrInit, no GL context).
    bool live[2] = {};
    for (int eye = 0; eye < 2; ++eye) {
        const EyeColorTarget* target = state.eyeColorTargets[eye].get();
        live[eye] =
            render && target && state.eyeDepthBuffers[eye] && state.hmdSession && target->session == state.hmdSession;
    }
    // Both eyes' copies start at once, the first eye's first, as its bands are the
    // first to go up; the second eye's window is copied while the first eye's goes up.
    for (int eye = 0; eye < 2; ++eye)
        if (live[eye])
            prepareEyeCapture(state.eyeCaptures[eye], windows[eye], areas[eye], state.eyeColorTargets[eye]->width,
                              state.eyeColorTargets[eye]->height);

    VrFrameLayer layer;
    for (int eye = 0; eye < 2; ++eye) {
        EyeColorTarget* target = state.eyeColorTargets[eye].get();
        EyeDepthBuffer* depth = state.eyeDepthBuffers[eye].get();
        VrEyeLayer& eyeLayer = layer.eyes[eye];
        eyeLayer.pose = state.eyePoses[eye];
        eyeLayer.fov = fovForArea(areas[eye]);
        if (!live[eye])
            continue;
        eyeLayer.swapchain = target->swapChain;
        eyeLayer.textureWidth = target->width;
        eyeLayer.textureHeight = target->height;
        const GLuint texture = runtime.acquireImage(state.hmdSession, target->swapChain);
        eyeLayer.image = writeEye(*target, *depth, state.eyeCaptures[eye], texture);
        // A target without a swap chain hands nothing back.
        if (target->swapChain)
            runtime.releaseImage(state.hmdSession, target->swapChain);
    }
    layer.sensorSampleTime = state.sensorSampleTime;

    if (!runtime.endFrame(state.hmdSession, state.frameIndex, render ? &layer : nullptr))
        state.displayLost = true;
    // Whatever the runtime answered: the next frame has the next index.
    state.frameIndex += 1;
}
