// The session and its events: created on the library's own DC and context once the
// graphics requirements are known (the runtime refuses a session before that
// query), begun on READY, ended on STOPPING and begun again on the next READY, as
// OpenXR's lifecycle has it. EXITING, LOSS_PENDING and an instance loss are the
// user leaving: the caller asks its host to quit and begins no frame. vrDestroy's
// end of a running session is the one OpenXR asks of an application that quits:
// an exit request, frames until STOPPING, then xrEndSession.
#include "platform/openxr/openxr_parts.h"

namespace openxr {

namespace {

// Events read per call: a runtime that never answers XR_EVENT_UNAVAILABLE must not
// hold the host's frame. Whatever is left is read on the next call, in order.
const int eventsPerCall = 16;

// How long a READY session may refuse to begin, and how long a runtime may take to
// answer an exit request with STOPPING, before the library gives up on it.
const double beginRetrySeconds = 1.0;
const double exitWaitSeconds = 1.0;
// A runtime whose xrWaitFrame does not pace is not framed for the whole second.
const int exitWaitFrames = 120;

void tryBegin(OpenXrRuntime& xr)
{
    XrSessionBeginInfo begin = {XR_TYPE_SESSION_BEGIN_INFO};
    begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    const LONGLONG now = counterNow();
    if (XR_SUCCEEDED(noted(xr, xrBeginSession(xr.session, &begin)))) {
        xr.running = true;
        xr.beginFailingSince = 0;
        // A runtime's frame order starts afresh with every begun session.
        xr.frameBegun = false;
        return;
    }
    if (!xr.beginFailingSince)
        xr.beginFailingSince = now;
    else if (now - xr.beginFailingSince > counterTicks(beginRetrySeconds))
        xr.lost = true;
}

void sessionStateChanged(OpenXrRuntime& xr, const XrEventDataSessionStateChanged& changed)
{
    if (changed.session != xr.session)
        return;
    xr.sessionState = changed.state;
    switch (changed.state) {
    case XR_SESSION_STATE_READY:
        xr.beginFailingSince = 0;
        if (!xr.running && !xr.ending)
            tryBegin(xr);
        break;
    case XR_SESSION_STATE_STOPPING:
        if (xr.running) {
            // xrEndSession ends running whatever it returns.
            noted(xr, xrEndSession(xr.session));
            xr.running = false;
            xr.frameBegun = false;
        }
        break;
    case XR_SESSION_STATE_EXITING:
    case XR_SESSION_STATE_LOSS_PENDING:
        xr.leaving = true;
        break;
    default:
        break;
    }
}

// One xrPollEvent; false when nothing (more) is to be read now.
bool handleNextEvent(OpenXrRuntime& xr, OpenXrRequests& requests)
{
    // Events hold 64-bit times: the buffer's own alignment is only 4 on 32-bit.
    alignas(8) XrEventDataBuffer event;
    event.type = XR_TYPE_EVENT_DATA_BUFFER;
    event.next = nullptr;
    if (noted(xr, xrPollEvent(xr.instance, &event)) != XR_SUCCESS)
        return false;
    switch (event.type) {
    case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
        sessionStateChanged(xr, reinterpret_cast<const XrEventDataSessionStateChanged&>(event));
        break;
    case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
        if (reinterpret_cast<const XrEventDataReferenceSpaceChangePending&>(event).session == xr.session)
            requests.recentre = true;
        break;
    case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
        xr.leaving = true;
        break;
    default:
        break;
    }
    return true;
}

void endEmptyFrame(OpenXrRuntime& xr) { endFrame(xr, nullptr, false); }

// The host quits while the session runs: OpenXR wants the runtime to stop it.
void requestExitAndWaitForStopping(OpenXrRuntime& xr)
{
    if (xr.frameBegun)
        endEmptyFrame(xr);
    if (XR_FAILED(noted(xr, xrRequestExitSession(xr.session))))
        return;
    const LONGLONG deadline = counterNow() + counterTicks(exitWaitSeconds);
    for (int frames = 0;; ++frames) {
        pollEvents(xr);
        if (!xr.running || xr.lost || xr.leaving || counterNow() > deadline || frames == exitWaitFrames)
            return;
        // Frames go on until STOPPING, with nothing to show.
        if (beginFrame(xr))
            endEmptyFrame(xr);
        else if (!xr.running || xr.lost)
            return;
    }
}

} // namespace

XrResult noted(OpenXrRuntime& xr, XrResult result)
{
    if (result == XR_ERROR_SESSION_LOST || result == XR_ERROR_INSTANCE_LOST)
        xr.lost = true;
    else if (result == XR_SESSION_LOSS_PENDING) {
        xr.sessionState = XR_SESSION_STATE_LOSS_PENDING;
        xr.leaving = true;
    }
    return result;
}

LONGLONG counterNow()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

LONGLONG counterTicks(double seconds)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<LONGLONG>(seconds * static_cast<double>(frequency.QuadPart));
}

bool createSession(OpenXrRuntime& xr, HDC dc, HGLRC context, OpenXrFailure& failure)
{
    // Not exported by the loader: only through the instance.
    PFN_xrGetOpenGLGraphicsRequirementsKHR getRequirements = nullptr;
    XrResult r = xrGetInstanceProcAddr(xr.instance, "xrGetOpenGLGraphicsRequirementsKHR",
                                       reinterpret_cast<PFN_xrVoidFunction*>(&getRequirements));
    if (XR_FAILED(r) || !getRequirements) {
        failure = {"xrGetInstanceProcAddr", XR_FAILED(r) ? r : XR_ERROR_FUNCTION_UNSUPPORTED};
        return false;
    }
    XrGraphicsRequirementsOpenGLKHR requirements = {XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    r = getRequirements(xr.instance, xr.system, &requirements);
    if (XR_FAILED(r)) {
        failure = {"xrGetOpenGLGraphicsRequirementsKHR", r};
        return false;
    }

    XrGraphicsBindingOpenGLWin32KHR binding = {XR_TYPE_GRAPHICS_BINDING_OPENGL_WIN32_KHR};
    binding.hDC = dc;
    binding.hGLRC = context;
    XrSessionCreateInfo info = {XR_TYPE_SESSION_CREATE_INFO};
    info.next = &binding;
    info.systemId = xr.system;
    r = xrCreateSession(xr.instance, &info, &xr.session);
    if (XR_FAILED(r)) {
        xr.session = XR_NULL_HANDLE;
        failure = {"xrCreateSession", r};
        return false;
    }
    xr.sessionState = XR_SESSION_STATE_IDLE;
    xr.running = xr.leaving = xr.lost = xr.ending = false;
    xr.beginFailingSince = 0;
    xr.frameBegun = false;
    xr.eyeLocated[0] = xr.eyeLocated[1] = false;
    xr.latestTime = 0;
    return createSpaces(xr, failure) && createSelectAction(xr, failure);
}

OpenXrRequests pollEvents(OpenXrRuntime& xr)
{
    OpenXrRequests requests;
    xr.frameWaited = false;
    if (!xr.instance || xr.lost || xr.leaving)
        return requests;
    // A READY session that would not begin is tried again once per call.
    if (xr.session && xr.sessionState == XR_SESSION_STATE_READY && !xr.running && !xr.ending)
        tryBegin(xr);
    for (int read = 0; read < eventsPerCall && !xr.lost && !xr.leaving; ++read) {
        if (!handleNextEvent(xr, requests))
            break;
    }
    return requests;
}

bool focused(const OpenXrRuntime& xr)
{
    return xr.running && !xr.leaving && !xr.lost && xr.sessionState == XR_SESSION_STATE_FOCUSED;
}

void destroySession(OpenXrRuntime& xr)
{
    xr.ending = true;
    if (xr.session && xr.running && !xr.lost && !xr.leaving)
        requestExitAndWaitForStopping(xr);
    destroySelectAction(xr);
    destroySpaces(xr);
    // Whatever GL did with the images must be done before the runtime takes them back.
    if (xr.eyes[0].swapchain || xr.eyes[1].swapchain)
        glFinish();
    destroySwapchains(xr);
    if (xr.session)
        xrDestroySession(xr.session);
    xr.session = XR_NULL_HANDLE;
    xr.sessionState = XR_SESSION_STATE_UNKNOWN;
    xr.running = xr.frameBegun = xr.leaving = xr.lost = xr.ending = false;
    xr.eyeLocated[0] = xr.eyeLocated[1] = false;
}

void destroyInstance(OpenXrRuntime& xr)
{
    destroySession(xr);
    if (xr.instance)
        xrDestroyInstance(xr.instance);
    xr = OpenXrRuntime();
}

} // namespace openxr
