// A prefix where no OpenXR runtime is registered: the loader finds none.
#include <openxr/openxr.h>

#include <gtest/gtest.h>

#include <stdio.h>

TEST(OpenXrAbsent, CreateInstanceFindsNoRuntime)
{
    XrInstanceCreateInfo info{XR_TYPE_INSTANCE_CREATE_INFO};
    snprintf(info.applicationInfo.applicationName, sizeof info.applicationInfo.applicationName, "zarnik-absent");
    info.applicationInfo.apiVersion = XR_API_VERSION_1_1;
    XrInstance instance = XR_NULL_HANDLE;
    EXPECT_EQ(xrCreateInstance(&info, &instance), XR_ERROR_RUNTIME_UNAVAILABLE);
}
