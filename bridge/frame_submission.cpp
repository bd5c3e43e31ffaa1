// submitFrame: once per frame, after the host has drawn both eye windows. Copies
// each window's client area into the texture its eye's runtime gives to write now
// (the window capture), clears what the image does not cover, hands both back and
// ends the frame with the layer data: the poses stored by getEyeTransforms, each
// eye's field of view and the texels its image covers.
#include <NET_zarnik_console_VR.h>

#include "gl/eye_render_targets.h"
#include "bridge/host_ids.h"
#include "bridge/vr_bridge_state.h"
#include "bridge/window_capture.h"

namespace {

ovrFovPort ovrFovFrom(const FovTangents& fov) { return {fov.upTan, fov.downTan, fov.leftTan, fov.rightTan}; }

// The capture's viewport counts from the texture's top edge, the layer data's
// rectangle from its bottom-left corner.
VrImageRect fromBottomLeft(const TextureRect& viewport, int textureHeight)
{
    return {viewport.x, textureHeight - (viewport.y + viewport.height), viewport.width, viewport.height};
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
            prepareEyeWindowCapture(eye, windows[eye], state.eyeColorTargets[eye]->width,
                                    state.eyeColorTargets[eye]->height);

    VrFrameLayer layer;
    for (int eye = 0; eye < 2; ++eye) {
        EyeColorTarget* target = state.eyeColorTargets[eye].get();
        EyeDepthBuffer* depth = state.eyeDepthBuffers[eye].get();
        VrEyeLayer& eyeLayer = layer.eyes[eye];
        eyeLayer.pose = state.eyePoses[eye];
        if (!live[eye]) {
            eyeLayer.fov = ovrFovFrom(fovForWindow(windows[eye]));
            continue;
        }
        eyeLayer.swapchain = target->swapChain;
        eyeLayer.textureWidth = target->width;
        eyeLayer.textureHeight = target->height;
        const GLuint texture = target->bind(*depth);
        if (texture) {
            const EyeCaptureResult captured =
                captureEyeWindow(eye, windows[eye], texture, target->width, target->height);
            eyeLayer.image = fromBottomLeft(captured.viewport, target->height);
            eyeLayer.fov = ovrFovFrom(captured.fov);
            target->noteWritten(captured.written.width, captured.written.height);
            target->clearAround(captured.image.width, captured.image.height);
        } else {
            // No texture to write now: the eye shows its whole texture as it is.
            cancelEyeWindowCapture(eye);
            eyeLayer.image = {0, 0, target->width, target->height};
            eyeLayer.fov = ovrFovFrom(fovForWindow(windows[eye]));
        }
        target->unbind();
        target->commit(); // a target without a swap chain commits nothing
    }
    layer.sensorSampleTime = state.sensorSampleTime;

    if (!runtime.endFrame(state.hmdSession, state.frameIndex, render ? &layer : nullptr))
        state.displayLost = true;
    // Whatever the runtime answered: the next frame has the next index.
    state.frameIndex += 1;
}
