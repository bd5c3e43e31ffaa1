// The one record that the four natives share: the HMD session, the frame counter,
// the per-eye render targets, the eye poses of the frame being prepared, the unit
// scale, and the host ids looked up once and kept for the life of the module.
//
// What the library holds, and when each part is made and released:
//   vrBridgeState (here)       module load to process end; vrInit fills the session
//                              fields and replaces the eye targets, nothing clears it
//   eyeCaptures (here)         each eye's capture (capture/eye_capture.h): what it
//                              holds is made by the first frames, released when the
//                              session ends or is replaced, and at unload
//   glWindow                   (gl_window.h) the GL context and its GlFunctionTable:
//                              made by vrInit, released at unload
//   the runtime                (vr_runtime.h) the table vrInit chose, here; what the
//                              runtime itself holds (the vendor's loaded library,
//                              OpenXR's instance) is made by its initialize and
//                              released by its shutdown, in its own folder under
//                              platform/
#pragma once

#include <jni.h>

#include <memory>

#include "bridge/host_ids.h"
#include "capture/eye_capture.h"
#include "platform/vr_runtime.h"
#include "platform/vr_runtime_choice.h"

class EyeColorTarget;
class EyeDepthBuffer;

struct VrBridgeState {
    // The host's side, whichever runtime runs: its scale and the frame counter,
    // which no vrInit or vrDestroy resets.
    double unitScale = 100.0;
    long long frameIndex = 0;

    // The runtime that vrInit chose (before any vrInit, the vendor's, as the natives
    // always reached it), its session and what was made in it. vrDestroy ends the
    // session but keeps the handles; the next vrInit replaces them and releases the
    // targets.
    const VrRuntime* runtime = &vrRuntimeBeforeInit();
    VrSession hmdSession = nullptr;
    LUID adapterLuid = {};
    std::unique_ptr<EyeColorTarget> eyeColorTargets[2];
    std::unique_ptr<EyeDepthBuffer> eyeDepthBuffers[2];
    // What each eye's window capture holds from frame to frame, for whichever session.
    EyeCapture eyeCaptures[2];

    // The frame being prepared: written by getEyeTransforms, read by submitFrame.
    // The last usable eye poses the runtime gave (the identity before any): what the
    // host and the layer get while the runtime cannot locate an eye or answers a
    // pose that is not one (the runtime's own check, platform/pose_check.h).
    VrPose eyePoses[2] = {{{0.0f, 0.0f, 0.0f, 1.0f}, {}}, {{0.0f, 0.0f, 0.0f, 1.0f}, {}}};
    double sensorSampleTime = 0.0;
    // An unplugged headset: the session will show no frame again, so it is taken as
    // the runtime's request to quit.
    bool displayLost = false;
    // The latest vrInit threw (no headset, or no session on the context): the
    // per-frame natives call no runtime until the next vrInit, and vrDestroy only
    // takes down what the runtime made.
    bool initThrew = false;

    // Host ids of getEyeTransforms and head-offset locomotion.
    CachedId<jclass> vrClassRef;
    CachedId<jfieldID> leftHwndField;
    CachedId<jfieldID> rightHwndField;
    CachedId<jmethodID> quitVrMethod;
    CachedId<jclass> transformClassRef;
    CachedId<jmethodID> makeIdentityMethod;
    CachedId<jmethodID> moveToMethod;
    CachedId<jmethodID> spinMethod;
    CachedId<jfieldID> eyeTransformFields[2];
    CachedId<jmethodID> movePilotByMethod;

    // Host ids of submitFrame, kept apart from those above.
    CachedId<jclass> submitVrClassRef;
    CachedId<jfieldID> submitLeftHwndField;
    CachedId<jfieldID> submitRightHwndField;

    VrBridgeState();
    // Releases nothing: the module's end leaves the eye targets to the process's end,
    // which takes their GL names with the context, as it takes the host's references.
    ~VrBridgeState();
    VrBridgeState(const VrBridgeState&) = delete;
    VrBridgeState& operator=(const VrBridgeState&) = delete;
};

extern VrBridgeState vrBridgeState;
