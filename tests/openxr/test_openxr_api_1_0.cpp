// A runtime that knows only OpenXR 1.0 refuses the library's 1.1 instance with
// XR_ERROR_API_VERSION_UNSUPPORTED; the library retries with 1.0 and reaches the
// floor through XR_EXT_local_floor, or STAGE where that is missing.
//
// This program runs without the core-validation layer: the 1.1.47 layer turns the
// runtime's XR_ERROR_API_VERSION_UNSUPPORTED into XR_ERROR_INITIALIZATION_FAILED,
// which hides the very result the retry is made for.
#include "tests/openxr/openxr_host.h"

namespace {

using RuntimeOfApi1_0 = OpenXrHost;

TEST_F(RuntimeOfApi1_0, getsA1_0InstanceAndFramesOnTheFloor)
{
    ASSERT_EQ(getenv("XR_ENABLE_API_LAYERS"), nullptr);
    simxr_SetMaxApiVersion(XR_API_VERSION_1_0);
    host.vrInit(100);
    EXPECT_FALSE(host.pendingException().has_value());
    EXPECT_EQ(callsOf("xrCreateInstance"), 2) << "1.1 refused, then 1.0";
    frame();
    const SimXrFrame f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.spaceType, XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR);
    EXPECT_EQ(f.layerCount, 1u);
}

} // namespace
