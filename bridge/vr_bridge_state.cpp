#include "bridge/vr_bridge_state.h"

#include "gl/eye_render_targets.h"

VrBridgeState vrBridgeState;

VrBridgeState::VrBridgeState() = default;

// At unload GL may no longer be callable (DllMain has released the context, or the
// process is ending), and deleting a target calls it.
VrBridgeState::~VrBridgeState()
{
    for (int eye = 0; eye < 2; ++eye) {
        eyeColorTargets[eye].release();
        eyeDepthBuffers[eye].release();
    }
}
