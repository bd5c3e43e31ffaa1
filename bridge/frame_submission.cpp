// submitFrame: once per frame, after the host has drawn both eye windows. Copies
// each window's client area into the texture its eye's runtime gives to write now
// (the window capture), clears what the image does not cover, hands both back and
// ends the frame with the layer data: the poses stored by getEyeTransforms, each
// eye's field of view and the texels its image covers.
#include <NET_zarnik_console_VR.h>

#include "eye_render_targets.h"
#include "host_ids.h"
#include "vr_bridge_state.h"
#include "window_capture.h"

namespace {

// The capture's viewport counts from the texture's top edge, the layer data's
// rectangle from its bottom-left corner.
VrImageRect fromBottomLeft(const ovrRecti& viewport, int textureHeight)
{
    return {viewport.Pos.x, textureHeight - (viewport.Pos.y + viewport.Size.h), viewport.Size.w, viewport.Size.h};
}

} // namespace

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_submitFrame(JNIEnv* env, jclass vrClass)
{
    VrBridgeState& state = vrBridgeState;
    const VrRuntime& runtime = *state.runtime;

    HWND windows[2] = {};
    readEyeWindowHandles(env, vrClass, state.submitVrClassRef, state.submitLeftHwndField, state.submitRightHwndField,
                         windows);

    // The runtime may say that this frame shows nothing: then no image is touched.
    const bool render = runtime.shouldRender(state.hmdSession);

    VrFrameLayer layer;
    for (int eye = 0; eye < 2; ++eye) {
        EyeColorTarget* target = state.eyeColorTargets[eye].get();
        EyeDepthBuffer* depth = state.eyeDepthBuffers[eye].get();
        // Before vrInit, or once the session that made the targets has ended, there
        // is nothing to draw into (and, before vrInit, no GL context).
        const bool live = target && depth && state.hmdSession && target->session == state.hmdSession;
        VrEyeLayer& eyeLayer = layer.eyes[eye];
        eyeLayer.pose = state.eyePoses[eye];
        if (!live || !render) {
            eyeLayer.fov = fovForWindow(windows[eye]);
            continue;
        }
        eyeLayer.swapchain = target->swapChain;
        eyeLayer.textureWidth = target->width;
        eyeLayer.textureHeight = target->height;
        const GLuint texture = target->bind(*depth);
        ovrRecti viewport = {{0, 0}, {target->width, target->height}};
        eyeLayer.fov = fovForWindow(windows[eye]);
        // No texture to write now: the eye shows the whole texture as it is.
        if (texture) {
            const CapturedImage image = captureEyeWindow(eye, windows[eye], texture, viewport, eyeLayer.fov);
            target->noteWritten(image.writtenWidth, image.writtenHeight);
            target->clearAround(image.width, image.height);
        }
        eyeLayer.image = fromBottomLeft(viewport, target->height);
        target->unbind();
        target->commit(); // a target without a swap chain commits nothing
    }
    layer.sensorSampleTime = state.sensorSampleTime;

    if (!runtime.endFrame(state.hmdSession, state.frameIndex, render ? &layer : nullptr))
        state.displayLost = true;
    // Whatever the runtime answered: the next frame has the next index.
    state.frameIndex += 1;
}
