// vrInit brings the runtime, the session, the GL context and the eye render targets
// up in one call; vrDestroy ends the session and shuts the runtime down. Start-up
// failures end the process with an error box, except a failed session creation,
// which the host sees as a RuntimeException.
#include <NET_zarnik_console_VR.h>

#include <stdio.h>
#include <string.h>

#include <memory>

#include "adapter_query.h"
#include "eye_render_targets.h"
#include "fatal_error.h"
#include "gl_function_table.h"
#include "gl_window.h"
#include "host_ids.h"
#include "vr_bridge_state.h"
#include "window_capture.h"

namespace {

// Every later frame calls methods on the objects in the two eye fields, so each must
// hold one before the first frame. Looked up anew on every call, never cached.
void giveHostFreshEyeTransforms(JNIEnv* env, jclass vrClass)
{
    jclass transformClass = env->FindClass(transformClassName);
    if (!hostStillUsable(env, transformClass))
        return;
    jmethodID constructor = env->GetMethodID(transformClass, "<init>", "()V");
    if (!hostStillUsable(env, constructor))
        return;
    for (const char* fieldName : eyeTransformFieldNames) {
        jobject transform = env->NewObject(transformClass, constructor);
        if (!hostStillUsable(env, transform))
            return;
        jfieldID field = env->GetStaticFieldID(vrClass, fieldName, transformSignature);
        if (!hostStillUsable(env, field))
            return;
        env->SetStaticObjectField(vrClass, field, transform);
        if (env->ExceptionCheck())
            return;
    }
}

void throwSessionCreationFailure(JNIEnv* env, ovrResult result)
{
    // An exception already pending (the host failed above) is the one the host sees.
    if (env->ExceptionCheck())
        return;
    jclass runtimeException = env->FindClass("java/lang/RuntimeException");
    ovrErrorInfo errorInfo = {};
    ovr_GetLastErrorInfo(&errorInfo);
    // The runtime's text need not fit, nor even be terminated.
    const int textLength = static_cast<int>(strnlen(errorInfo.ErrorString, sizeof errorInfo.ErrorString));
    char message[612];
    snprintf(message, sizeof message, "Unable to create OVR session! %d %d: %.*s", static_cast<int>(result),
             static_cast<int>(errorInfo.Result), textLength, errorInfo.ErrorString);
    message[sizeof message - 1] = '\0';
    if (hostStillUsable(env, runtimeException))
        env->ThrowNew(runtimeException, message);
}

// The earlier session's targets, released so that cycles do not grow. Their GL
// names belong to the earlier context, so this runs first thing, while that context
// is still current: on Wine a DXGI query (ours, or the runtime's in ovr_Create)
// leaves no context current once the current one's window is gone. Should it not be
// current, the names go with that context, which createContext deletes. The swap
// chains ended with their session.
void releaseEarlierEyeTargets()
{
    VrBridgeState& state = vrBridgeState;
    const bool namesAreCurrent = glWindow.renderContext && wglGetCurrentContext() == glWindow.renderContext;
    for (int eye = 0; eye < 2; ++eye) {
        if (!namesAreCurrent) {
            if (state.eyeColorTargets[eye])
                state.eyeColorTargets[eye]->framebuffer = 0;
            if (state.eyeDepthBuffers[eye])
                state.eyeDepthBuffers[eye]->texture = 0;
        }
        state.eyeColorTargets[eye].reset();
        state.eyeDepthBuffers[eye].reset();
    }
}

// A GL step that failed ends start-up like every other start-up failure.
void endOnFailure(const GlResult& result)
{
    if (!result)
        fatalError(result.failure);
}

// The runtime's LUID is 8 opaque bytes laid out as a Windows LUID.
bool isDefaultAdapter(const ovrGraphicsLuid& headsetAdapter)
{
    static_assert(sizeof(ovrGraphicsLuid) == sizeof(LUID), "an adapter LUID is 8 bytes");
    LUID headset;
    memcpy(&headset, &headsetAdapter, sizeof headset);
    const LUID graphics = defaultAdapterLuid();
    return graphics.LowPart == headset.LowPart && graphics.HighPart == headset.HighPart;
}

} // namespace

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_vrInit(JNIEnv* env, jclass vrClass, jint scale)
{
    VrBridgeState& state = vrBridgeState;
    state.unitScale = static_cast<double>(scale);

    giveHostFreshEyeTransforms(env, vrClass);
    releaseEarlierEyeTargets();
    releaseEyeWindowCaptures();

    ovrInitParams params = {};
    params.Flags = ovrInit_RequestVersion | ovrInit_MixedRendering | ovrInit_FocusAware;
    params.RequestedMinorVersion = 19;
    if (OVR_FAILURE(ovr_Initialize(&params)))
        fatalError("Failed to initialize libOVR.");

    // Without a window there would be no context for the render targets below.
    endOnFailure(glWindow.createWindow(GetModuleHandleW(nullptr)));

    const ovrResult created = ovr_Create(&state.hmdSession, &state.adapterLuid);
    if (OVR_FAILURE(created)) {
        throwSessionCreationFailure(env, created);
        return;
    }

    if (!isDefaultAdapter(state.adapterLuid))
        fatalError("OpenGL supports only the default graphics adapter.");

    const ovrHmdDesc hmd = ovr_GetHmdDesc(state.hmdSession);
    endOnFailure(glWindow.createContext(hmd.Resolution.w / 2, hmd.Resolution.h / 2));

    for (int eye = 0; eye < 2; ++eye) {
        const ovrEyeType eyeType = static_cast<ovrEyeType>(eye);
        const ovrSizei size = ovr_GetFovTextureSize(state.hmdSession, eyeType, hmd.DefaultEyeFov[eye], 1.0f);
        state.eyeColorTargets[eye] = std::make_unique<EyeColorTarget>(state.hmdSession, size);
        const EyeColorTarget& target = *state.eyeColorTargets[eye];
        state.eyeDepthBuffers[eye] = std::make_unique<EyeDepthBuffer>(target.width, target.height);
        if (!target.swapChain)
            fatalError("Failed to create texture.");
    }

    GlFunctionTable& gl = *currentGlFunctionTable;
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // WGL_EXT_swap_control is not guaranteed.
    if (gl.wglSwapIntervalEXT)
        gl.wglSwapIntervalEXT(0);

    ovr_SetTrackingOriginType(state.hmdSession, ovrTrackingOrigin_FloorLevel);
    ovr_RecenterTrackingOrigin(state.hmdSession);
}

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_vrDestroy(JNIEnv* env, jclass vrClass)
{
    VrBridgeState& state = vrBridgeState;
    ovr_Destroy(state.hmdSession);
    ovr_Shutdown();
    releaseEyeWindowCaptures();
    // An ended session's handle must never reach the runtime again: a second
    // vrDestroy, or one after a vrInit whose session creation failed, would pass it.
    state.hmdSession = nullptr;
}
