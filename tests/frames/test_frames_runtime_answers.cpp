// What the bridge does with the answers a runtime may give through the runtime seam
// that the vendor's never gives (OpenXR's do): no frame to begin yet, nothing to
// render this frame, no texture to write now, the session lost at a frame's end.
// The vendor's table with one operation replaced at a time, over the simulated
// headset, with the natives linked in.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include "gl/eye_render_targets.h"
#include "tests/support/eye_window_session.h"
#include "tests/support/linked_natives.h"
#include "tests/support/sim_view.h"
#include "bridge/vr_bridge_state.h"

namespace {

[[maybe_unused]] ::testing::Environment* const session = ::testing::AddGlobalTestEnvironment(new EyeWindowSession(
    [](jnihost::JavaHost& host) { host.bindNatives(linkedNatives()); }, {0, 700, 320, 240}, {400, 700, 240, 320}));

VrRuntime scripted;

class RuntimeAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripted = libovrRuntime;
        host.clearRecords();
        simhmd_ClearCalls();
    }
    void TearDown() override
    {
        use(libovrRuntime);
        vrBridgeState.displayLost = false;
        EXPECT_EQ(host.violationReport(), "");
    }

    static void use(const VrRuntime& runtime) { vrBridgeState.runtime = &runtime; }

    std::vector<std::string> hostMethods() const
    {
        std::vector<std::string> methods;
        for (const jnihost::HostCall& call : host.hostCalls())
            methods.push_back(call.method);
        return methods;
    }

    jnihost::JavaHost& host = *EyeWindowSession::current->host;
};

TEST_F(RuntimeAnswers, noFrameToBeginYetLeavesTheHostsTransformsAndBeginsNoFrame)
{
    scripted.pollStatus = [](VrSession session, VrSessionStatus* status) {
        libovrRuntime.pollStatus(session, status);
        status->frameToBegin = false;
    };
    use(scripted);
    const long long index = vrBridgeState.frameIndex;

    host.getEyeTransforms();

    // The requests and the input are still served; no pose is asked, no frame begun.
    EXPECT_EQ(simCallNames(), (std::vector<std::string>{"ovr_GetSessionStatus", "ovr_GetInputState"}));
    EXPECT_EQ(hostMethods(), std::vector<std::string>{});
    EXPECT_EQ(vrBridgeState.frameIndex, index);
}

TEST_F(RuntimeAnswers, nothingToRenderTouchesNoImageAndEndsTheFrameWithNoLayer)
{
    host.getEyeTransforms();
    scripted.shouldRender = [](VrSession) { return false; };
    use(scripted);
    simhmd_ClearCalls();
    const long long index = vrBridgeState.frameIndex;

    host.submitFrame();

    EXPECT_EQ(simCallNames(), std::vector<std::string>{"ovr_EndFrame"});
    EXPECT_EQ(lastSimFrame().layerCount, 0u);
    EXPECT_EQ(lastSimFrame().frameIndex, index);
    EXPECT_EQ(vrBridgeState.frameIndex, index + 1);
}

TEST_F(RuntimeAnswers, noTextureToWriteCopiesNothingHandsBothBackAndShowsEachWholeTexture)
{
    host.getEyeTransforms();
    scripted.acquireImage = [](VrSession, VrSwapchain) { return 0u; };
    use(scripted);
    simhmd_ClearCalls();

    host.submitFrame();

    EXPECT_EQ(simCallNames(),
              (std::vector<std::string>{"ovr_CommitTextureSwapChain", "ovr_CommitTextureSwapChain", "ovr_EndFrame"}));
    const SimHmdFrame frame = lastSimFrame();
    ASSERT_EQ(frame.layerCount, 1u);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const EyeColorTarget& target = *vrBridgeState.eyeColorTargets[eye];
        const ovrRecti& viewport = frame.layers[0].Viewport[eye];
        EXPECT_EQ(viewport.Pos.x, 0);
        EXPECT_EQ(viewport.Pos.y, 0);
        EXPECT_EQ(viewport.Size.w, target.width);
        EXPECT_EQ(viewport.Size.h, target.height);
    }
}

// The eye whose target draws into `chain`.
int eyeOfChain(VrSwapchain chain) { return vrBridgeState.eyeColorTargets[0]->swapChain == chain ? 0 : 1; }

// Texels no window of the fixture shows: a texture still holding them was not
// written since.
const uint32_t unwritten = 0x5A3C961Eu;

void markTexture(GLuint texture, int eye)
{
    const EyeColorTarget& target = *vrBridgeState.eyeColorTargets[eye];
    const std::vector<uint32_t> texels(static_cast<size_t>(target.width) * target.height, unwritten);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

bool stillMarked(GLuint texture, int eye)
{
    const EyeColorTarget& target = *vrBridgeState.eyeColorTargets[eye];
    std::vector<uint32_t> texels(static_cast<size_t>(target.width) * target.height);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels.front() == unwritten && texels.back() == unwritten;
}

// What the runtime saw of a frame's images: its calls in order, and at each call
// whether the other eye's texture had been written since it was taken.
struct ImageEvents {
    std::vector<std::string> calls;
    GLuint textures[2] = {};
} imageEvents;

TEST_F(RuntimeAnswers, bothEyesImagesAreTakenBeforeTheFirstUploadAndHandedBackAfterTheLast)
{
    host.getEyeTransforms();
    imageEvents = ImageEvents();
    scripted.acquireImage = [](VrSession session, VrSwapchain chain) {
        const int eye = eyeOfChain(chain);
        std::string call = "take eye " + std::to_string(eye);
        if (eye == 1)
            call += stillMarked(imageEvents.textures[0], 0) ? ", eye 0 unwritten" : ", eye 0 written";
        const GLuint texture = libovrRuntime.acquireImage(session, chain);
        markTexture(texture, eye);
        imageEvents.textures[eye] = texture;
        imageEvents.calls.push_back(call);
        return texture;
    };
    scripted.releaseImage = [](VrSession session, VrSwapchain chain) {
        const int eye = eyeOfChain(chain);
        std::string call = "hand back eye " + std::to_string(eye);
        if (eye == 0)
            call += stillMarked(imageEvents.textures[1], 1) ? ", eye 1 unwritten" : ", eye 1 written";
        imageEvents.calls.push_back(call);
        libovrRuntime.releaseImage(session, chain);
    };
    use(scripted);
    simhmd_ClearCalls();

    host.submitFrame();

    EXPECT_EQ(imageEvents.calls, (std::vector<std::string>{"take eye 0", "take eye 1, eye 0 unwritten",
                                                           "hand back eye 0, eye 1 written", "hand back eye 1"}));
    // The vendor's: each image read before the first upload, committed after the last.
    EXPECT_EQ(simCallNames(),
              (std::vector<std::string>{"ovr_GetTextureSwapChainCurrentIndex", "ovr_GetTextureSwapChainBufferGL",
                                        "ovr_GetTextureSwapChainCurrentIndex", "ovr_GetTextureSwapChainBufferGL",
                                        "ovr_CommitTextureSwapChain", "ovr_CommitTextureSwapChain", "ovr_EndFrame"}));
    EXPECT_EQ(lastSimFrame().layerCount, 1u);
}

TEST_F(RuntimeAnswers, aSessionLostAtAFramesEndIsAQuitRequestOnEveryLaterCall)
{
    scripted.endFrame = [](VrSession session, long long index, const VrFrameLayer* layer) {
        libovrRuntime.endFrame(session, index, layer);
        return false;
    };
    use(scripted);
    host.getEyeTransforms();
    host.submitFrame();
    use(libovrRuntime);
    host.clearRecords();
    simhmd_ClearCalls();

    host.getEyeTransforms();
    host.getEyeTransforms();

    EXPECT_EQ(hostMethods(), (std::vector<std::string>{"quitVR", "quitVR"}));
    EXPECT_EQ(simCallNames(), (std::vector<std::string>{"ovr_GetSessionStatus", "ovr_GetSessionStatus"}));
}

} // namespace
