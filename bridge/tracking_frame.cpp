// getEyeTransforms: once per frame, before the host draws. Reacts to the session's
// quit and recentre requests and the Enter button, computes both eye poses for the
// coming frame, hands them to the host as transforms in its axes and units, and
// begins the frame that submitFrame ends.
//
// Host frame: +X right, +Y forward, +Z up. A runtime vector (x, y, z) becomes
// (x, -z, y); positions are scaled to host units and lowered by a fixed 150.
#include <NET_zarnik_console_VR.h>

#include <math.h>

#include "bridge/host_ids.h"
#include "bridge/locomotion.h"
#include "bridge/vr_bridge_state.h"
#include "capture/eye_window_geometry.h"
#include "platform/vr_pose_math.h"

namespace {

const float hostEyeHeightOffset = 150.0f;

// Ids of the eye-transform chain, looked up the first time a call reaches it.
struct TransformIds {
    jmethodID makeIdentity, moveTo, spin;
    jfieldID eyeFields[2];
};

bool lookUpTransformIds(JNIEnv* env, jclass vr, TransformIds& ids)
{
    VrBridgeState& state = vrBridgeState;
    jclass transform = state.transformClassRef.get([&] {
        jclass local = env->FindClass(transformClassName);
        if (!hostStillUsable(env, local))
            return jclass(nullptr);
        jclass global = static_cast<jclass>(env->NewGlobalRef(local));
        env->DeleteLocalRef(local);
        return global;
    });
    if (!hostStillUsable(env, transform))
        return false;
    ids.makeIdentity = state.makeIdentityMethod.get(
        [&] { return env->GetMethodID(transform, "makeIdentity", "()LNET/zarnik/scape/Transform;"); });
    if (!hostStillUsable(env, ids.makeIdentity))
        return false;
    ids.moveTo = state.moveToMethod.get(
        [&] { return env->GetMethodID(transform, "moveTo", "(FFF)LNET/zarnik/scape/Transform;"); });
    if (!hostStillUsable(env, ids.moveTo))
        return false;
    ids.spin =
        state.spinMethod.get([&] { return env->GetMethodID(transform, "spin", "(FFFF)LNET/zarnik/scape/Transform;"); });
    if (!hostStillUsable(env, ids.spin))
        return false;
    for (int eye = 0; eye < 2; ++eye) {
        ids.eyeFields[eye] = state.eyeTransformFields[eye].get(
            [&] { return env->GetStaticFieldID(vr, eyeTransformFieldNames[eye], transformSignature); });
        if (!hostStillUsable(env, ids.eyeFields[eye]))
            return false;
    }
    return true;
}

// One eye's transform: identity, moved to the eye, spun to its orientation, stored
// back. Stops at the first null object or pending exception, leaving it to the host.
bool handEyeToHost(JNIEnv* env, jclass vr, const TransformIds& ids, int eye, const VrPose& scaled)
{
    const VrVector3& p = scaled.position;
    jobject transform = env->GetStaticObjectField(vr, ids.eyeFields[eye]);
    if (!hostStillUsable(env, transform))
        return false;
    transform = env->CallObjectMethod(transform, ids.makeIdentity);
    if (!hostStillUsable(env, transform))
        return false;
    const float forward = -p.z;
    const float up = p.y - hostEyeHeightOffset;
    transform = env->CallObjectMethod(transform, ids.moveTo, p.x, forward, up);
    if (!hostStillUsable(env, transform))
        return false;
    const AxisAngle rotation = toAxisAngle(scaled.orientation);
    const float axisForward = -rotation.axis[2];
    const float degrees = rotation.angle * degreesPerRadian;
    transform = env->CallObjectMethod(transform, ids.spin, rotation.axis[0], axisForward, rotation.axis[1], degrees);
    if (!hostStillUsable(env, transform))
        return false;
    env->SetStaticObjectField(vr, ids.eyeFields[eye], transform);
    return !env->ExceptionCheck();
}

} // namespace

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_getEyeTransforms(JNIEnv* env, jclass vrClass)
{
    VrBridgeState& state = vrBridgeState;

    // Once the host has failed in this call, the runtime steps still run, so that
    // submitFrame finds the frame it expects, but no further JNI call is made.
    HWND windows[2] = {};
    jclass vr =
        readEyeWindowHandles(env, vrClass, state.vrClassRef, state.leftHwndField, state.rightHwndField, windows);
    bool hostUsable = vr != nullptr;
    // The host has the exception of a vrInit that threw: nothing was begun.
    if (state.initThrew)
        return;

    const VrRuntime& runtime = *state.runtime;
    VrSessionStatus status;
    runtime.pollStatus(state.hmdSession, &status);

    // A lost display never comes back to this session: only a new one shows frames.
    if (status.sessionLost)
        state.displayLost = true;
    if (status.quitRequested || state.displayLost) {
        if (hostUsable) {
            jmethodID quitVr = state.quitVrMethod.get([&] { return env->GetStaticMethodID(vr, "quitVR", "()V"); });
            if (hostStillUsable(env, quitVr))
                env->CallStaticVoidMethod(vr, quitVr);
        }
        return;
    }

    if (status.recenterRequested)
        runtime.recenter(state.hmdSession);

    // The button's state, not a press: every frame it is held moves the pilot.
    if (status.hasInputFocus && runtime.enterButtonDown(state.hmdSession)) {
        moveHostPilotByHead(env, state.vrClassRef.value);
        hostUsable = hostUsable && !env->ExceptionCheck();
    }

    // No frame to begin yet: the host's transforms keep their last values.
    if (!status.frameToBegin)
        return;

    // The eyes are located for the windows as they are now; submitFrame reads them
    // again for its layer, after the host has drawn.
    const VrFov fov[2] = {fovForWindow(windows[0]), fovForWindow(windows[1])};
    // The runtime checks its poses (pose_check.h): an eye it cannot locate keeps its last.
    runtime.locateEyes(state.hmdSession, state.frameIndex, fov, state.eyePoses, &state.sensorSampleTime);

    VrPose scaled[2] = {state.eyePoses[0], state.eyePoses[1]};
    for (VrPose& pose : scaled) {
        pose.position.x = static_cast<float>(pose.position.x * state.unitScale);
        pose.position.y = static_cast<float>(pose.position.y * state.unitScale);
        pose.position.z = static_cast<float>(pose.position.z * state.unitScale);
    }

    TransformIds ids;
    if (hostUsable && lookUpTransformIds(env, vr, ids)) {
        for (int eye = 0; eye < 2; ++eye) {
            if (!handEyeToHost(env, vr, ids, eye, scaled[eye]))
                break;
        }
    }

    if (!runtime.beginFrame(state.hmdSession, state.frameIndex))
        state.displayLost = true;
}
