// Sessions, reference spaces, views and the frame loop of the simulated runtime.
#include "simxr/sim_xr.h"

#include <math.h>
#include <string.h>

namespace simxr {

namespace {

// The pointer leads to the map's own element, so callers change the session in place. It is null
// for a handle that is not in the map, and it must be looked up again once the lock has been let
// go, as waitFrame does after its sleep.
Session* findSession(XrSession handle)
{
    auto it = state().sessions.find(handle);
    return it == state().sessions.end() ? nullptr : &it->second;
}

// XR_SESSION_LOSS_PENDING replaces plain success once the loss is announced.
XrResult success(const Session& s) { return s.lossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS; }

// Both enumerateReferenceSpaces and createReferenceSpace ask this one function, so the types
// listed and the types that can be created stay the same. A new type has to be added here and to
// the list in enumerateReferenceSpaces.
bool offered(const Session& session, XrReferenceSpaceType type)
{
    switch (type) {
    case XR_REFERENCE_SPACE_TYPE_VIEW:
    case XR_REFERENCE_SPACE_TYPE_LOCAL:
        return true;
    case XR_REFERENCE_SPACE_TYPE_STAGE:
        return state().stageSupported;
    case XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR:
        // at() throws on a missing key, so this relies on the session's instance still being in
        // the map.
        return state().instances.at(session.instance).localFloor;
    default:
        return false;
    }
}

// All the checks run before anything is stored: a call that fails leaves no session, no handle and
// no queued event behind.
XRAPI_ATTR XrResult XRAPI_CALL createSession(XrInstance instance, const XrSessionCreateInfo* info, XrSession* session)
{
    // The Entry comes first because its guard holds the lock under which the rest of the function
    // uses the shared state; waitFrame is the one function here that lets it go for a while.
    Entry e("xrCreateSession", instance);
    SIMXR_FORCED(e);
    auto x = state().instances.find(instance);
    if (x == state().instances.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (!info || !session || info->type != XR_TYPE_SESSION_CREATE_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a create info of type XR_TYPE_SESSION_CREATE_INFO");
    if (info->systemId != 0x5157)
        return e.violation(XR_ERROR_SYSTEM_INVALID, "systemId is not one xrGetSystem returned");
    if (!x->second.graphicsRequirementsQueried)
        return e.violation(XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING,
                           "xrGetOpenGLGraphicsRequirementsKHR must be called before xrCreateSession");
    // The whole next chain is walked and the bindings are counted, so that a second one is refused
    // rather than ignored. With none, the pointer stays null, which is why the count must be
    // checked before the binding is read.
    const XrGraphicsBindingOpenGLWin32KHR* binding = nullptr;
    int bindings = 0;
    for (auto* n = static_cast<const XrBaseInStructure*>(info->next); n; n = n->next) {
        if (n->type == XR_TYPE_GRAPHICS_BINDING_OPENGL_WIN32_KHR) {
            binding = reinterpret_cast<const XrGraphicsBindingOpenGLWin32KHR*>(n);
            ++bindings;
        }
    }
    if (bindings != 1)
        return e.violation(XR_ERROR_GRAPHICS_DEVICE_INVALID, "exactly one XrGraphicsBindingOpenGLWin32KHR");
    if (!binding->hDC || !binding->hGLRC)
        return e.violation(XR_ERROR_GRAPHICS_DEVICE_INVALID, "the binding needs a DC and a GL context");
    // The context is tried out on a local Session, which enters the map only once the context has
    // proved usable.
    Session created;
    created.instance = instance;
    created.dc = binding->hDC;
    created.context = binding->hGLRC;
    {
        // A context current on another thread cannot be made current here.
        SessionContext context(created);
        if (!context.ok())
            return e.violation(XR_ERROR_GRAPHICS_DEVICE_INVALID,
                               "the GL context must be usable: not current on another thread, on the binding's DC");
    }
    const Handle handle = newHandle(KIND_SESSION);
    state().sessions[handle] = created;
    state().latestSession = handle;
    queueState(handle, XR_SESSION_STATE_IDLE);
    // IDLE is queued first, so READY comes behind it. With autoReady on, a readyPolls of 0 queues
    // READY at once, while 3 puts a SIMXR_EVENT_READY entry with the count 3 into the schedule.
    // With autoReady off, nothing here brings the session to READY.
    if (state().autoReady && state().readyPolls == 0)
        queueState(handle, XR_SESSION_STATE_READY);
    else if (state().autoReady)
        state().scheduled.push_back({SIMXR_EVENT_READY, state().readyPolls, handle});
    *session = handle.as<XrSession>();
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL destroySessionEntry(XrSession session)
{
    Entry e("xrDestroySession", session);
    SIMXR_FORCED(e);
    if (!findSession(session))
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    destroySession(session);
    // Plain XR_SUCCESS, because the session has been erased by now and success() would have to
    // read it.
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL beginSession(XrSession session, const XrSessionBeginInfo* info)
{
    Entry e("xrBeginSession", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!info || info->type != XR_TYPE_SESSION_BEGIN_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a begin info of type XR_TYPE_SESSION_BEGIN_INFO");
    if (info->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return e.violation(XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED, "the only view configuration is stereo");
    // This is tested before the state, since a running session has normally moved on from READY
    // and would otherwise get the less exact XR_ERROR_SESSION_NOT_READY.
    if (s->running)
        return e.violation(XR_ERROR_SESSION_RUNNING, "xrBeginSession while the session is running");
    if (s->state != XR_SESSION_STATE_READY)
        return e.violation(XR_ERROR_SESSION_NOT_READY, "xrBeginSession before the session is READY");
    s->running = true;
    s->viewConfiguration = info->primaryViewConfigurationType;
    // A begun session starts with no wait pending and no frame open, so its first xrBeginFrame
    // needs an xrWaitFrame of its own.
    s->waited = s->frameOpen = false;
    // The comparison uses the numeric order of the OpenXR states: SYNCHRONIZED is 3, VISIBLE 4 and
    // FOCUSED 5. With a focusTarget of VISIBLE, states 3 and 4 are queued and 5 is left out. The
    // list must stay in rising order, as the events are queued in that order.
    for (XrSessionState next : {XR_SESSION_STATE_SYNCHRONIZED, XR_SESSION_STATE_VISIBLE, XR_SESSION_STATE_FOCUSED})
        if (next <= state().focusTarget)
            queueState(session, next);
    return e.ret(success(*s));
}

XRAPI_ATTR XrResult XRAPI_CALL endSession(XrSession session)
{
    Entry e("xrEndSession", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!s->running)
        return e.violation(XR_ERROR_SESSION_NOT_RUNNING, "xrEndSession while the session is not running");
    // Leaving the running state is a two-step affair: STOPPING has to be reached first, for
    // example through requestExitSession, and only then may the application end the session.
    if (s->state != XR_SESSION_STATE_STOPPING)
        return e.violation(XR_ERROR_SESSION_NOT_STOPPING, "xrEndSession before the session is STOPPING");
    s->running = false;
    s->waited = s->frameOpen = false;
    queueState(session, XR_SESSION_STATE_IDLE);
    // What follows IDLE depends on why the session stopped. After an exit request it goes on to
    // EXITING, and this takes precedence over autoReady; otherwise autoReady offers READY again,
    // at once or after readyPolls, so that the same session can be begun once more.
    if (s->exitRequested) {
        queueState(session, XR_SESSION_STATE_EXITING);
    } else if (state().autoReady) {
        if (state().readyPolls == 0)
            queueState(session, XR_SESSION_STATE_READY);
        else
            state().scheduled.push_back({SIMXR_EVENT_READY, state().readyPolls, session});
    }
    return e.ret(success(*s));
}

// The request does not end the session. It sets the flag that endSession reads later and arranges
// for STOPPING; the session keeps running until the application calls xrEndSession.
XRAPI_ATTR XrResult XRAPI_CALL requestExitSession(XrSession session)
{
    Entry e("xrRequestExitSession", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!s->running)
        return e.violation(XR_ERROR_SESSION_NOT_RUNNING, "xrRequestExitSession while the session is not running");
    // A repeated request succeeds but does nothing more, so STOPPING is not queued or scheduled
    // twice.
    if (!s->exitRequested) {
        s->exitRequested = true;
        // A delay of 0 queues STOPPING now, SIMXR_NEVER leaves the request without a STOPPING
        // event from here, and another value goes into the schedule as its count.
        const unsigned int delay = state().exitStoppingPolls;
        if (delay == 0)
            queueState(session, XR_SESSION_STATE_STOPPING);
        else if (delay != SIMXR_NEVER)
            state().scheduled.push_back({SIMXR_EVENT_STOP, delay, session});
    }
    return e.ret(success(*s));
}

XRAPI_ATTR XrResult XRAPI_CALL enumerateReferenceSpaces(XrSession session, uint32_t capacity, uint32_t* count,
                                                        XrReferenceSpaceType* types)
{
    Entry e("xrEnumerateReferenceSpaces", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    // The list is built afresh on each call, since the stage and local floor types depend on
    // settings held in the state and in the instance.
    std::vector<XrReferenceSpaceType> list;
    for (XrReferenceSpaceType t : {XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL,
                                   XR_REFERENCE_SPACE_TYPE_STAGE, XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR})
        if (offered(*s, t))
            list.push_back(t);
    if (!count)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "the count output must not be null");
    *count = uint32_t(list.size());
    // A capacity of 0 asks for the count alone, so types is not touched and may be null.
    if (capacity == 0)
        return e.ret(success(*s));
    // The count has already been written here, so a caller whose array is too small still learns
    // the size it needs. With the stage offered but not the local floor, the count is 3, and a
    // capacity of 2 fails with 3 in the output.
    if (capacity < list.size())
        return e.violation(XR_ERROR_SIZE_INSUFFICIENT, "capacity is less than the count");
    memcpy(types, list.data(), list.size() * sizeof list[0]);
    return e.ret(success(*s));
}

XRAPI_ATTR XrResult XRAPI_CALL createReferenceSpace(XrSession session, const XrReferenceSpaceCreateInfo* info,
                                                    XrSpace* space)
{
    Entry e("xrCreateReferenceSpace", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!info || !space || info->type != XR_TYPE_REFERENCE_SPACE_CREATE_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a create info of type XR_TYPE_REFERENCE_SPACE_CREATE_INFO");
    if (!offered(*s, info->referenceSpaceType))
        return e.violation(XR_ERROR_REFERENCE_SPACE_UNSUPPORTED, "a reference space type the session offers");
    // The pose is checked once, on creation, because locateSpace and locateViews later use the
    // stored space without checking it again.
    if (!validPose(info->poseInReferenceSpace))
        return e.violation(XR_ERROR_POSE_INVALID, "poseInReferenceSpace needs a unit quaternion and a finite position");
    const Handle handle = newHandle(KIND_SPACE);
    // The space remembers its session's handle. That ties it to the session in locateSpace,
    // locateViews and checkProjection, and lets destroySession find it.
    state().spaces[handle] = Space{session, info->referenceSpaceType, info->poseInReferenceSpace};
    *space = handle.as<XrSpace>();
    return e.ret(success(*s));
}

XRAPI_ATTR XrResult XRAPI_CALL destroySpace(XrSpace space)
{
    Entry e("xrDestroySpace", space);
    SIMXR_FORCED(e);
    // erase returns the number of entries removed, so a single call both tests the handle and
    // destroys the space; 0 means that it was not live.
    if (!state().spaces.erase(space))
        return e.violation(XR_ERROR_HANDLE_INVALID, "space is not a live space");
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL locateSpace(XrSpace space, XrSpace base, XrTime time, XrSpaceLocation* location)
{
    Entry e("xrLocateSpace", space);
    SIMXR_FORCED(e);
    auto a = state().spaces.find(space), b = state().spaces.find(base);
    if (a == state().spaces.end() || b == state().spaces.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "space and baseSpace must be live spaces");
    if (a->second.session != b->second.session)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "space and baseSpace must belong to one session");
    if (!location || location->type != XR_TYPE_SPACE_LOCATION)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a location of type XR_TYPE_SPACE_LOCATION");
    if (time <= 0)
        return e.violation(XR_ERROR_TIME_INVALID, "time must be positive");
    // Head tracking matters only if one of the two is the VIEW space. Two spaces that do not
    // follow the head are reported as valid and tracked even while trackingFlags simulates a loss
    // of tracking.
    const bool headInvolved =
        a->second.type == XR_REFERENCE_SPACE_TYPE_VIEW || b->second.type == XR_REFERENCE_SPACE_TYPE_VIEW;
    location->locationFlags =
        headInvolved ? state().trackingFlags
                     : XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
                           XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
    // Both spaces are placed in the room first, then the room is expressed in the base space.
    // Without rotation, a base at x = 1 and a space at x = 3 give a pose at x = 2. The pose is
    // written whatever the flags say.
    location->pose = multiply(inverse(spaceInRoom(b->second, time)), spaceInRoom(a->second, time));
    // at() finds the session because destroySession removes a session's spaces along with it.
    return e.ret(success(state().sessions.at(a->second.session)));
}

// Paces the caller to the next display tick and predicts when the frame will be shown. The
// prediction is kept in the session, where beginFrame takes it over and endFrame compares it with
// the submitted time.
XRAPI_ATTR XrResult XRAPI_CALL waitFrame(XrSession session, const XrFrameWaitInfo* info, XrFrameState* frameState)
{
    Entry e("xrWaitFrame", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (info && info->type != XR_TYPE_FRAME_WAIT_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a wait info of type XR_TYPE_FRAME_WAIT_INFO");
    if (!frameState || frameState->type != XR_TYPE_FRAME_STATE)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a frame state of type XR_TYPE_FRAME_STATE");
    if (!s->running)
        return e.violation(XR_ERROR_SESSION_NOT_RUNNING, "xrWaitFrame while the session is not running");
    // The result of the violation is not returned: the call goes on, and the new wait's prediction
    // replaces the one that was never begun.
    if (s->waited) {
        // A real runtime would block until the frame is begun: on one thread, for ever.
        e.violation(XR_SUCCESS, "xrWaitFrame again before xrBeginFrame of the frame it waited for");
    }
    State& st = state();
    const XrTime t = now();
    // The division rounds down, so this is the first multiple of the period strictly after t. With
    // a period of 10, a t of 25 gives 30, and a t of exactly 30 gives 40, so a wait always moves
    // on.
    const XrTime vsync = (t / displayPeriod() + 1) * displayPeriod();
    // On the manual clock nothing sleeps: the wait itself moves the time forward to the tick.
    if (st.clockMode == SIMXR_CLOCK_MANUAL) {
        st.manualTime = vsync;
    } else {
        // The pacing sleep is outside the lock, so that other calls go on meanwhile.
        e.guard.unlock();
        for (;;) {
            XrTime left;
            {
                // The clock is read under the lock, which is held for this read only and not
                // during the Sleep. The Entry's guard must already be unlocked here, as a
                // std::mutex cannot be locked twice by one thread.
                std::lock_guard<std::mutex> relock(lock());
                left = vsync - now();
            }
            if (left <= 0)
                break;
            // Nanoseconds become whole milliseconds, plus one so that a short rest does not turn
            // into Sleep(0), with at most 20 at a time. For 11,111,111 ns left this sleeps 12 ms;
            // for 50,000,000 it sleeps 20 ms and then reads the clock again.
            Sleep(DWORD(left / 1000000 + 1 > 20 ? 20 : left / 1000000 + 1));
        }
        e.guard.lock();
        // Another thread may have destroyed the session during the sleep, which would leave the
        // old pointer dangling, so the handle is looked up again under the lock before anything is
        // written.
        s = findSession(session);
        if (!s)
            return e.ret(XR_ERROR_SESSION_LOST);
    }
    // The frame is predicted for the tick after the one waited for, and each prediction must be
    // later than the last. With a period of 10 and a vsync of 30 that is 40; if the last
    // prediction was already 40, it becomes 50.
    XrTime predicted = vsync + displayPeriod();
    if (predicted <= s->lastPredicted)
        predicted = s->lastPredicted + displayPeriod();
    s->lastPredicted = predicted;
    s->waitedPredicted = predicted;
    s->waited = true;
    frameState->predictedDisplayTime = predicted;
    // The forced time replaces only what the caller is told, for as many waits as the count says.
    // The session keeps the computed time, so later predictions still rise from it.
    if (st.forcedPredictedCount > 0) {
        --st.forcedPredictedCount;
        frameState->predictedDisplayTime = st.forcedPredictedTime;
    }
    frameState->predictedDisplayPeriod = displayPeriod();
    // In SYNCHRONIZED the frame loop runs but the application is told not to render; the
    // shouldRender setting can only withhold rendering, not grant it in another state.
    frameState->shouldRender =
        (s->state == XR_SESSION_STATE_VISIBLE || s->state == XR_SESSION_STATE_FOCUSED) && st.shouldRender;
    return e.ret(success(*s));
}

XRAPI_ATTR XrResult XRAPI_CALL beginFrame(XrSession session, const XrFrameBeginInfo* info)
{
    Entry e("xrBeginFrame", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (info && info->type != XR_TYPE_FRAME_BEGIN_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a begin info of type XR_TYPE_FRAME_BEGIN_INFO");
    if (!s->running)
        return e.violation(XR_ERROR_SESSION_NOT_RUNNING, "xrBeginFrame while the session is not running");
    if (!s->waited)
        return e.violation(XR_ERROR_CALL_ORDER_INVALID, "xrBeginFrame without a successful xrWaitFrame");
    // The wait is used up, so each begin needs a wait of its own.
    s->waited = false;
    // Beginning while a frame is still open drops that frame and opens the new one. The call
    // succeeds with XR_FRAME_DISCARDED, which takes the place of the usual success code.
    const bool discarded = s->frameOpen;
    s->frameOpen = true;
    // The prediction is copied because the next xrWaitFrame may come before this frame's end.
    // After wait (40), begin, wait (50), the end must still be compared with 40.
    s->begunPredicted = s->waitedPredicted;
    if (discarded)
        return e.ret(XR_FRAME_DISCARDED);
    return e.ret(success(*s));
}

// Checks one projection layer; records it into `frame`. XR_SUCCESS or the error.
XrResult checkProjection(Entry& e, const Session& s, Handle session, const XrCompositionLayerProjection& layer,
                         SimXrFrame& frame, bool first)
{
    auto space = state().spaces.find(layer.space);
    if (layer.space == XR_NULL_HANDLE)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a projection layer needs a space");
    if (space == state().spaces.end() || space->second.session != session)
        return e.violation(XR_ERROR_HANDLE_INVALID, "the layer's space is not a live space of the session");
    if (layer.viewCount != 2 || !layer.views)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a stereo projection layer has exactly 2 views");
    // Only the first layer goes into the record; later layers go through the same checks but leave
    // the frame's space and views as they are.
    if (first) {
        frame.space = layer.space;
        frame.spaceType = space->second.type;
        frame.spacePose = space->second.pose;
        frame.layerFlags = layer.layerFlags;
        frame.viewCount = layer.viewCount;
    }
    for (uint32_t i = 0; i < 2; ++i) {
        const XrCompositionLayerProjectionView& v = layer.views[i];
        if (v.type != XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW)
            return e.violation(XR_ERROR_VALIDATION_FAILURE, "views of type XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW");
        // The view is recorded before its checks, so a refused frame still shows what was
        // submitted for it. An imageIndex of -1 stays in place unless a released image is found
        // below.
        if (first) {
            frame.views[i].pose = v.pose;
            frame.views[i].fov = v.fov;
            frame.views[i].swapchain = v.subImage.swapchain;
            frame.views[i].imageRect = v.subImage.imageRect;
            frame.views[i].imageArrayIndex = v.subImage.imageArrayIndex;
            frame.views[i].imageIndex = -1;
        }
        if (v.subImage.swapchain == XR_NULL_HANDLE)
            return e.violation(XR_ERROR_HANDLE_INVALID, "a view needs a swapchain");
        auto chain = state().swapchains.find(v.subImage.swapchain);
        if (chain == state().swapchains.end() || chain->second.session != session)
            return e.violation(XR_ERROR_HANDLE_INVALID, "the view's swapchain is not a live swapchain of the session");
        const Swapchain& c = chain->second;
        if (c.lastReleased < 0)
            return e.violation(XR_ERROR_LAYER_INVALID, "a swapchain with no released image");
        if (first)
            frame.views[i].imageIndex = c.lastReleased;
        // The sums are made in 64 bits, since an offset near the int32 limit plus an extent would
        // overflow. Touching the edge is allowed: in an image 100 wide, offset 40 with width 60
        // passes and width 61 fails.
        const XrRect2Di& r = v.subImage.imageRect;
        if (r.offset.x < 0 || r.offset.y < 0 || r.extent.width <= 0 || r.extent.height <= 0 ||
            int64_t(r.offset.x) + r.extent.width > int64_t(c.width) ||
            int64_t(r.offset.y) + r.extent.height > int64_t(c.height))
            return e.violation(XR_ERROR_SWAPCHAIN_RECT_INVALID, "the image rectangle must lie inside the image");
        if (v.subImage.imageArrayIndex != 0)
            return e.violation(XR_ERROR_VALIDATION_FAILURE, "imageArrayIndex beyond the swapchain's array size (1)");
        if (!validPose(v.pose))
            return e.violation(XR_ERROR_POSE_INVALID, "a view pose needs a unit quaternion and a finite position");
        const XrFovf& f = v.fov;
        // The finite tests are needed beside the comparisons, because a comparison with NaN is
        // false and would let it through.
        if (!isfinite(f.angleLeft) || !isfinite(f.angleRight) || !isfinite(f.angleUp) || !isfinite(f.angleDown) ||
            f.angleLeft >= f.angleRight || f.angleDown >= f.angleUp)
            return e.violation(XR_ERROR_VALIDATION_FAILURE, "a field of view with left < right and down < up");
    }
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL endFrame(XrSession session, const XrFrameEndInfo* info)
{
    Entry e("xrEndFrame", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!info || info->type != XR_TYPE_FRAME_END_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "an end info of type XR_TYPE_FRAME_END_INFO");
    State& st = state();
    SimXrFrame frame{};
    frame.session = session;
    frame.displayTime = info->displayTime;
    frame.predictedDisplayTime = s->begunPredicted;
    frame.blendMode = info->environmentBlendMode;
    frame.layerCount = info->layerCount;
    // Every exit from here on passes through finish, so failed frames are recorded too, with their
    // result. The cap stops the record from growing without end; frames beyond it are still
    // checked and answered as usual.
    auto finish = [&](XrResult r) {
        frame.result = r;
        if (st.frames.size() < 200000)
            st.frames.push_back(frame);
        return r;
    };
    if (!s->running)
        return finish(e.violation(XR_ERROR_SESSION_NOT_RUNNING, "xrEndFrame while the session is not running"));
    if (!s->frameOpen)
        return finish(e.violation(XR_ERROR_CALL_ORDER_INVALID, "xrEndFrame without a begun frame"));
    // The frame is over whatever the result (OpenXR 10.4: a failed end drops it).
    s->frameOpen = false;
    if (info->displayTime <= 0)
        return finish(e.violation(XR_ERROR_TIME_INVALID, "displayTime must be positive"));
    // A different time is noted but does not fail the frame, which goes on with the time the
    // caller gave.
    if (info->displayTime != s->begunPredicted)
        e.violation(XR_SUCCESS, "displayTime should be the frame's predictedDisplayTime");
    if (info->environmentBlendMode != XR_ENVIRONMENT_BLEND_MODE_OPAQUE)
        return finish(e.violation(XR_ERROR_ENVIRONMENT_BLEND_MODE_UNSUPPORTED, "the only blend mode is OPAQUE"));
    if (info->layerCount > SIMXR_MAX_LAYERS)
        return finish(e.violation(XR_ERROR_LAYER_LIMIT_EXCEEDED, "at most maxLayerCount layers"));
    if (info->layerCount > 0 && !info->layers)
        return finish(e.violation(XR_ERROR_LAYER_INVALID, "layerCount > 0 needs a layer array"));
    // With a layerCount of 0 the loop does not run, so a frame without layers is valid. The type
    // is tested before the cast, because only a projection layer has the structure checkProjection
    // reads.
    for (uint32_t i = 0; i < info->layerCount; ++i) {
        const XrCompositionLayerBaseHeader* layer = info->layers[i];
        if (!layer || layer->type != XR_TYPE_COMPOSITION_LAYER_PROJECTION)
            return finish(e.violation(XR_ERROR_LAYER_INVALID, "each layer must be a projection layer"));
        XrResult r = checkProjection(e, *s, session, *reinterpret_cast<const XrCompositionLayerProjection*>(layer),
                                     frame, i == 0);
        if (r != XR_SUCCESS)
            return finish(r);
    }
    ++s->framesEnded;
    // Only a frame that passed every check reaches this point, so at() finds both swapchains. The
    // texels taken are those of the first layer's views, the only ones the frame records.
    if (info->layerCount > 0 && st.texelCapture) {
        for (int v = 0; v < 2; ++v) {
            const Swapchain& c = st.swapchains.at(frame.views[v].swapchain);
            st.frameTexels[v] = c.releasedTexels;
            st.frameTexelSize[v][0] = int(c.width);
            st.frameTexelSize[v][1] = int(c.height);
        }
    }
    return e.ret(finish(success(*s)));
}

XRAPI_ATTR XrResult XRAPI_CALL locateViews(XrSession session, const XrViewLocateInfo* info, XrViewState* viewState,
                                           uint32_t capacity, uint32_t* count, XrView* views)
{
    Entry e("xrLocateViews", session);
    SIMXR_FORCED(e);
    Session* s = findSession(session);
    if (!s)
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!info || info->type != XR_TYPE_VIEW_LOCATE_INFO || !viewState || viewState->type != XR_TYPE_VIEW_STATE ||
        !count)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a locate info, a view state and a count of their types");
    if (info->viewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return e.violation(XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED, "the only view configuration is stereo");
    if (s->running && info->viewConfigurationType != s->viewConfiguration)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "the view configuration the session began with");
    auto space = state().spaces.find(info->space);
    if (space == state().spaces.end() || space->second.session != session)
        return e.violation(XR_ERROR_HANDLE_INVALID, "space is not a live space of the session");
    if (info->displayTime <= 0)
        return e.violation(XR_ERROR_TIME_INVALID, "displayTime must be positive");
    *count = 2;
    // A call that asks only for the count returns here, before the view state or a view is
    // written.
    if (capacity == 0)
        return e.ret(success(*s));
    if (capacity < 2 || !views)
        return e.violation(XR_ERROR_SIZE_INSUFFICIENT, "room for the two views");
    // Both types are tested before either view is filled, so a wrong one leaves the view state and
    // the views as they were.
    for (uint32_t i = 0; i < 2; ++i)
        if (views[i].type != XR_TYPE_VIEW)
            return e.violation(XR_ERROR_VALIDATION_FAILURE, "each view's type must be preset to XR_TYPE_VIEW");
    const XrPosef base = inverse(spaceInRoom(space->second, info->displayTime));
    const XrPosef head = headAt(info->displayTime);
    // trackingFlags serves both locateSpace and this call, unless viewFlagsSet gives the views
    // flags of their own.
    viewState->viewStateFlags = state().viewFlagsSet ? state().viewFlags : state().trackingFlags;
    for (int i = 0; i < 2; ++i) {
        // Read from right to left, this takes the eye into the head, the head into the room and
        // the room into the requested space. Both eyes share one head pose, taken at displayTime,
        // so they belong to the same moment.
        views[i].pose = multiply(base, multiply(head, eyeInHead(i)));
        views[i].fov = eyeFov(i);
    }
    return e.ret(success(*s));
}

} // namespace

// Takes the session's swapchains and spaces down with it, so that no entry is left naming a
// session that is gone. An unknown handle is harmless at the last step, as erasing a missing key
// does nothing.
void destroySession(Handle session)
{
    State& s = state();
    // The handles are gathered first and destroyed in a second loop, because removing an entry
    // from the map while the range loop stands on it would invalidate its iterator.
    std::vector<Handle> chains;
    for (auto& [h, c] : s.swapchains)
        if (c.session == session)
            chains.push_back(h);
    for (Handle h : chains)
        destroySwapchain(h);
    // erase returns the iterator after the removed entry, so the loop steps forward itself only
    // when it keeps one.
    for (auto it = s.spaces.begin(); it != s.spaces.end();)
        it = it->second.session == session ? s.spaces.erase(it) : std::next(it);
    s.sessions.erase(session);
}

PFN_xrVoidFunction sessionFunction(const char* name)
{
    struct Named {
        const char* name;
        PFN_xrVoidFunction function;
    };
// The cast gives functions of different signatures one common pointer type for the table; the
// caller has to cast back to the real type before calling.
#define SIMXR_NAMED(n, f) \
    { \
        n, reinterpret_cast<PFN_xrVoidFunction>(f) \
    }
    // The functions are local to this file, so an entry point can be reached by name only if it is
    // listed here.
    static const Named table[] = {
        SIMXR_NAMED("xrCreateSession", createSession),
        SIMXR_NAMED("xrDestroySession", destroySessionEntry),
        SIMXR_NAMED("xrBeginSession", beginSession),
        SIMXR_NAMED("xrEndSession", endSession),
        SIMXR_NAMED("xrRequestExitSession", requestExitSession),
        SIMXR_NAMED("xrEnumerateReferenceSpaces", enumerateReferenceSpaces),
        SIMXR_NAMED("xrCreateReferenceSpace", createReferenceSpace),
        SIMXR_NAMED("xrDestroySpace", destroySpace),
        SIMXR_NAMED("xrLocateSpace", locateSpace),
        SIMXR_NAMED("xrWaitFrame", waitFrame),
        SIMXR_NAMED("xrBeginFrame", beginFrame),
        SIMXR_NAMED("xrEndFrame", endFrame),
        SIMXR_NAMED("xrLocateViews", locateViews),
    };
#undef SIMXR_NAMED
    for (const Named& n : table)
        if (!strcmp(n.name, name))
            return n.function;
    // Null tells the caller that the name is not one of this table's; the match is exact,
    // including upper and lower case.
    return nullptr;
}

} // namespace simxr
