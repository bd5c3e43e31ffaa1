// The session and its events: created on the library's own DC and context once the
// graphics requirements are known (the runtime refuses a session before that
// query), begun on READY, ended on STOPPING. STOPPING, EXITING and LOSS_PENDING are
// the user leaving: the caller asks its host to quit and begins no frame; the
// session itself goes in destroy.
#include "platform/openxr/openxr_parts.h"

namespace openxr {

namespace {

void sessionStateChanged(OpenXrRuntime& xr, const XrEventDataSessionStateChanged& changed)
{
    if (changed.session != xr.session)
        return;
    xr.sessionState = changed.state;
    if (changed.state == XR_SESSION_STATE_READY && !xr.running) {
        XrSessionBeginInfo begin = {XR_TYPE_SESSION_BEGIN_INFO};
        begin.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
        xr.running = XR_SUCCEEDED(xrBeginSession(xr.session, &begin));
        // A runtime's frame order starts afresh with every begun session.
        xr.frameBegun = false;
    } else if (changed.state == XR_SESSION_STATE_STOPPING && xr.running) {
        // xrEndSession ends running whatever it returns.
        xrEndSession(xr.session);
        xr.running = false;
        xr.frameBegun = false;
    }
}

} // namespace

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
    xr.running = xr.lost = false;
    xr.frameBegun = false;
    xr.eyesLocated = false;
    xr.latestTime = 0;
    return createSpaces(xr, failure) && createSelectAction(xr, failure);
}

OpenXrRequests pollEvents(OpenXrRuntime& xr)
{
    OpenXrRequests requests;
    xr.frameWaited = false;
    if (!xr.instance)
        return requests;
    // Events hold 64-bit times: the buffer's own alignment is only 4 on 32-bit.
    alignas(8) XrEventDataBuffer event;
    for (;;) {
        event.type = XR_TYPE_EVENT_DATA_BUFFER;
        event.next = nullptr;
        if (xrPollEvent(xr.instance, &event) != XR_SUCCESS)
            break;
        switch (event.type) {
        case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
            sessionStateChanged(xr, reinterpret_cast<const XrEventDataSessionStateChanged&>(event));
            break;
        case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
            if (reinterpret_cast<const XrEventDataReferenceSpaceChangePending&>(event).session == xr.session)
                requests.recentre = true;
            break;
        case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
            xr.sessionState = XR_SESSION_STATE_LOSS_PENDING;
            break;
        default:
            break;
        }
    }
    requests.quit = xr.sessionState == XR_SESSION_STATE_STOPPING || xr.sessionState == XR_SESSION_STATE_EXITING ||
                    xr.sessionState == XR_SESSION_STATE_LOSS_PENDING;
    return requests;
}

bool focused(const OpenXrRuntime& xr) { return xr.running && xr.sessionState == XR_SESSION_STATE_FOCUSED; }

void destroySession(OpenXrRuntime& xr)
{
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
    xr.running = xr.frameBegun = xr.eyesLocated = xr.lost = false;
}

void destroyInstance(OpenXrRuntime& xr)
{
    destroySession(xr);
    if (xr.instance)
        xrDestroyInstance(xr.instance);
    xr = OpenXrRuntime();
}

} // namespace openxr
