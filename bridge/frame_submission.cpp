// submitFrame: once per frame, after the host has drawn both eye windows. Copies
// each window's client area into its eye's current swap-chain texture (the window
// capture), clears what the image does not cover, commits both chains and ends the
// frame with one eye-fov layer carrying the poses stored by getEyeTransforms.
#include <NET_zarnik_console_VR.h>

#include "eye_render_targets.h"
#include "host_ids.h"
#include "vr_bridge_state.h"
#include "window_capture.h"

namespace {

ovrFovPort ovrFovFrom(const FovTangents& fov) { return {fov.upTan, fov.downTan, fov.leftTan, fov.rightTan}; }

} // namespace

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_submitFrame(JNIEnv* env, jclass vrClass)
{
    VrBridgeState& state = vrBridgeState;

    HWND windows[2] = {};
    readEyeWindowHandles(env, vrClass, state.submitVrClassRef, state.submitLeftHwndField, state.submitRightHwndField,
                         windows);

    ovrLayerEyeFov layer = {};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.Header.Flags = ovrLayerFlag_TextureOriginAtBottomLeft;

    // Before vrInit, or once the session that made the targets has ended, there is
    // nothing to draw into (and, before vrInit, no GL context).
    bool live[2] = {};
    for (int eye = 0; eye < 2; ++eye) {
        const EyeColorTarget* target = state.eyeColorTargets[eye].get();
        live[eye] = target && state.eyeDepthBuffers[eye] && state.hmdSession && target->session == state.hmdSession;
    }
    // The second eye's window is copied while the first eye's goes up.
    if (live[1])
        prepareEyeWindowCapture(1, windows[1], state.eyeColorTargets[1]->width, state.eyeColorTargets[1]->height);

    for (int eye = 0; eye < 2; ++eye) {
        EyeColorTarget* target = state.eyeColorTargets[eye].get();
        EyeDepthBuffer* depth = state.eyeDepthBuffers[eye].get();
        layer.RenderPose[eye] = state.eyePoses[eye];
        layer.SensorSampleTime = state.sensorSampleTime;
        if (!live[eye]) {
            layer.Fov[eye] = ovrFovFrom(fovForWindow(windows[eye]));
            continue;
        }
        const GLuint texture = target->bind(*depth);
        layer.ColorTexture[eye] = target->swapChain;
        const EyeCaptureResult captured = captureEyeWindow(eye, windows[eye], texture, target->width, target->height);
        layer.Viewport[eye] = {{captured.viewport.x, captured.viewport.y},
                               {captured.viewport.width, captured.viewport.height}};
        layer.Fov[eye] = ovrFovFrom(captured.fov);
        target->noteWritten(captured.written.width, captured.written.height);
        target->clearAround(captured.image.width, captured.image.height);
        target->unbind();
        target->commit(); // a target without a swap chain commits nothing
    }

    const ovrLayerHeader* layers[1] = {&layer.Header};
    if (ovr_EndFrame(state.hmdSession, state.frameIndex, nullptr, layers, 1) == ovrError_DisplayLost)
        state.displayLost = true;
    // Whatever the runtime answered: the next frame has the next index.
    state.frameIndex += 1;
}
