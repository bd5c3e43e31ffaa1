// A DLL that links the static OpenXR loader, as ZarnikVR.dll will: the import check
// runs on it.
#include <openxr/openxr.h>

extern "C" __declspec(dllexport) int zarnik_openxr_probe(void)
{
    XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
    XrInstance instance = XR_NULL_HANDLE;
    PFN_xrVoidFunction f = nullptr;
    xrGetInstanceProcAddr(XR_NULL_HANDLE, "xrEnumerateInstanceExtensionProperties", &f);
    return int(xrCreateInstance(&info, &instance));
}
