// submitFrame: once per frame, after the host has drawn both eye windows. Copies
// each window's client area into its eye's current swap-chain texture (the window
// capture), clears what the image does not cover, commits both chains and ends the
// frame with one eye-fov layer carrying the poses stored by getEyeTransforms.
#include <NET_zarnik_console_VR.h>

#include "eye_render_targets.h"
#include "host_ids.h"
#include "vr_bridge_state.h"
#include "window_capture.h"

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_submitFrame(JNIEnv* env, jclass vrClass)
{
    VrBridgeState& state = vrBridgeState;

    HWND windows[2] = {};
    readEyeWindowHandles(env, vrClass, state.submitVrClassRef, state.submitLeftHwndField, state.submitRightHwndField,
                         windows);

    ovrLayerEyeFov layer = {};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.Header.Flags = ovrLayerFlag_TextureOriginAtBottomLeft;

    for (int eye = 0; eye < 2; ++eye) {
        EyeColorTarget* target = state.eyeColorTargets[eye].get();
        EyeDepthBuffer* depth = state.eyeDepthBuffers[eye].get();
        // Before vrInit, or once the session that made the targets has ended, there
        // is nothing to draw into (and, before vrInit, no GL context).
        const bool live = target && depth && state.hmdSession && target->session == state.hmdSession;
        GLuint texture = 0;
        if (live) {
            texture = target->bind(*depth);
            layer.ColorTexture[eye] = target->swapChain;
            layer.Viewport[eye] = {{0, 0}, {target->width, target->height}};
        }
        layer.Fov[eye] = fovForWindow(windows[eye]);
        layer.RenderPose[eye] = state.eyePoses[eye];
        layer.SensorSampleTime = state.sensorSampleTime;
        if (!live)
            continue;
        const CapturedImage image = captureEyeWindow(eye, windows[eye], texture, layer.Viewport[eye], layer.Fov[eye]);
        target->noteWritten(image.writtenWidth, image.writtenHeight);
        target->clearAround(image.width, image.height);
        target->unbind();
        target->commit(); // a target without a swap chain commits nothing
    }

    const ovrLayerHeader* layers[1] = {&layer.Header};
    ovr_EndFrame(state.hmdSession, state.frameIndex, nullptr, layers, 1);
    // Whatever the runtime answered: the next frame has the next index.
    state.frameIndex += 1;
}
