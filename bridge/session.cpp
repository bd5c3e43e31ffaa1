// vrInit brings the runtime, the session, the GL context and the eye render targets
// up in one call; vrDestroy ends the session and shuts the runtime down. Each step
// that fails hands its text back to vrInit, which alone decides what the host sees:
// a failed session creation is always a RuntimeException; every other start-up
// failure is an error box that ends the process, or, when the host asked for it with
// ZARNIK_VR_STARTUP_FAILURE=exception, a RuntimeException with the box's text.
#include <NET_zarnik_console_VR.h>

#include <stdio.h>
#include <string.h>

#include <memory>

#include "platform/adapter_query.h"
#include "gl/eye_render_targets.h"
#include "platform/environment.h"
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

// How a start-up came to its end.
struct StartUpEnd {
    enum class Kind {
        started,
        // A box's failure: `text` is the box's text.
        boxFailure,
        // The runtime opened no session: its own text, the vendor's "Unable to create
        // OVR session! ..." with its codes, OpenXR's naming its result.
        sessionRefused,
    };
    Kind kind = Kind::started;
    const char* text = nullptr;
};

StartUpEnd boxFailure(const char* text) { return {StartUpEnd::Kind::boxFailure, text}; }

// The box's text, or the runtime's own, asked once the exception's class is found.
void throwRuntimeException(JNIEnv* env, const StartUpEnd& end, const VrRuntime& runtime)
{
    // An exception already pending (the host failed above) is the one the host sees.
    if (env->ExceptionCheck())
        return;
    jclass runtimeException = env->FindClass("java/lang/RuntimeException");
    char message[612];
    const char* text = end.text;
    if (end.kind == StartUpEnd::Kind::sessionRefused) {
        runtime.failureText(message, sizeof message);
        text = message;
    }
    if (hostStillUsable(env, runtimeException))
        env->ThrowNew(runtimeException, text);
}

// What the host wants of a box's failure: a host for which VR is optional asks for
// the exception, so that its own clean-up runs and nobody has to answer a box.
enum class BoxFailurePolicy { box, exception, invalid };

const char startupFailureChoiceFailure[] = "ZARNIK_VR_STARTUP_FAILURE must be box or exception.";

// Read anew at each vrInit, as the host may set it just before; empty counts as
// unset, as ZARNIK_VR_RUNTIME's does, and the case of the value does not count.
BoxFailurePolicy readBoxFailurePolicy()
{
    char value[16];
    switch (readEnvironmentVariable("ZARNIK_VR_STARTUP_FAILURE", value, sizeof value)) {
    case EnvironmentValue::unset:
        return BoxFailurePolicy::box;
    case EnvironmentValue::tooLong:
        return BoxFailurePolicy::invalid;
    case EnvironmentValue::set:
        break;
    }
    if (value[0] == 0 || lstrcmpiA(value, "box") == 0)
        return BoxFailurePolicy::box;
    if (lstrcmpiA(value, "exception") == 0)
        return BoxFailurePolicy::exception;
    return BoxFailurePolicy::invalid;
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
// was. The GL window opens after the first runtime that initialises; when it cannot
// be opened, that runtime, the only one initialised, is the state's, with no session.
StartUpEnd openFirstHeadset(const VrRuntimeChoice& choice)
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
                const GlResult window = glWindow.createWindow(GetModuleHandleW(nullptr));
                if (!window) {
                    state.runtime = &runtime;
                    state.hmdSession = nullptr;
                    return boxFailure(window.failure);
                }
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
        return {};
    }
    state.runtime = choice.runtimes[0];
    state.hmdSession = firstSession;
    state.adapterLuid = firstAdapter;
    if (firstFailure == StartFailure::initialize)
        return boxFailure(state.runtime->initializeFailure);
    return {StartUpEnd::Kind::sessionRefused, nullptr};
}

// Every step of a start-up after the host's transforms, in order; the first that
// fails ends it and says how.
StartUpEnd startUp()
{
    VrBridgeState& state = vrBridgeState;
    const VrRuntimeChoice choice = chooseVrRuntimes();
    if (choice.count == 0) {
        noteRuntimeInUse(nullptr);
        return boxFailure(vrRuntimeChoiceFailure);
    }
    const StartUpEnd opened = openFirstHeadset(choice);
    noteRuntimeInUse(state.runtime);
    if (opened.kind != StartUpEnd::Kind::started)
        return opened;
    const VrRuntime& runtime = *state.runtime;

    if (runtime.checksAdapter && !isDefaultAdapter(state.adapterLuid))
        return boxFailure("OpenGL supports only the default graphics adapter.");

    const VrSize contextSize = runtime.contextSize(state.hmdSession);
    const GlResult context = glWindow.createContext(contextSize.width, contextSize.height, runtime.keepsContextWindow);
    if (!context)
        return boxFailure(context.failure);

    if (!runtime.bindSession(state.hmdSession, glWindow.deviceContext, glWindow.renderContext))
        return {StartUpEnd::Kind::sessionRefused, nullptr};

    for (int eye = 0; eye < 2; ++eye) {
        const VrSize size = runtime.eyeTextureSize(state.hmdSession, eye);
        noteEyeTextureSize(eye, size);
        state.eyeColorTargets[eye] = makeEyeColorTarget(runtime, state.hmdSession, eye, size);
        const EyeColorTarget& target = *state.eyeColorTargets[eye];
        state.eyeDepthBuffers[eye] = std::make_unique<EyeDepthBuffer>(target.width, target.height);
        if (!target.swapChain) {
            // What the runtime offered, for the live check to name while the box waits.
            noteRuntimeInUse(state.runtime);
            return boxFailure("Failed to create texture.");
        }
    }

    configureEyeCaptures(state.eyeCaptures, state.eyeColorTargets[0]->width);

    glWindow.prepareForFrames();

    runtime.startTracking(state.hmdSession);
    return {};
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

    // A value the library does not know cannot choose the exception for itself.
    const BoxFailurePolicy policy = readBoxFailurePolicy();
    const StartUpEnd end = policy == BoxFailurePolicy::invalid ? boxFailure(startupFailureChoiceFailure) : startUp();
    if (end.kind == StartUpEnd::Kind::started)
        return;
    if (end.kind == StartUpEnd::Kind::boxFailure && policy != BoxFailurePolicy::exception)
        fatalError(end.text);
    state.initThrew = true;
    throwRuntimeException(env, end, *state.runtime);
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
