// Instance, system, events, paths and the reflection strings of the simulated runtime.
#include "simxr/sim_xr.h"

#include <openxr/openxr_reflection.h>

#include <stdio.h>
#include <string.h>

namespace simxr {

namespace {

// One extension the runtime can offer, with the version it reports for it.
struct Extension {
    const char* name;
    uint32_t version;
};
// The order matters: enumerateInstanceExtensionProperties offers a leading part of this array, so
// the local floor extension, which a setting can withdraw, must stay last.
const Extension extensions[] = {{XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_KHR_opengl_enable_SPEC_VERSION},
                                {XR_EXT_LOCAL_FLOOR_EXTENSION_NAME, XR_EXT_local_floor_SPEC_VERSION}};
// The single system id. getSystem hands it out, and checkSystem accepts nothing else; it must
// differ from XR_NULL_SYSTEM_ID, which is 0.
const XrSystemId systemId = 0x5157;

// The two-call idiom (OpenXR 2.11): count only, too small, or fill.
template <typename T, typename Fill>
XrResult enumerate(Entry& e, uint32_t capacity, uint32_t* count, T* items, uint32_t available, Fill fill)
{
    // The count is the one output every form of the call needs, so it is checked first and then
    // written before the capacity is looked at. A caller whose array is too small still learns the
    // size it needs.
    if (!count)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "the count output must not be null");
    *count = available;
    // A capacity of 0 only asks for the count; items may be null or not and is not touched.
    if (capacity == 0)
        return e.ret(XR_SUCCESS);
    if (!items)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a non-zero capacity needs an array");
    // No partial fill: with capacity 1 and 2 available, count becomes 2, the result is
    // XR_ERROR_SIZE_INSUFFICIENT and the array stays as it was.
    if (capacity < available)
        return e.violation(XR_ERROR_SIZE_INSUFFICIENT, "capacity is less than the count");
    // Only the available elements are written, and of those only what fill sets, so type and next
    // of a structure remain the caller's. Elements beyond the count are left alone.
    for (uint32_t i = 0; i < available; ++i)
        fill(items[i], i);
    return e.ret(XR_SUCCESS);
}

// Points into the state's map, so it is valid only while the lock is held and the instance lives.
// Null for a handle that is not a live instance.
Instance* findInstance(XrInstance handle)
{
    auto it = state().instances.find(handle);
    return it == state().instances.end() ? nullptr : &it->second;
}

// Shared check of the calls that take an instance and a system. A failure is already recorded as a
// violation on the caller's entry, so callers return it unchanged. Success is returned bare,
// because the caller's own final result still has to pass through ret, where a pending answer may
// replace it.
XrResult checkSystem(Entry& e, XrInstance instance, XrSystemId system)
{
    if (!findInstance(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (system != systemId)
        return e.violation(XR_ERROR_SYSTEM_INVALID, "systemId is not one xrGetSystem returned");
    return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerateInstanceExtensionProperties(const char* layerName, uint32_t capacity,
                                                                    uint32_t* count, XrExtensionProperties* props)
{
    // This call and createInstance come before there is an instance, so they are recorded with
    // handle 0.
    Entry e("xrEnumerateInstanceExtensionProperties", 0);
    SIMXR_FORCED(e);
    // Null and the empty string both ask for the runtime's own extensions; a real name asks for a
    // layer's.
    if (layerName && layerName[0])
        return e.violation(XR_ERROR_API_LAYER_NOT_PRESENT, "the runtime has no API layers");
    // All capacity elements are checked, even those past the number offered, and before enumerate
    // writes the count. Null props skips the check and is left to enumerate.
    if (props)
        for (uint32_t i = 0; i < capacity; ++i)
            if (props[i].type != XR_TYPE_EXTENSION_PROPERTIES)
                return e.violation(XR_ERROR_VALIDATION_FAILURE, "each element's type must be preset");
    // With the extension switched off only the first array entry is shown, the OpenGL one.
    const uint32_t offered = state().localFloorExtension ? 2 : 1;
    return enumerate(e, capacity, count, props, offered, [](XrExtensionProperties& p, uint32_t i) {
        // snprintf bounds the copy to the field and always terminates it.
        snprintf(p.extensionName, sizeof p.extensionName, "%s", extensions[i].name);
        p.extensionVersion = extensions[i].version;
    });
}

XRAPI_ATTR XrResult XRAPI_CALL createInstance(const XrInstanceCreateInfo* info, XrInstance* instance)
{
    Entry e("xrCreateInstance", 0);
    SIMXR_FORCED(e);
    if (!info || !instance || info->type != XR_TYPE_INSTANCE_CREATE_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a create info of type XR_TYPE_INSTANCE_CREATE_INFO");
    if (!info->applicationInfo.applicationName[0])
        return e.violation(XR_ERROR_NAME_INVALID, "applicationName must not be empty");
    const XrVersion v = info->applicationInfo.apiVersion;
    // The low 32 bits of an XrVersion are the patch number. Dropping them on both sides lets any
    // patch through: 1.0.34 passes a maximum of 1.0.0, while 1.1.0 does not.
    const XrVersion majorMinor = v & ~XrVersion(0xffffffffu);
    // A version or extension the runtime lacks is a normal answer for an application to handle, so
    // these two go through ret and are not logged as violations.
    if (XR_VERSION_MAJOR(v) != 1 || majorMinor > (state().maxApiVersion & ~XrVersion(0xffffffffu)))
        return e.ret(XR_ERROR_API_VERSION_UNSUPPORTED);
    // Filled in locally and stored once every extension has been accepted, so a refused call
    // creates nothing.
    Instance created;
    created.apiVersion = v;
    // LOCAL_FLOOR is part of core OpenXR from 1.1 on, so the flag is set there without the
    // extension; a 1.0 instance gets it only from the loop below.
    created.localFloor = XR_VERSION_MINOR(v) >= 1;
    for (uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
        const char* name = info->enabledExtensionNames[i];
        bool known = false;
        // A null name matches nothing and so ends as an extension that is not present.
        for (const Extension& x : extensions)
            known = known || (name && !strcmp(name, x.name));
        // The array still lists the extension when the setting hides it, so it has to be refused
        // here to agree with what the enumeration offers.
        if (name && !strcmp(name, XR_EXT_LOCAL_FLOOR_EXTENSION_NAME) && !state().localFloorExtension)
            known = false;
        if (!known)
            return e.ret(XR_ERROR_EXTENSION_NOT_PRESENT);
        // The name cannot be null at this point, as a null one has returned above.
        if (!strcmp(name, XR_EXT_LOCAL_FLOOR_EXTENSION_NAME))
            created.localFloor = true;
    }
    const Handle handle = newHandle(KIND_INSTANCE);
    state().instances[handle] = created;
    *instance = handle.as<XrInstance>();
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL destroyInstance(XrInstance instance)
{
    Entry e("xrDestroyInstance", instance);
    SIMXR_FORCED(e);
    if (!findInstance(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    // Children go with their parent (OpenXR 2.7).
    std::vector<Handle> sessions, sets;
    // The handles are gathered first because destroying a child changes the maps; destroyActionSet
    // erases from actionSets, which would invalidate the iterator of a loop still running over it.
    for (auto& [h, s] : state().sessions)
        if (s.instance == instance)
            sessions.push_back(h);
    for (auto& [h, s] : state().actionSets)
        if (s.instance == instance)
            sets.push_back(h);
    for (Handle h : sessions)
        destroySession(h);
    for (Handle h : sets)
        destroyActionSet(h);
    // Must follow the action sets' destruction, which removes their actions. It then drops each
    // binding whose action is gone, including those left by earlier destroyAction calls, and keeps
    // those of other instances, whose actions still live.
    auto& bindings = state().bindings;
    for (auto it = bindings.begin(); it != bindings.end();)
        it = state().actions.count(it->action) ? it + 1 : bindings.erase(it);
    // Last, so the instance exists while its children are taken down. Its undelivered events go
    // with it.
    state().instances.erase(instance);
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL getInstanceProperties(XrInstance instance, XrInstanceProperties* props)
{
    Entry e("xrGetInstanceProperties", instance);
    SIMXR_FORCED(e);
    if (!findInstance(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (!props || props->type != XR_TYPE_INSTANCE_PROPERTIES)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "properties of type XR_TYPE_INSTANCE_PROPERTIES");
    // Name and version are fixed constants of the control header, the same for every instance.
    props->runtimeVersion = SIMXR_RUNTIME_VERSION;
    snprintf(props->runtimeName, sizeof props->runtimeName, "%s", SIMXR_RUNTIME_NAME);
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL pollEvent(XrInstance instance, XrEventDataBuffer* buffer)
{
    Entry e("xrPollEvent", instance);
    SIMXR_FORCED(e);
    Instance* x = findInstance(instance);
    if (!x)
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (!buffer || buffer->type != XR_TYPE_EVENT_DATA_BUFFER)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "the buffer's type must be XR_TYPE_EVENT_DATA_BUFFER");
    // The schedule advances only when this instance has nothing queued, so scheduled events never
    // overtake waiting ones. An event it queues here is delivered by this same poll.
    if (x->events.empty())
        runSchedule();
    // Made-up events come last of all, only when neither the queue nor the schedule had one, so
    // real events still get through during a flood.
    if (x->events.empty() && state().eventFlood)
        queueFloodEvent(instance);
    // A success code that ends the application's polling loop, not a violation.
    if (x->events.empty())
        return e.ret(XR_EVENT_UNAVAILABLE);
    *buffer = x->events.front();
    // The buffer was copied whole above, so the stored event can go. Each call delivers one event,
    // oldest first.
    x->events.pop_front();
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL resultToString(XrInstance instance, XrResult value,
                                              char buffer[XR_MAX_RESULT_STRING_SIZE])
{
    Entry e("xrResultToString", instance);
    SIMXR_FORCED(e);
    if (!findInstance(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    const char* name = nullptr;
    // The reflection header's list macro expands to one case per result code, each setting name to
    // the enumerator's spelling. Codes added to the OpenXR headers are picked up by a rebuild,
    // with no table to maintain here.
    switch (value) {
#define SIMXR_RESULT_NAME(n, v) \
    case v: \
        name = #n; \
        break;
        XR_LIST_ENUM_XrResult(SIMXR_RESULT_NAME)
#undef SIMXR_RESULT_NAME
            default : break;
    }
    // A value without a name is still answered with success, and its sign chooses the text, as
    // OpenXR failures are negative: 12345 gives XR_UNKNOWN_SUCCESS_12345 and -12345 gives
    // XR_UNKNOWN_FAILURE_-12345.
    if (name)
        snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, "%s", name);
    else
        snprintf(buffer, XR_MAX_RESULT_STRING_SIZE, value >= 0 ? "XR_UNKNOWN_SUCCESS_%d" : "XR_UNKNOWN_FAILURE_%d",
                 int(value));
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL structureTypeToString(XrInstance instance, XrStructureType value,
                                                     char buffer[XR_MAX_STRUCTURE_NAME_SIZE])
{
    Entry e("xrStructureTypeToString", instance);
    SIMXR_FORCED(e);
    if (!findInstance(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    const char* name = nullptr;
    // Same scheme as resultToString, over the list of structure types.
    switch (value) {
#define SIMXR_TYPE_NAME(n, v) \
    case v: \
        name = #n; \
        break;
        XR_LIST_ENUM_XrStructureType(SIMXR_TYPE_NAME)
#undef SIMXR_TYPE_NAME
            default : break;
    }
    // Structure types have no success or failure side, so one fallback text serves every unnamed
    // value.
    if (name)
        snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "%s", name);
    else
        snprintf(buffer, XR_MAX_STRUCTURE_NAME_SIZE, "XR_UNKNOWN_STRUCTURE_TYPE_%d", int(value));
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL getSystem(XrInstance instance, const XrSystemGetInfo* info, XrSystemId* system)
{
    Entry e("xrGetSystem", instance);
    SIMXR_FORCED(e);
    if (!findInstance(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (!info || !system || info->type != XR_TYPE_SYSTEM_GET_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a get info of type XR_TYPE_SYSTEM_GET_INFO");
    // Asking for a handheld display, say, is a legal question with a negative answer, so it is not
    // logged as a violation.
    if (info->formFactor != XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY)
        return e.ret(XR_ERROR_FORM_FACTOR_UNSUPPORTED);
    *system = systemId;
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL getSystemProperties(XrInstance instance, XrSystemId system, XrSystemProperties* props)
{
    Entry e("xrGetSystemProperties", instance);
    SIMXR_FORCED(e);
    // checkSystem has already logged a failure on e; passing r through ret or violation again
    // would handle it twice.
    if (XrResult r = checkSystem(e, instance, system); r != XR_SUCCESS)
        return r;
    if (!props || props->type != XR_TYPE_SYSTEM_PROPERTIES)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "properties of type XR_TYPE_SYSTEM_PROPERTIES");
    props->systemId = system;
    props->vendorId = 0x5A56;
    snprintf(props->systemName, sizeof props->systemName, "%s", SIMXR_SYSTEM_NAME);
    // Taken from the settings at the time of the call, and the same limits
    // enumerateViewConfigurationViews reports.
    props->graphicsProperties.maxSwapchainImageWidth = state().maxImageWidth;
    props->graphicsProperties.maxSwapchainImageHeight = state().maxImageHeight;
    props->graphicsProperties.maxLayerCount = SIMXR_MAX_LAYERS;
    props->trackingProperties.orientationTracking = XR_TRUE;
    props->trackingProperties.positionTracking = XR_TRUE;
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL enumerateEnvironmentBlendModes(XrInstance instance, XrSystemId system,
                                                              XrViewConfigurationType viewConfiguration,
                                                              uint32_t capacity, uint32_t* count,
                                                              XrEnvironmentBlendMode* modes)
{
    Entry e("xrEnumerateEnvironmentBlendModes", instance);
    SIMXR_FORCED(e);
    if (XrResult r = checkSystem(e, instance, system); r != XR_SUCCESS)
        return r;
    // Stereo is the only view configuration here. Others are refused before the count is written.
    if (viewConfiguration != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return e.ret(XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED);
    return enumerate(e, capacity, count, modes, 1,
                     [](XrEnvironmentBlendMode& m, uint32_t) { m = XR_ENVIRONMENT_BLEND_MODE_OPAQUE; });
}

XRAPI_ATTR XrResult XRAPI_CALL enumerateViewConfigurations(XrInstance instance, XrSystemId system, uint32_t capacity,
                                                           uint32_t* count, XrViewConfigurationType* types)
{
    Entry e("xrEnumerateViewConfigurations", instance);
    SIMXR_FORCED(e);
    if (XrResult r = checkSystem(e, instance, system); r != XR_SUCCESS)
        return r;
    // The one type listed here is the one the other view configuration calls accept; a second one
    // would have to be added to each of them.
    return enumerate(e, capacity, count, types, 1,
                     [](XrViewConfigurationType& t, uint32_t) { t = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO; });
}

XRAPI_ATTR XrResult XRAPI_CALL getViewConfigurationProperties(XrInstance instance, XrSystemId system,
                                                              XrViewConfigurationType type,
                                                              XrViewConfigurationProperties* props)
{
    Entry e("xrGetViewConfigurationProperties", instance);
    SIMXR_FORCED(e);
    if (XrResult r = checkSystem(e, instance, system); r != XR_SUCCESS)
        return r;
    // The type is judged before props, so an unsupported type with null props reports the type.
    if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return e.ret(XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED);
    if (!props || props->type != XR_TYPE_VIEW_CONFIGURATION_PROPERTIES)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "properties of type XR_TYPE_VIEW_CONFIGURATION_PROPERTIES");
    props->viewConfigurationType = type;
    // Tells the application that it cannot choose its own field of view.
    props->fovMutable = XR_FALSE;
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL enumerateViewConfigurationViews(XrInstance instance, XrSystemId system,
                                                               XrViewConfigurationType type, uint32_t capacity,
                                                               uint32_t* count, XrViewConfigurationView* views)
{
    Entry e("xrEnumerateViewConfigurationViews", instance);
    SIMXR_FORCED(e);
    if (XrResult r = checkSystem(e, instance, system); r != XR_SUCCESS)
        return r;
    if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
        return e.ret(XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED);
    // As with the extension list, every element up to capacity needs its type preset, not just the
    // two that get filled.
    if (views)
        for (uint32_t i = 0; i < capacity; ++i)
            if (views[i].type != XR_TYPE_VIEW_CONFIGURATION_VIEW)
                return e.violation(XR_ERROR_VALIDATION_FAILURE, "each element's type must be preset");
    // Element 0 is the left eye and element 1 the right, the order OpenXR gives stereo views. The
    // recommended sizes are kept per eye and may differ; the maximum is shared.
    return enumerate(e, capacity, count, views, 2, [](XrViewConfigurationView& v, uint32_t eye) {
        v.recommendedImageRectWidth = state().viewWidth[eye];
        v.recommendedImageRectHeight = state().viewHeight[eye];
        v.maxImageRectWidth = state().maxImageWidth;
        v.maxImageRectHeight = state().maxImageHeight;
        // One sample as both recommendation and maximum means no multisampled swapchains are
        // offered.
        v.recommendedSwapchainSampleCount = 1;
        v.maxSwapchainSampleCount = 1;
    });
}

XRAPI_ATTR XrResult XRAPI_CALL getOpenGLGraphicsRequirements(XrInstance instance, XrSystemId system,
                                                             XrGraphicsRequirementsOpenGLKHR* requirements)
{
    Entry e("xrGetOpenGLGraphicsRequirementsKHR", instance);
    SIMXR_FORCED(e);
    if (XrResult r = checkSystem(e, instance, system); r != XR_SUCCESS)
        return r;
    if (!requirements || requirements->type != XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR)
        return e.violation(XR_ERROR_VALIDATION_FAILURE,
                           "requirements of type XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR");
    // The range of OpenGL versions a session's context may have, 1.1 to 4.6.
    requirements->minApiVersionSupported = XR_MAKE_VERSION(1, 1, 0);
    requirements->maxApiVersionSupported = XR_MAKE_VERSION(4, 6, 0);
    // OpenXR demands this query before a session is created, and this flag is the instance's
    // record of it. It is set only when the call succeeds in filling the requirements. The lookup
    // cannot be null: checkSystem found the instance under the same lock.
    findInstance(instance)->graphicsRequirementsQueried = true;
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL stringToPath(XrInstance instance, const char* string, XrPath* path)
{
    Entry e("xrStringToPath", instance);
    SIMXR_FORCED(e);
    if (!findInstance(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    if (!string || !path)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "string and path must not be null");
    // Checked before interning, so a malformed string never enters the table of paths. That table
    // belongs to the whole state, not to one instance.
    if (!validPathString(string))
        return e.violation(XR_ERROR_PATH_FORMAT_INVALID, "a well-formed path (OpenXR 6.2)");
    *path = intern(string);
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL pathToString(XrInstance instance, XrPath path, uint32_t capacity, uint32_t* count,
                                            char* buffer)
{
    Entry e("xrPathToString", instance);
    SIMXR_FORCED(e);
    if (!findInstance(instance))
        return e.violation(XR_ERROR_HANDLE_INVALID, "instance is not a live instance");
    std::string s;
    // Resolving the path comes before any look at the count or buffer, so an unknown path fails
    // even when only the size is asked for.
    if (!pathString(path, &s))
        return e.violation(XR_ERROR_PATH_INVALID, "path is not one xrStringToPath returned");
    // The string goes through the same two-call helper, one character per element, and the count
    // includes the terminator: "/user/hand/left" has 15 characters and reports 16. The last index
    // equals s.size() and writes the '\0'.
    return enumerate(e, capacity, count, buffer, uint32_t(s.size() + 1),
                     [&s](char& c, uint32_t i) { c = i < s.size() ? s[i] : '\0'; });
}

} // namespace

// The counterpart of actionFunction for this part: an exact, case-sensitive match on the OpenXR
// name, or null when another part may have it.
PFN_xrVoidFunction instanceFunction(const char* name)
{
    struct Named {
        const char* name;
        PFN_xrVoidFunction function;
    };
// Defined and undefined around this one table, since the other parts use the same macro name for
// theirs.
#define SIMXR_NAMED(n, f) \
    { \
        n, reinterpret_cast<PFN_xrVoidFunction>(f) \
    }
    // The names are the strings applications ask for; the functions behind them are local to this
    // source and reachable only through this table.
    static const Named table[] = {
        SIMXR_NAMED("xrEnumerateInstanceExtensionProperties", enumerateInstanceExtensionProperties),
        SIMXR_NAMED("xrCreateInstance", createInstance),
        SIMXR_NAMED("xrDestroyInstance", destroyInstance),
        SIMXR_NAMED("xrGetInstanceProperties", getInstanceProperties),
        SIMXR_NAMED("xrPollEvent", pollEvent),
        SIMXR_NAMED("xrResultToString", resultToString),
        SIMXR_NAMED("xrStructureTypeToString", structureTypeToString),
        SIMXR_NAMED("xrGetSystem", getSystem),
        SIMXR_NAMED("xrGetSystemProperties", getSystemProperties),
        SIMXR_NAMED("xrEnumerateEnvironmentBlendModes", enumerateEnvironmentBlendModes),
        SIMXR_NAMED("xrEnumerateViewConfigurations", enumerateViewConfigurations),
        SIMXR_NAMED("xrGetViewConfigurationProperties", getViewConfigurationProperties),
        SIMXR_NAMED("xrEnumerateViewConfigurationViews", enumerateViewConfigurationViews),
        SIMXR_NAMED("xrGetOpenGLGraphicsRequirementsKHR", getOpenGLGraphicsRequirements),
        SIMXR_NAMED("xrStringToPath", stringToPath),
        SIMXR_NAMED("xrPathToString", pathToString),
    };
#undef SIMXR_NAMED
    for (const Named& n : table)
        if (!strcmp(n.name, name))
            return n.function;
    return nullptr;
}

} // namespace simxr
