// submitFrame: once per frame, after the host has drawn both eye windows. Takes
// both eyes' textures the runtime gives to write now, copies both windows' client
// areas into them (the window capture, whose uploads interleave the eyes), clears
// what each image does not cover, hands both back; then ends the frame with the
// layer data: the poses stored by getEyeTransforms, each eye's field of view and
// the texels its image covers.
#include <NET_zarnik_console_VR.h>

#include "gl/eye_render_targets.h"
#include "bridge/host_ids.h"
#include "bridge/vr_bridge_state.h"
#include "capture/window_capture.h"

namespace {

// Finishes the eye's texture (0: none to write now) after its capture through the
// eye's target; returns what the layer shows of the texture.
VrImageRect finishEye(EyeColorTarget& target, const EyeDepthBuffer& depth, GLuint texture,
                      const EyeCaptureResult& captured)
{
    VrImageRect shown = {0, 0, target.width, target.height};
    target.bind(texture, depth);
    if (texture) {
        shown = captured.viewport;
        target.noteWritten(captured.written.width, captured.written.height);
        target.clearAround(captured.image.width, captured.image.height);
    }
    // No texture to write now: the eye shows its whole texture as it is.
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
    // Both eyes' copies start at once, before either texture is taken.
    for (int eye = 0; eye < 2; ++eye)
        if (live[eye])
            prepareEyeCapture(state.eyeCaptures[eye], windows[eye], areas[eye], state.eyeColorTargets[eye]->width,
                              state.eyeColorTargets[eye]->height);

    VrFrameLayer layer;
    GLuint textures[2] = {};
    for (int eye = 0; eye < 2; ++eye) {
        EyeColorTarget* target = state.eyeColorTargets[eye].get();
        VrEyeLayer& eyeLayer = layer.eyes[eye];
        eyeLayer.pose = state.eyePoses[eye];
        eyeLayer.fov = fovForArea(areas[eye]);
        if (!live[eye])
            continue;
        eyeLayer.swapchain = target->swapChain;
        eyeLayer.textureWidth = target->width;
        eyeLayer.textureHeight = target->height;
        textures[eye] = runtime.acquireImage(state.hmdSession, target->swapChain);
    }

    EyeCaptureResult captured[2];
    captureEyeWindows(state.eyeCaptures, textures, captured);

    for (int eye = 0; eye < 2; ++eye)
        if (live[eye])
            layer.eyes[eye].image =
                finishEye(*state.eyeColorTargets[eye], *state.eyeDepthBuffers[eye], textures[eye], captured[eye]);
    for (int eye = 0; eye < 2; ++eye) {
        const EyeColorTarget* target = state.eyeColorTargets[eye].get();
        // A target without a swap chain hands nothing back.
        if (live[eye] && target->swapChain)
            runtime.releaseImage(state.hmdSession, target->swapChain);
    }
    layer.sensorSampleTime = state.sensorSampleTime;

    if (!runtime.endFrame(state.hmdSession, state.frameIndex, render ? &layer : nullptr))
        state.displayLost = true;
    // Whatever the runtime answered: the next frame has the next index.
    state.frameIndex += 1;
}
