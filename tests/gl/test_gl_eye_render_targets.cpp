// EyeColorTarget and EyeDepthBuffer on the simulated headset's swap chains, made and
// reached through the vendor's side of the runtime seam as the bridge does it, in
// the module's own GlWindow context, as vrInit leaves it.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <vector>

#include "gl/eye_render_targets.h"
#include "gl/gl_function_table.h"
#include "gl/gl_window.h"
#include "simhmd/simhmd_control.h"

namespace {

// The session the targets belong to, as vrInit hands it to them.
ovrSession session = nullptr;

// Writes the file's own session, so targets made later belong to the new handle. The ASSERTs leave
// only this function: a caller runs on after a failure here, which the test still records.
void openSession()
{
    ovrInitParams params = {};
    params.Flags = ovrInit_RequestVersion | ovrInit_MixedRendering | ovrInit_FocusAware;
    params.RequestedMinorVersion = 19;
    ASSERT_TRUE(OVR_SUCCESS(ovr_Initialize(&params)));
    ovrGraphicsLuid luid = {};
    ASSERT_TRUE(OVR_SUCCESS(ovr_Create(&session, &luid)));
}

// Once for the program, as vrInit does it: a session, then the module's context.
struct HeadsetAndContext : ::testing::Environment {
    // The order matters: chains need an open session, and createContext needs the window made just
    // before it. The context stays current on this thread for the tests that follow.
    void SetUp() override
    {
        simhmd_Reset();
        openSession();
        ASSERT_TRUE(glWindow.createWindow(GetModuleHandleW(nullptr)));
        ASSERT_TRUE(glWindow.createContext(1080, 600));
    }
    // Expects an open session, so a test that closes it must open another before it ends.
    void TearDown() override
    {
        ovr_Destroy(session);
        ovr_Shutdown();
    }
};
// Registered while statics are initialised, so before the tests run. GoogleTest owns the object
// and deletes it; the variable exists only to make the call happen.
[[maybe_unused]] ::testing::Environment* const headsetAndContext =
    ::testing::AddGlobalTestEnvironment(new HeadsetAndContext);

// As vrInit makes an eye's target: the runtime's chain, each texture sampled by
// setEyeTextureSampling, then the target.
class ChainTarget : public EyeColorTarget {
public:
    // chainOf runs before the base is constructed, which is possible because it is static. The ::
    // is needed: a plain session here would name the base's own member, not yet set.
    explicit ChainTarget(VrSize size) : EyeColorTarget(::session, chainOf(size), size.width, size.height) { }

    // As submitFrame takes the texture to write now and hands it back.
    void bind(const EyeDepthBuffer& depth)
    {
        // The one-argument bind hides the base's, hence the qualified call. Here session is the
        // target's member, the handle it was constructed with, even if the file's has changed
        // since.
        EyeColorTarget::bind(libovrRuntime.acquireImage(session, swapChain), depth);
    }
    void commit() { libovrRuntime.releaseImage(session, swapChain); }

private:
    // The chain starts out null and its textures are touched only when creation reports success,
    // so a failed creation hands the target a null chain.
    static VrSwapchain chainOf(VrSize size)
    {
        VrSwapchain chain = nullptr;
        int length = 0;
        if (libovrRuntime.createEyeSwapchain(::session, 0, size.width, size.height, &chain, &length)) {
            for (int index = 0; index < length; ++index)
                setEyeTextureSampling(libovrRuntime.swapchainTexture(::session, chain, index));
        }
        return chain;
    }
};

class EyeRenderTargets : public ::testing::Test {
protected:
    // The call log starts empty from here, which the failed-creation test relies on when it counts
    // exactly two calls. The program's session stays in use across this reset.
    void SetUp() override
    {
        ASSERT_NE(wglGetCurrentContext(), nullptr);
        simhmd_Reset();
    }
    // Runs after the test body's locals are gone, so a GL error raised by a target's or depth
    // buffer's destructor is caught here too, as is one from a query helper.
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    // A snapshot, not a live view: after a commit it has to be taken again to see the new count
    // and index.
    static SimHmdSwapChainInfo chainOf(const EyeColorTarget& target)
    {
        SimHmdSwapChainInfo info = {};
        simhmd_GetSwapChainInfo(static_cast<ovrTextureSwapChain>(target.swapChain), &info);
        return info;
    }
    static std::vector<SimHmdCall> calls()
    {
        std::vector<SimHmdCall> log(simhmd_GetCallCount());
        for (unsigned i = 0; i < log.size(); ++i)
            simhmd_GetCall(i, &log[i]);
        return log;
    }
};

// Leaves the texture bound. If the query fails the value stays 0, which is none of the filters or
// wrap modes expected of it.
GLint textureParameter(GLuint texture, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint levelParameter(GLuint texture, GLenum name)
{
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

// The minifying filter matters most: GL's default wants mipmaps, and a texture with level 0 alone
// would then be incomplete and could not be sampled properly.
void expectLinearClampedSampling(GLuint texture)
{
    SCOPED_TRACE(testing::Message() << "texture " << texture);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(textureParameter(texture, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
}

// Asks about whichever framebuffer is bound, so it is meaningful only after bind. It still works
// after unbind because that leaves the framebuffer bound.
GLint attachmentParameter(GLenum attachment, GLenum name)
{
    GLint value = 0;
    currentGlFunctionTable->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, name, &value);
    return value;
}

// For state of a single value only. GL_VIEWPORT writes four integers and would overrun this one,
// so the tests read it into an array.
GLint integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Reads the profile and writes it back with one field changed, so the rest of the simulated
// headset stays as it was. Call it before the chain is made.
void setProfileSwapChainLength(int length)
{
    SimHmdProfile profile = {};
    simhmd_GetProfile(&profile);
    profile.swapChainLength = length;
    simhmd_SetProfile(&profile);
}

TEST_F(EyeRenderTargets, colorTargetIsASrgbChainOfItsSizeOnTheSessionItIsGiven)
{
    ChainTarget target({96, 64});

    EXPECT_EQ(target.session, session);
    ASSERT_NE(target.swapChain, nullptr);
    EXPECT_NE(target.framebuffer, 0u);
    EXPECT_EQ(target.width, 96);
    EXPECT_EQ(target.height, 64);
    const SimHmdSwapChainInfo chain = chainOf(target);
    EXPECT_EQ(chain.session, session);
    EXPECT_EQ(chain.desc.Type, ovrTexture_2D);
    EXPECT_EQ(chain.desc.Format, OVR_FORMAT_R8G8B8A8_UNORM_SRGB);
    EXPECT_EQ(chain.desc.ArraySize, 1);
    EXPECT_EQ(chain.desc.Width, 96);
    EXPECT_EQ(chain.desc.Height, 64);
    EXPECT_EQ(chain.desc.MipLevels, 1);
    EXPECT_EQ(chain.desc.SampleCount, 1);
    EXPECT_EQ(chain.desc.StaticImage, ovrFalse);
    EXPECT_EQ(chain.desc.MiscFlags, 0u);
    EXPECT_EQ(chain.desc.BindFlags, 0u);
}

TEST_F(EyeRenderTargets, everyTextureOfTheChainGetsLinearClampedSampling)
{
    // Has to come before the target, whose constructor makes the chain. The length check below
    // shows that the setting took hold before the loop relies on it.
    setProfileSwapChainLength(5);
    ChainTarget target({32, 32});

    const SimHmdSwapChainInfo chain = chainOf(target);
    ASSERT_EQ(chain.length, 5);
    for (int index = 0; index < chain.length; ++index)
        expectLinearClampedSampling(chain.textures[index]);
}

TEST_F(EyeRenderTargets, aFailedChainCreationLeavesNoChainYetAsksTheLengthAndNamesAFramebuffer)
{
    simhmd_FailSwapChainCreation(1, ovrError_InvalidParameter);
    ChainTarget target({32, 32});

    EXPECT_EQ(target.swapChain, nullptr);
    EXPECT_NE(target.framebuffer, 0u);
    const std::vector<SimHmdCall> log = calls();
    // Guards the indexing below, and also shows that no texture of the missing chain was asked
    // for: creation and the length query are the whole log.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].id, SIMHMD_ovr_CreateTextureSwapChainGL);
    EXPECT_EQ(log[0].result, ovrError_InvalidParameter);
    EXPECT_EQ(log[1].id, SIMHMD_ovr_GetTextureSwapChainLength);
    EXPECT_EQ(log[1].chain, nullptr);
}

struct DepthFormatCase {
    bool floatDepthExtension;
    GLint internalFormat;
    GLint depthType;
};

// Inherits the fixture's SetUp and TearDown, so the context check and the glGetError check cover
// both formats.
class EyeDepthBufferFormat : public EyeRenderTargets, public ::testing::WithParamInterface<DepthFormatCase> { };

TEST_P(EyeDepthBufferFormat, followsTheDepthBufferFloatFlagAndSamplesLinearClamped)
{
    // A reference into the live function table, which the whole program shares. The old value goes
    // back right after the constructor and before any ASSERT can return, so no later test sees the
    // changed flag.
    bool& flag = currentGlFunctionTable->has_GL_ARB_depth_buffer_float;
    const bool loaded = flag;
    flag = GetParam().floatDepthExtension;
    EyeDepthBuffer depth(80, 48);
    flag = loaded;

    ASSERT_NE(depth.texture, 0u);
    EXPECT_EQ(levelParameter(depth.texture, GL_TEXTURE_INTERNAL_FORMAT), GetParam().internalFormat);
    EXPECT_EQ(levelParameter(depth.texture, GL_TEXTURE_DEPTH_TYPE), GetParam().depthType);
    EXPECT_EQ(levelParameter(depth.texture, GL_TEXTURE_WIDTH), 80);
    EXPECT_EQ(levelParameter(depth.texture, GL_TEXTURE_HEIGHT), 48);
    expectLinearClampedSampling(depth.texture);
}

// The flag changes only what the module believes, not what the driver can do: the first case needs
// a context that really takes 32-bit float depth.
INSTANTIATE_TEST_SUITE_P(ByFlag, EyeDepthBufferFormat,
                         ::testing::Values(DepthFormatCase{true, GL_DEPTH_COMPONENT32F, GL_FLOAT},
                                           DepthFormatCase{false, GL_DEPTH_COMPONENT24, GL_UNSIGNED_NORMALIZED}));

// Fills the chain's textures with a colour a clear must replace.
void soil(const SimHmdSwapChainInfo& chain, int width, int height)
{
    const std::vector<unsigned> colour(width * height, 0xFFFFFFFFu);
    // Every texture is filled, not just the current one, so the test does not depend on which of
    // them bind attaches.
    for (int index = 0; index < chain.length; ++index) {
        glBindTexture(GL_TEXTURE_2D, chain.textures[index]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    }
}

TEST_F(EyeRenderTargets, bindDrawsIntoTheCurrentTextureWithTheDepthTextureAndAnImageLessEyeIsClearedWhole)
{
    const int width = 96, height = 64;
    ChainTarget target({width, height});
    EyeDepthBuffer depth(width, height);
    const SimHmdSwapChainInfo chain = chainOf(target);
    soil(chain, width, height);
    // A viewport unlike the target's in all four numbers, so the values checked below can only
    // come from bind.
    glViewport(3, 4, 5, 6);

    target.bind(depth);

    EXPECT_EQ(integer(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebuffer));
    EXPECT_EQ(integer(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebuffer));
    // The snapshot was taken before bind, but currentIndex still holds: only a commit moves the
    // chain on, and none has happened.
    EXPECT_EQ(attachmentParameter(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(chain.textures[chain.currentIndex]));
    EXPECT_EQ(attachmentParameter(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(depth.texture));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);

    // As submitFrame leaves an eye whose window gave no image.
    target.clearAround(0, 0);
    // Starts out non-zero, so a glReadPixels that wrote nothing could not pass for a cleared eye.
    std::vector<unsigned> colour(width * height, 0x12345678u);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
    EXPECT_EQ(colour, std::vector<unsigned>(width * height, 0u)) << "colour not cleared to (0, 0, 0, 0)";
}

TEST_F(EyeRenderTargets, unbindLeavesTheFramebufferBoundWithNothingAttached)
{
    ChainTarget target({32, 32});
    EyeDepthBuffer depth(32, 32);
    target.bind(depth);

    target.unbind();

    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(target.framebuffer));
    // The type is asked for, not the name, as it is the query that may be made of an empty
    // attachment point.
    EXPECT_EQ(attachmentParameter(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
    EXPECT_EQ(attachmentParameter(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
}

TEST_F(EyeRenderTargets, eachCommitMovesTheChainOnAndTheNextFrameDrawsIntoTheNextTexture)
{
    ChainTarget target({32, 32});
    EyeDepthBuffer depth(32, 32);
    const SimHmdSwapChainInfo chain = chainOf(target);
    // With a single texture the next one would be the same one, and the test would show nothing.
    ASSERT_GE(chain.length, 2);

    // Runs one frame past the length to see the chain wrap: with three textures, frames 0, 1, 2
    // and 3 draw into textures 0, 1, 2 and 0.
    for (int frame = 0; frame <= chain.length; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        target.bind(depth);
        EXPECT_EQ(attachmentParameter(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
                  static_cast<GLint>(chain.textures[frame % chain.length]));
        target.unbind();
        target.commit();
        const SimHmdSwapChainInfo now = chainOf(target);
        EXPECT_EQ(now.commitCount, static_cast<unsigned>(frame + 1));
        EXPECT_EQ(now.lastCommittedIndex, frame % chain.length);
    }
}

TEST_F(EyeRenderTargets, eyesOfDifferentSizesEachGetChainDepthAndViewportOfTheirOwnSize)
{
    // Width and height differ within each size and between the two, so swapped dimensions or a
    // size kept from the first eye would show.
    const VrSize sizes[2] = {{1344, 1600}, {1328, 1584}};
    for (const VrSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        ChainTarget target(size);
        EyeDepthBuffer depth(target.width, target.height);
        const SimHmdSwapChainInfo chain = chainOf(target);
        for (int index = 0; index < chain.length; ++index) {
            EXPECT_EQ(levelParameter(chain.textures[index], GL_TEXTURE_WIDTH), size.width);
            EXPECT_EQ(levelParameter(chain.textures[index], GL_TEXTURE_HEIGHT), size.height);
        }
        EXPECT_EQ(levelParameter(depth.texture, GL_TEXTURE_WIDTH), size.width);
        EXPECT_EQ(levelParameter(depth.texture, GL_TEXTURE_HEIGHT), size.height);

        target.bind(depth);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], size.width);
        EXPECT_EQ(viewport[3], size.height);
        // Checked while both textures are attached: it shows that GL accepts the sRGB colour and
        // the depth texture together.
        EXPECT_EQ(currentGlFunctionTable->glCheckFramebufferStatus(GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        target.unbind();
    }
}

TEST_F(EyeRenderTargets, bindAfterTheRuntimeIsShutDownAttachesNoColourTexture)
{
    ChainTarget target({32, 32});
    EyeDepthBuffer depth(32, 32);
    // The target outlives its session here and keeps the old handle, so bind asks a closed runtime
    // for the texture.
    ovr_Destroy(session);
    ovr_Shutdown();

    target.bind(depth);

    EXPECT_EQ(attachmentParameter(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE), GL_NONE);
    // The depth texture is a plain GL object of the module's context, so it is attached as usual
    // without a runtime.
    EXPECT_EQ(attachmentParameter(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME),
              static_cast<GLint>(depth.texture));
    target.unbind();
    // Gives the environment's TearDown, and any test run after this one, a session again.
    openSession();
}

} // namespace
