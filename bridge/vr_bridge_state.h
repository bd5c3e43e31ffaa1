// The one record that the four natives share: the HMD session, the frame counter,
// the per-eye render targets, the eye poses of the frame being prepared, the unit
// scale, and the host ids looked up once and kept for the life of the module.
#pragma once

#include <jni.h>

#include "hmd_runtime.h"
#include "host_ids.h"

class EyeColorTarget;
class EyeDepthBuffer;

struct VrBridgeState {
    double unitScale = 100.0;
    ovrSession hmdSession = nullptr;
    long long frameIndex = 0;
    ovrGraphicsLuid adapterLuid = {};
    EyeColorTarget* eyeColorTargets[2] = {};
    // The last finite eye poses the runtime gave (the identity before any): what the
    // host and the layer get while the runtime answers poses that are not numbers.
    ovrPosef eyePoses[2] = {{{0.0f, 0.0f, 0.0f, 1.0f}, {}}, {{0.0f, 0.0f, 0.0f, 1.0f}, {}}};
    EyeDepthBuffer* eyeDepthBuffers[2] = {};
    double sensorSampleTime = 0.0;
    // An unplugged headset: the session will show no frame again, so it is taken as
    // the runtime's request to quit.
    bool displayLost = false;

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
};

inline VrBridgeState vrBridgeState;
