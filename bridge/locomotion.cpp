// Head-offset locomotion: while Enter is held, each frame hands the host the head's
// horizontal offset from the tracking origin and its heading, then recentres, so
// the next frame measures the movement since this one.
#include "bridge/locomotion.h"

#include "bridge/host_ids.h"
#include "bridge/vr_bridge_state.h"
#include "platform/vr_pose_math.h"

void moveHostPilotByHead(JNIEnv* env, jclass vr)
{
    VrBridgeState& state = vrBridgeState;
    jmethodID movePilotBy = nullptr;
    if (hostStillUsable(env, vr)) {
        movePilotBy = state.movePilotByMethod.get([&] { return env->GetStaticMethodID(vr, "movePilotBy", "(FFFF)V"); });
    }

    const VrPose head = state.runtime->headPose(state.hmdSession);
    const float yawDegrees = headYaw(head.orientation) * degreesPerRadian;

    // Host X is the runtime's X, host Y its -Z; the head's height is never passed.
    // The products stay in double precision; the JVM narrows them to float.
    if (hostStillUsable(env, movePilotBy)) {
        const double right = head.position.x * state.unitScale;
        const double forward = -(head.position.z * state.unitScale);
        env->CallStaticVoidMethod(vr, movePilotBy, right, forward, 0.0, static_cast<double>(yawDegrees));
    }

    state.runtime->recenter(state.hmdSession);
}
