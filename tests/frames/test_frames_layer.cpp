// The layer submitFrame hands the simulated headset, with the natives linked in so
// that it can be held against what VrBridgeState stored: the eye poses and sample
// time of getEyeTransforms, the eyes' own swap chains, and the frame index.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <GL/gl.h>
#include <GL/glext.h>

#include "gl/eye_render_targets.h"
#include "tests/support/eye_window_session.h"
#include "gl/gl_function_table.h"
#include "bridge/vr_bridge_state.h"
#include "tests/support/linked_natives.h"
#include "tests/support/sim_view.h"

namespace {

// The layer's poses are held against the stored ones byte for byte: the same seven
// floats in the same order.
static_assert(sizeof(VrPose) == sizeof(ovrPosef) && offsetof(VrPose, position) == offsetof(ovrPosef, Position));

// Binds the natives linked into this program rather than loading the library, so the vrBridgeState
// the tests read is the very object the host's calls write. The two windows differ in shape, 640 x
// 360 and 300 x 500.
[[maybe_unused]] ::testing::Environment* const session = ::testing::AddGlobalTestEnvironment(new EyeWindowSession(
    [](jnihost::JavaHost& host) { host.bindNatives(linkedNatives()); }, {0, 700, 640, 360}, {700, 700, 300, 500},
    [](jnihost::JavaHost&) {
        // A head turned and off the origin, so that both eye poses are non-trivial
        // and differ from each other.
        const ovrPosef head = {{0.0f, 0.3826834f, 0.0f, 0.9238795f}, {0.4f, 1.6f, -0.3f}};
        // The quaternion holds the sine and cosine of 22.5 degrees, which is a turn of 45 degrees
        // about the vertical axis.
        simhmd_SetHeadPose(&head);
        simhmd_SetTimeStepPerEndFrame(0.011);
    }));

// Every test here shares the one running session, so frame indices carry on from test to test;
// expectations are therefore relative to an index read during the test.
class SubmittedLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.clearRecords();
        simhmd_ClearCalls();
    }
    void TearDown() override
    {
        // A forced result or a raised quit flag would otherwise outlive its test and reach the
        // next one through the shared session.
        simhmd_SetEndFrameResult(ovrSuccess);
        simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_QUIT, 0);
        EXPECT_EQ(host.violationReport(), "");
    }

    // The frameIndex of the last ovr_BeginFrame the runtime saw.
    static long long lastBegunFrame()
    {
        // Stays -1 when no begin was recorded since SetUp cleared the calls; otherwise later calls
        // overwrite earlier ones, so the newest wins.
        long long index = -1;
        for (const SimHmdCall& call : simCalls())
            if (call.id == SIMHMD_ovr_BeginFrame)
                index = call.frameIndex;
        return index;
    }

    jnihost::JavaHost& host = *EyeWindowSession::current->host;
};

TEST_F(SubmittedLayer, carriesTheStoredEyePosesAndSampleTimeOnTheEyesOwnChains)
{
    host.getEyeTransforms();
    const long long begun = lastBegunFrame();
    host.submitFrame();

    const SimHmdFrame frame = lastSimFrame();
    EXPECT_EQ(frame.frameIndex, begun);
    EXPECT_EQ(frame.session, vrBridgeState.hmdSession);
    EXPECT_EQ(frame.layerCount, 1u);
    EXPECT_EQ(frame.hasViewScaleDesc, 0);
    EXPECT_EQ(frame.anomalies, 0u) << "the runtime saw frame calls out of order";
    const ovrLayerEyeFov& layer = frame.layers[0];
    EXPECT_EQ(layer.Header.Type, ovrLayerType_EyeFov);
    EXPECT_EQ(layer.Header.Flags, static_cast<unsigned>(ovrLayerFlag_TextureOriginAtBottomLeft));
    EXPECT_EQ(layer.SensorSampleTime, vrBridgeState.sensorSampleTime);
    EXPECT_GT(layer.SensorSampleTime, 0.0);
    EXPECT_NE(std::memcmp(&vrBridgeState.eyePoses[0], &vrBridgeState.eyePoses[1], sizeof(VrPose)), 0);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        EXPECT_EQ(layer.ColorTexture[eye], vrBridgeState.eyeColorTargets[eye]->swapChain);
        EXPECT_GE(frame.committedIndex[0][eye], 0) << "the chain was not committed before the frame ended";
        // Metres, unscaled, bit for bit.
        EXPECT_EQ(std::memcmp(&layer.RenderPose[eye], &vrBridgeState.eyePoses[eye], sizeof(ovrPosef)), 0);
    }
}

class EndFrameResults : public SubmittedLayer, public ::testing::WithParamInterface<ovrResult> { };

// Plain success, a success code other than ovrSuccess, and an error: the index must advance for
// all three.
INSTANTIATE_TEST_SUITE_P(Forced, EndFrameResults,
                         ::testing::Values(ovrSuccess, ovrSuccess_NotVisible, ovrError_TextureSwapChainInvalid));

TEST_P(EndFrameResults, frameIndexAdvancesByOneAfterEveryEndFrameAndTheNextFrameUsesIt)
{
    simhmd_SetEndFrameResult(GetParam());
    host.getEyeTransforms();
    // Read between begin and end. If it is 7, the frame must end as 7, the stored index become 8,
    // and the next begin use 8.
    const long long index = vrBridgeState.frameIndex;

    host.submitFrame();

    EXPECT_EQ(lastSimFrame().frameIndex, index);
    EXPECT_EQ(lastSimFrame().result, GetParam());
    EXPECT_EQ(vrBridgeState.frameIndex, index + 1);
    simhmd_SetEndFrameResult(ovrSuccess);
    host.getEyeTransforms();
    EXPECT_EQ(lastBegunFrame(), index + 1);
    // Ends the frame begun just above, so that the next test does not start with one still open.
    host.submitFrame();
}

TEST_F(SubmittedLayer, afterAQuitRequestStillEndsAFrameWithThePreviousPosesAndAdvancesTheIndex)
{
    host.getEyeTransforms();
    host.submitFrame();
    const VrPose earlier[2] = {vrBridgeState.eyePoses[0], vrBridgeState.eyePoses[1]};
    const long long index = vrBridgeState.frameIndex;
    simhmd_SetStatusFlag(SIMHMD_STATUS_SHOULD_QUIT, 1);

    host.getEyeTransforms();
    host.submitFrame();

    const SimHmdFrame frame = lastSimFrame();
    EXPECT_EQ(frame.frameIndex, index);
    EXPECT_EQ(vrBridgeState.frameIndex, index + 1);
    for (int eye = 0; eye < 2; ++eye)
        EXPECT_EQ(std::memcmp(&frame.layers[0].RenderPose[eye], &earlier[eye], sizeof(ovrPosef)), 0);
}

// Needs the GL context current on the test's own thread, since it queries the binding directly
// after submitFrame.
TEST_F(SubmittedLayer, leavesTheRightEyesFramebufferBoundWithNothingAttached)
{
    host.getEyeTransforms();
    host.submitFrame();

    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), vrBridgeState.eyeColorTargets[ovrEye_Right]->framebuffer);
    for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT}) {
        GLint type = -1;
        // The query acts on whichever framebuffer is bound, so it speaks for the right eye only
        // because of the binding check above.
        currentGlFunctionTable->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                                                      GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        EXPECT_EQ(type, GL_NONE) << "attachment 0x" << std::hex << attachment;
    }
}

} // namespace
