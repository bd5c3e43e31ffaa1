// The instance and the system: XR_KHR_opengl_enable on API 1.1, or 1.0 for a
// runtime that knows no 1.1 (SteamVR refuses XR_CURRENT_API_VERSION), the
// head-mounted system and what the session needs to know of it up front.
#include <openxr/openxr_reflection.h>

#include <stdlib.h>
#include <string.h>

#include "platform/environment.h"
#include "platform/openxr/openxr_parts.h"
#include "platform/openxr/openxr_runtime.h"

namespace openxr {

namespace {

bool extensionOffered(const XrExtensionProperties* offered, uint32_t count, const char* name)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!strcmp(offered[i].extensionName, name))
            return true;
    return false;
}

XrResult createWith(OpenXrRuntime& xr, XrVersion apiVersion, const char* const* extensions, uint32_t count)
{
    XrInstanceCreateInfo info = {XR_TYPE_INSTANCE_CREATE_INFO};
    strcpy(info.applicationInfo.applicationName, "ZarnikVR");
    info.applicationInfo.applicationVersion = 1;
    info.applicationInfo.apiVersion = apiVersion;
    info.enabledExtensionCount = count;
    info.enabledExtensionNames = extensions;
    return xrCreateInstance(&info, &xr.instance);
}

// Where the loader looks, in its order: XR_RUNTIME_JSON when not elevated, else the
// active runtime of this process's registry view.
void findManifest(char* manifest, DWORD size)
{
    manifest[0] = '\0';
    if (!processIsElevated()) {
        if (readEnvironmentVariable("XR_RUNTIME_JSON", manifest, size) == EnvironmentValue::set && manifest[0])
            return;
        manifest[0] = '\0';
    }
    DWORD bytes = size - 1;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Khronos\\OpenXR\\1", "ActiveRuntime", RRF_RT_REG_SZ, nullptr,
                     manifest, &bytes) != ERROR_SUCCESS)
        manifest[0] = '\0';
    manifest[size - 1] = '\0';
}

// The loader makes its logger on its first call, once per process, and that logger
// writes the loader's errors to the host's stderr unless XR_LOADER_DEBUG is "none"
// then. The library logs nothing: that first call sees "none", unless a developer
// has set a value of their own, and the host's environment is as it was afterwards.
void makeLoaderLoggerQuiet()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    wchar_t value[2];
    if (readEnvironmentVariable(L"XR_LOADER_DEBUG", value, 2) != EnvironmentValue::unset)
        return;
    SetEnvironmentVariableW(L"XR_LOADER_DEBUG", L"none");
    uint32_t count = 0;
    xrEnumerateApiLayerProperties(0, &count, nullptr);
    SetEnvironmentVariableW(L"XR_LOADER_DEBUG", nullptr);
}

} // namespace

bool createInstance(OpenXrRuntime& xr, OpenXrFailure& failure)
{
    makeLoaderLoggerQuiet();
    // A 1.0 runtime offers LOCAL_FLOOR only through its extension. Start-up only:
    // the list is made and freed here.
    uint32_t count = 0;
    XrResult r = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
    XrExtensionProperties* offered = nullptr;
    if (XR_SUCCEEDED(r) && count > 0) {
        offered = static_cast<XrExtensionProperties*>(calloc(count, sizeof *offered));
        if (!offered)
            count = 0; // then no extension counts as offered
        for (uint32_t i = 0; i < count; ++i)
            offered[i].type = XR_TYPE_EXTENSION_PROPERTIES;
        if (offered)
            r = xrEnumerateInstanceExtensionProperties(nullptr, count, &count, offered);
    }
    const bool openGl = XR_SUCCEEDED(r) && extensionOffered(offered, count, XR_KHR_OPENGL_ENABLE_EXTENSION_NAME);
    const bool localFloor = XR_SUCCEEDED(r) && extensionOffered(offered, count, XR_EXT_LOCAL_FLOOR_EXTENSION_NAME);
    free(offered);
    if (XR_FAILED(r)) {
        failure = {"xrEnumerateInstanceExtensionProperties", r};
        return false;
    }
    if (!openGl) {
        failure = {"xrEnumerateInstanceExtensionProperties", XR_ERROR_EXTENSION_NOT_PRESENT};
        return false;
    }

    const char* extensions[] = {XR_KHR_OPENGL_ENABLE_EXTENSION_NAME, XR_EXT_LOCAL_FLOOR_EXTENSION_NAME};
    xr.apiVersion = XR_API_VERSION_1_1;
    xr.localFloorExtension = false;
    r = createWith(xr, xr.apiVersion, extensions, 1);
    if (r == XR_ERROR_API_VERSION_UNSUPPORTED) {
        xr.apiVersion = XR_API_VERSION_1_0;
        xr.localFloorExtension = localFloor;
        r = createWith(xr, xr.apiVersion, extensions, xr.localFloorExtension ? 2 : 1);
    }
    if (XR_FAILED(r)) {
        xr.instance = XR_NULL_HANDLE;
        failure = {"xrCreateInstance", r};
        return false;
    }
    xr.properties = {XR_TYPE_INSTANCE_PROPERTIES};
    xrGetInstanceProperties(xr.instance, &xr.properties);
    findManifest(xr.manifest, sizeof xr.manifest);
    return true;
}

bool getSystem(OpenXrRuntime& xr, OpenXrFailure& failure)
{
    XrSystemGetInfo info = {XR_TYPE_SYSTEM_GET_INFO};
    info.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    XrResult r = xrGetSystem(xr.instance, &info, &xr.system);
    if (XR_FAILED(r)) {
        failure = {"xrGetSystem", r};
        return false;
    }

    OfferedList<XrViewConfigurationView> views;
    r = enumerateAll(
        views,
        [&](uint32_t capacity, uint32_t* count, XrViewConfigurationView* items) {
            return xrEnumerateViewConfigurationViews(xr.instance, xr.system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO,
                                                     capacity, count, items);
        },
        XrViewConfigurationView{XR_TYPE_VIEW_CONFIGURATION_VIEW});
    if (XR_FAILED(r) || views.count != 2) {
        failure = {"xrEnumerateViewConfigurationViews",
                   XR_FAILED(r) ? r : XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED};
        return false;
    }
    XrSystemProperties properties = {XR_TYPE_SYSTEM_PROPERTIES};
    xrGetSystemProperties(xr.instance, xr.system, &properties);
    for (int eye = 0; eye < 2; ++eye) {
        uint32_t w = views.items[eye].recommendedImageRectWidth, h = views.items[eye].recommendedImageRectHeight;
        // Never beyond what a swapchain may be, never empty.
        const uint32_t maxW = properties.graphicsProperties.maxSwapchainImageWidth;
        const uint32_t maxH = properties.graphicsProperties.maxSwapchainImageHeight;
        if (maxW && w > maxW)
            w = maxW;
        if (maxH && h > maxH)
            h = maxH;
        xr.recommendedWidth[eye] = w ? static_cast<int>(w) : 1;
        xr.recommendedHeight[eye] = h ? static_cast<int>(h) : 1;
    }

    // Opaque where offered (every PC headset), else the runtime's first choice.
    OfferedList<XrEnvironmentBlendMode> modes;
    r = enumerateAll(
        modes,
        [&](uint32_t capacity, uint32_t* count, XrEnvironmentBlendMode* items) {
            return xrEnumerateEnvironmentBlendModes(xr.instance, xr.system, XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO,
                                                    capacity, count, items);
        },
        XR_ENVIRONMENT_BLEND_MODE_OPAQUE);
    if (XR_FAILED(r)) {
        failure = {"xrEnumerateEnvironmentBlendModes", r};
        return false;
    }
    xr.blendMode = modes.count > 0 ? modes.items[0] : XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    for (uint32_t i = 0; i < modes.count; ++i)
        if (modes.items[i] == XR_ENVIRONMENT_BLEND_MODE_OPAQUE)
            xr.blendMode = modes.items[i];
    return true;
}

bool integrityIsElevated(DWORD integrityLevel) { return integrityLevel > SECURITY_MANDATORY_MEDIUM_RID; }

bool processIsElevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    unsigned char buffer[64];
    DWORD size = 0;
    bool high = false;
    if (GetTokenInformation(token, TokenIntegrityLevel, buffer, sizeof buffer, &size)) {
        const TOKEN_MANDATORY_LABEL* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer);
        const DWORD count = *GetSidSubAuthorityCount(label->Label.Sid);
        high = count > 0 && integrityIsElevated(*GetSidSubAuthority(label->Label.Sid, count - 1));
    }
    CloseHandle(token);
    return high;
}

const char* resultName(XrResult result)
{
    switch (result) {
#define ZARNIK_XR_RESULT_NAME(name, value) \
    case name: \
        return #name;
        XR_LIST_ENUM_XrResult(ZARNIK_XR_RESULT_NAME)
#undef ZARNIK_XR_RESULT_NAME
            default : return "XR_UNKNOWN_RESULT";
    }
}

} // namespace openxr
