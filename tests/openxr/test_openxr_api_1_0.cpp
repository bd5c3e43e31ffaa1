// A runtime that knows only OpenXR 1.0 refuses the library's 1.1 instance with
// XR_ERROR_API_VERSION_UNSUPPORTED; the library retries with 1.0 and reaches the
// floor through XR_EXT_local_floor, or STAGE where that is missing, or LOCAL with
// the floor the default eye height below the start where neither is.
//
// This program runs without the core-validation layer: the 1.1.47 layer turns the
// runtime's XR_ERROR_API_VERSION_UNSUPPORTED into XR_ERROR_INITIALIZATION_FAILED,
// which hides the very result the retry is made for.
#include "tests/openxr/openxr_host.h"

namespace {

struct FloorCase {
    const char* name;
    bool localFloorExtension;
    bool stage;
    XrReferenceSpaceType type;
    float originHeight; // the library's space in its type's own frame
};

class RuntimeOfApi1_0 : public OpenXrHost, public ::testing::WithParamInterface<FloorCase> { };

INSTANTIATE_TEST_SUITE_P(
    Floors, RuntimeOfApi1_0,
    ::testing::Values(FloorCase{"localFloorExtension", true, true, XR_REFERENCE_SPACE_TYPE_LOCAL_FLOOR, 0.0f},
                      FloorCase{"stageWithoutTheExtension", false, true, XR_REFERENCE_SPACE_TYPE_STAGE, 0.0f},
                      FloorCase{"localAlone", false, false, XR_REFERENCE_SPACE_TYPE_LOCAL, -1.675f}),
    [](const ::testing::TestParamInfo<FloorCase>& info) { return info.param.name; });

TEST_P(RuntimeOfApi1_0, getsA1_0InstanceAndFramesOnTheFloor)
{
    const FloorCase& c = GetParam();
    ASSERT_EQ(getenv("XR_ENABLE_API_LAYERS"), nullptr);
    simxr_SetMaxApiVersion(XR_API_VERSION_1_0);
    simxr_SetLocalFloorExtension(c.localFloorExtension);
    simxr_SetStageSupported(c.stage);
    setHead(0.4f, 1.7f, -0.3f, 30.0f);
    host.vrInit(100);
    EXPECT_FALSE(host.pendingException().has_value());
    EXPECT_EQ(callsOf("xrCreateInstance"), 2) << "1.1 refused, then 1.0";
    frame();
    const SimXrFrame f = lastFrame();
    EXPECT_EQ(f.result, XR_SUCCESS);
    EXPECT_EQ(f.spaceType, c.type);
    ASSERT_EQ(f.layerCount, 1u);
    expectPose(f.spacePose, {yawQuaternion(30.0f), {0.4f, c.originHeight, -0.3f}}, "the library's space");
    // The eyes stand at the head's height above the floor, wherever the type's origin is.
    EXPECT_NEAR(f.views[0].pose.position.y, 1.7f, 1e-4f);
    EXPECT_NEAR(f.views[0].pose.position.x, -0.032f, 1e-4f);
}

} // namespace
