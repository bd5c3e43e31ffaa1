// vrInit brings the runtime, the session, the GL context and the eye render targets
// up in one call; vrDestroy ends the session and shuts the runtime down. Start-up
// failures end the process with an error box, except a failed session creation,
// which the host sees as a RuntimeException.
#include <NET_zarnik_console_VR.h>

#include <stdio.h>
#include <string.h>

#include <memory>

#include "platform/adapter_query.h"
#include "gl/eye_render_targets.h"
#include "platform/fatal_error.h"
#include "gl/gl_window.h"
#include "bridge/host_ids.h"
#include "bridge/runtime_in_use.h"
#include "bridge/vr_bridge_state.h"
#include "capture/window_capture.h"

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

// The runtime's own text: the vendor's "Unable to create OVR session! ..." with its
// codes, OpenXR's naming its result.
void throwSessionCreationFailure(JNIEnv* env, const VrRuntime& runtime)
{
    // An exception already pending (the host failed above) is the one the host sees.
    if (env->ExceptionCheck())
        return;
    jclass runtimeException = env->FindClass("java/lang/RuntimeException");
    char message[612];
    runtime.failureText(message, sizeof message);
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
    const bool namesAreCurrent = glWindow.contextIsCurrent();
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

// Eye `eye`'s chain of the runtime's textures, each sampled linear and clamped, and
// the target that draws into it; a chain that was not made leaves the target's null.
std::unique_ptr<EyeColorTarget> makeEyeColorTarget(const VrRuntime& runtime, VrSession session, int eye, VrSize size)
{
    VrSwapchain chain = nullptr;
    int length = 0;
    if (runtime.createEyeSwapchain(session, eye, size.width, size.height, &chain, &length)) {
        for (int index = 0; index < length; ++index)
            setEyeTextureSampling(runtime.swapchainTexture(session, chain, index));
    }
    return std::make_unique<EyeColorTarget>(session, chain, size.width, size.height);
}

// A GL step that failed ends start-up like every other start-up failure.
void endOnFailure(const GlResult& result)
{
    if (!result)
        fatalError(result.failure);
}

bool isDefaultAdapter(const LUID& headset)
{
    const LUID graphics = defaultAdapterLuid();
    return graphics.LowPart == headset.LowPart && graphics.HighPart == headset.HighPart;
}

enum class StartFailure { none, initialize, headset };

// The first runtime of the choice that initialises and opens a headset becomes the
// state's, with its session. One that initialised but opened no headset is shut
// down once another has one; when none has, the first runtime's failure stands and
// the first runtime is left as its failure left it, as the vendor's path always
// was. The GL window opens after the first runtime that initialises.
StartFailure openFirstHeadset(const VrRuntimeChoice& choice)
{
    VrBridgeState& state = vrBridgeState;
    StartFailure firstFailure = StartFailure::none;
    VrSession firstSession = state.hmdSession;
    LUID firstAdapter = state.adapterLuid;
    bool initialized[vrRuntimeCount] = {};
    bool windowOpen = false;
    int opened = -1;
    for (int index = 0; index < choice.count && opened < 0; ++index) {
        const VrRuntime& runtime = *choice.runtimes[index];
        StartFailure failure = StartFailure::initialize;
        VrSession session = state.hmdSession;
        LUID adapter = state.adapterLuid;
        if (runtime.initialize()) {
            initialized[index] = true;
            if (!windowOpen) {
                // Without a window there would be no context for the render targets below.
                endOnFailure(glWindow.createWindow(GetModuleHandleW(nullptr)));
                windowOpen = true;
            }
            failure = runtime.openHeadset(&session, &adapter) ? StartFailure::none : StartFailure::headset;
        }
        if (failure == StartFailure::none) {
            opened = index;
            state.hmdSession = session;
            state.adapterLuid = adapter;
        } else if (index == 0) {
            firstFailure = failure;
            firstSession = session;
            firstAdapter = adapter;
        }
    }
    for (int index = 0; index < choice.count; ++index) {
        const bool keptForItsFailure = opened < 0 && index == 0;
        if (index != opened && initialized[index] && !keptForItsFailure)
            choice.runtimes[index]->shutdown();
    }
    if (opened >= 0) {
        state.runtime = choice.runtimes[opened];
        return StartFailure::none;
    }
    state.runtime = choice.runtimes[0];
    state.hmdSession = firstSession;
    state.adapterLuid = firstAdapter;
    return firstFailure;
}

} // namespace

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_vrInit(JNIEnv* env, jclass vrClass, jint scale)
{
    VrBridgeState& state = vrBridgeState;
    state.unitScale = static_cast<double>(scale);
    // A new session starts with the headset present. The eye poses carry over: the
    // last finite ones stand until the new session gives its own.
    state.displayLost = false;
    state.initThrew = false;

    giveHostFreshEyeTransforms(env, vrClass);
    releaseEarlierEyeTargets();
    releaseEyeCaptures(state.eyeCaptures);

    const VrRuntimeChoice choice = chooseVrRuntimes();
    if (choice.count == 0) {
        noteRuntimeInUse(nullptr);
        fatalError(vrRuntimeChoiceFailure);
    }
    const StartFailure failure = openFirstHeadset(choice);
    noteRuntimeInUse(state.runtime);
    switch (failure) {
    case StartFailure::initialize:
        fatalError(state.runtime->initializeFailure);
    case StartFailure::headset:
        state.initThrew = true;
        throwSessionCreationFailure(env, *state.runtime);
        return;
    case StartFailure::none:
        break;
    }
    const VrRuntime& runtime = *state.runtime;

    if (runtime.checksAdapter && !isDefaultAdapter(state.adapterLuid))
        fatalError("OpenGL supports only the default graphics adapter.");

    const VrSize contextSize = runtime.contextSize(state.hmdSession);
    endOnFailure(glWindow.createContext(contextSize.width, contextSize.height, runtime.keepsContextWindow));

    if (!runtime.bindSession(state.hmdSession, glWindow.deviceContext, glWindow.renderContext)) {
        state.initThrew = true;
        throwSessionCreationFailure(env, runtime);
        return;
    }

    for (int eye = 0; eye < 2; ++eye) {
        const VrSize size = runtime.eyeTextureSize(state.hmdSession, eye);
        state.eyeColorTargets[eye] = makeEyeColorTarget(runtime, state.hmdSession, eye, size);
        const EyeColorTarget& target = *state.eyeColorTargets[eye];
        state.eyeDepthBuffers[eye] = std::make_unique<EyeDepthBuffer>(target.width, target.height);
        if (!target.swapChain) {
            // What the runtime offered, for the live check to name while the box waits.
            noteRuntimeInUse(state.runtime);
            fatalError("Failed to create texture.");
        }
    }

    configureEyeCaptures(state.eyeCaptures, state.eyeColorTargets[0]->width);

    glWindow.prepareForFrames();

    runtime.startTracking(state.hmdSession);
}

JNIEXPORT void JNICALL Java_NET_zarnik_console_VR_vrDestroy(JNIEnv* env, jclass vrClass)
{
    VrBridgeState& state = vrBridgeState;
    state.runtime->destroySession(state.hmdSession);
    state.runtime->shutdown();
    // A window kept for the session's sake goes with it; the context stays.
    if (state.runtime->keepsContextWindow)
        glWindow.releaseWindow();
    releaseEyeCaptures(state.eyeCaptures);
    // An ended session's handle must never reach the runtime again: a second
    // vrDestroy, or one after a vrInit whose session creation failed, would pass it.
    state.hmdSession = nullptr;
}
