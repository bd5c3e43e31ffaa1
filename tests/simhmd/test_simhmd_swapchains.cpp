// Swap chains as real GL textures in the caller's context: creation, the current
// index moving on at each commit, committed pixels read back, failures on request,
// destruction, and the layers of a submitted frame naming them.
#include <windows.h>

#include <GL/gl.h>

#include <string.h>

#include <vector>

#include "tests/simhmd/simhmd_fixture.h"

#ifndef GL_SRGB8_ALPHA8
// The Windows gl.h stops at OpenGL 1.1, which has no sRGB texture formats.
#define GL_SRGB8_ALPHA8 0x8C43
#endif

namespace {

// A hidden window with a plain WGL context, current while a test runs.
class GlContext {
public:
    // The steps depend on each other: the pixel format must be set on the device context before a
    // GL context can be created from it. No step is checked here; a failure anywhere ends with
    // current() false, which SetUp asserts.
    GlContext()
    {
        WNDCLASSW windowClass = {};
        // Gives the window a device context of its own for its whole life, so the pixel format and
        // the GL context stay tied to the same one.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"SimHmdSwapChainTest";
        // The class stays registered for the process, so this fails from the second test on; the
        // result is ignored because the window is created by class name and finds the existing
        // class.
        RegisterClassW(&windowClass);
        window_ = CreateWindowW(L"SimHmdSwapChainTest", L"swap chains", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
        dc_ = GetDC(window_);
        PIXELFORMATDESCRIPTOR format = {};
        format.nSize = sizeof format;
        format.nVersion = 1;
        format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        format.iPixelType = PFD_TYPE_RGBA;
        format.cColorBits = 32;
        SetPixelFormat(dc_, ChoosePixelFormat(dc_, &format), &format);
        context_ = wglCreateContext(dc_);
        wglMakeCurrent(dc_, context_);
    }
    ~GlContext()
    {
        // Undone in reverse: the context is released before it is deleted, and the device context
        // goes back before its window is destroyed.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context_);
        ReleaseDC(window_, dc_);
        DestroyWindow(window_);
    }
    // Without the null check a failed creation would pass as current, since wglGetCurrentContext()
    // also returns null when there is no context.
    bool current() const { return context_ && wglGetCurrentContext() == context_; }
    HDC dc() const { return dc_; }
    HGLRC context() const { return context_; }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
    HGLRC context_ = nullptr;
};

// A description the runtime accepts. The refusal tests change one field of it at a time, so each
// refusal can be put down to that field.
ovrTextureSwapChainDesc eyeDesc(int width, int height)
{
    ovrTextureSwapChainDesc desc = {};
    desc.Type = ovrTexture_2D;
    desc.Format = OVR_FORMAT_R8G8B8A8_UNORM_SRGB;
    desc.ArraySize = 1;
    desc.Width = width;
    desc.Height = height;
    desc.MipLevels = 1;
    desc.SampleCount = 1;
    desc.StaticImage = ovrFalse;
    return desc;
}

class SimHmdSwapChains : public SimHmdTest {
protected:
    void SetUp() override
    {
        SimHmdTest::SetUp();
        ASSERT_TRUE(gl.current());
    }

    // Reports a failure but carries on, because ASSERT macros cannot be used in a function that
    // returns a value; the caller then gets a null chain.
    ovrTextureSwapChain create(int width = 40, int height = 30)
    {
        const ovrTextureSwapChainDesc desc = eyeDesc(width, height);
        ovrTextureSwapChain chain = nullptr;
        EXPECT_EQ(ovr_CreateTextureSwapChainGL(session, &desc, &chain), ovrSuccess);
        return chain;
    }

    int currentIndex(ovrTextureSwapChain chain)
    {
        int index = -1;
        EXPECT_EQ(ovr_GetTextureSwapChainCurrentIndex(session, chain, &index), ovrSuccess);
        return index;
    }

    unsigned int buffer(ovrTextureSwapChain chain, int index)
    {
        unsigned int texture = 0;
        EXPECT_EQ(ovr_GetTextureSwapChainBufferGL(session, chain, index, &texture), ovrSuccess);
        return texture;
    }

    // Being a member, the context is created before SetUp and destroyed after TearDown, so it is
    // still current when the teardown shuts the runtime down and its textures are deleted.
    GlContext gl;
};

TEST_F(SimHmdSwapChains, areRealSrgbTexturesOfTheRequestedSizeInTheCurrentContext)
{
    // Creating textures needs bindings of its own, so a texture is bound beforehand to show that
    // the caller's binding is put back.
    GLuint bound = 0;
    glGenTextures(1, &bound);
    glBindTexture(GL_TEXTURE_2D, bound);
    const ovrTextureSwapChain chain = create(1344, 1600);
    ASSERT_NE(chain, nullptr);
    GLint stillBound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &stillBound);
    EXPECT_EQ(GLuint(stillBound), bound) << "the caller's binding is kept";

    int length = 0;
    ASSERT_EQ(ovr_GetTextureSwapChainLength(session, chain, &length), ovrSuccess);
    EXPECT_EQ(length, 3);
    std::vector<unsigned int> names;
    for (int i = 0; i < length; ++i) {
        const unsigned int texture = buffer(chain, i);
        EXPECT_TRUE(glIsTexture(texture));
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint format = 0, width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(format, GL_SRGB8_ALPHA8);
        EXPECT_EQ(width, 1344);
        EXPECT_EQ(height, 1600);
        // Each buffer must be a texture of its own: a name repeated within the chain would let
        // drawing overwrite a committed image.
        for (unsigned int other : names)
            EXPECT_NE(other, texture);
        names.push_back(texture);
    }
    // The length is the first index past the end. The starting value of 77 shows that the refused
    // call leaves the out-parameter alone.
    unsigned int texture = 77;
    EXPECT_EQ(ovr_GetTextureSwapChainBufferGL(session, chain, length, &texture), ovrError_InvalidParameter);
    EXPECT_EQ(texture, 77u);
}

TEST_F(SimHmdSwapChains, takeTheirLengthFromTheProfile)
{
    SimHmdProfile p = profile();
    // Set before the chain is created, and different from the default length of 3, so the answer
    // can only come from the profile.
    p.swapChainLength = 5;
    simhmd_SetProfile(&p);
    int length = 0;
    ovr_GetTextureSwapChainLength(session, create(), &length);
    EXPECT_EQ(length, 5);
}

TEST_F(SimHmdSwapChains, commitMakesTheCurrentBufferTheCommittedOneAndMovesTheIndexOn)
{
    const ovrTextureSwapChain chain = create();
    // The index wraps at the chain's length of 3. Each commit hands over the buffer that was
    // current before it: the third commits buffer 2 and moves the index back to 0.
    const int expected[] = {0, 1, 2, 0, 1};
    for (int step = 0; step < 5; ++step) {
        EXPECT_EQ(currentIndex(chain), expected[step]) << "before commit " << step;
        ASSERT_EQ(ovr_CommitTextureSwapChain(session, chain), ovrSuccess);
        SimHmdSwapChainInfo info;
        ASSERT_TRUE(simhmd_GetSwapChainInfo(chain, &info));
        EXPECT_EQ(info.lastCommittedIndex, expected[step]);
        EXPECT_EQ(info.commitCount, unsigned(step + 1));
    }
}

TEST_F(SimHmdSwapChains, committedPixelsReadBackAsStoredWithoutSrgbConversion)
{
    const ovrTextureSwapChain chain = create(4, 2);
    // Eight RGBA pixels, 4 * 2 * 4 = 32 bytes. The mid-range values matter most: converted from
    // sRGB to linear, 0x80 would come back as about 0x37, whereas 0x00 and 0xFF would not change.
    unsigned char rgba[]{0x10, 0x20, 0x30, 0x40, 0x80, 0x80, 0x80, 0xFF, 0xFF, 0x00, 0x00,
                         0x01, 0x01, 0x02, 0x03, 0x04, 0xC0, 0xC1, 0xC2, 0xC3, 0x00, 0x00,
                         0x00, 0x00, 0x7F, 0x7F, 0x7F, 0x7F, 0xAA, 0xBB, 0xCC, 0xDD};
    // The pixels must go into the current buffer before the commit, because the commit moves the
    // index on to the next one.
    glBindTexture(GL_TEXTURE_2D, buffer(chain, currentIndex(chain)));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba);

    unsigned char read[sizeof rgba] = {};
    int width = 0, height = 0;
    // An index of -1 asks for the last committed buffer, so it fails until there has been a
    // commit.
    EXPECT_FALSE(simhmd_ReadSwapChainPixels(chain, -1, read, sizeof read, &width, &height)) << "nothing committed yet";
    ASSERT_EQ(ovr_CommitTextureSwapChain(session, chain), ovrSuccess);
    // One byte short is refused, but the size is still reported, so a caller can learn how large a
    // buffer to bring.
    EXPECT_FALSE(simhmd_ReadSwapChainPixels(chain, -1, read, sizeof read - 1, &width, &height)) << "buffer too small";
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    ASSERT_TRUE(simhmd_ReadSwapChainPixels(chain, -1, read, sizeof read, &width, &height));
    EXPECT_EQ(std::vector<unsigned char>(read, read + sizeof read),
              std::vector<unsigned char>(rgba, rgba + sizeof rgba));
}

TEST_F(SimHmdSwapChains, creationFailsOnRequestForTheNthAttemptOnly)
{
    // The count starts here: the first creation succeeds, the second fails, and the third succeeds
    // again because the request is used up.
    simhmd_FailSwapChainCreation(2, ovrError_MemoryAllocationFailure);
    EXPECT_NE(create(), nullptr);
    const ovrTextureSwapChainDesc desc = eyeDesc(40, 30);
    ovrTextureSwapChain chain = nullptr;
    EXPECT_EQ(ovr_CreateTextureSwapChainGL(session, &desc, &chain), ovrError_MemoryAllocationFailure);
    EXPECT_EQ(chain, nullptr);
    int length = 99;
    EXPECT_EQ(ovr_GetTextureSwapChainLength(session, chain, &length), ovrError_InvalidParameter);
    EXPECT_EQ(length, 99) << "a null chain has no length to report";
    EXPECT_NE(create(), nullptr);
}

TEST_F(SimHmdSwapChains, creationNeedsACurrentContextAndADescriptionItSupports)
{
    struct DescCase {
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(ovrTextureSwapChainDesc&);
        ovrResult result;
    };
    const DescCase cases[] = {
        {[](ovrTextureSwapChainDesc& d) { d.Type = ovrTexture_Cube; }, ovrError_InvalidParameter},
        {[](ovrTextureSwapChainDesc& d) { d.Format = static_cast<ovrTextureFormat>(1); }, ovrError_InvalidParameter},
        {[](ovrTextureSwapChainDesc& d) { d.ArraySize = 2; }, ovrError_InvalidParameter},
        {[](ovrTextureSwapChainDesc& d) { d.Width = 0; }, ovrError_InvalidParameter},
        {[](ovrTextureSwapChainDesc& d) { d.SampleCount = 4; }, simhmdError_Unsupported},
    };
    for (const DescCase& c : cases) {
        ovrTextureSwapChainDesc desc = eyeDesc(40, 30);
        c.change(desc);
        ovrTextureSwapChain chain = nullptr;
        EXPECT_EQ(ovr_CreateTextureSwapChainGL(session, &desc, &chain), c.result);
        EXPECT_EQ(chain, nullptr);
    }

    // The description is a good one here, so the missing context is the only reason left to refuse
    // it.
    wglMakeCurrent(nullptr, nullptr);
    const ovrTextureSwapChainDesc desc = eyeDesc(40, 30);
    ovrTextureSwapChain chain = nullptr;
    EXPECT_EQ(ovr_CreateTextureSwapChainGL(session, &desc, &chain), simhmdError_InvalidOperation);
    EXPECT_EQ(chain, nullptr);
    // Put back so that the fixture's teardown runs with the context current, as in the other
    // tests.
    wglMakeCurrent(gl.dc(), gl.context());
}

TEST_F(SimHmdSwapChains, destroyingAChainOrItsSessionDeletesItsTextures)
{
    const ovrTextureSwapChain first = create();
    const ovrTextureSwapChain second = create();
    // The texture names are fetched while both chains are alive. Taking buffer 2 of the second
    // chain also shows that the deletion goes beyond the first buffer.
    const unsigned int firstTexture = buffer(first, 0), secondTexture = buffer(second, 2);
    ovr_DestroyTextureSwapChain(session, first);
    EXPECT_FALSE(glIsTexture(firstTexture));
    EXPECT_EQ(ovr_CommitTextureSwapChain(session, first), ovrError_TextureSwapChainInvalid);

    ovr_Destroy(session);
    EXPECT_FALSE(glIsTexture(secondTexture));
    SimHmdSwapChainInfo info;
    // The record of a chain outlives the chain itself and can still be asked for, now marked as
    // not alive.
    ASSERT_TRUE(simhmd_GetSwapChainInfo(second, &info));
    EXPECT_FALSE(info.alive);
}

TEST_F(SimHmdSwapChains, aSubmittedLayerIsRecordedWholeWithTheBuffersCommittedForIt)
{
    const ovrTextureSwapChain left = create(), right = create();
    // Two commits on the left leave buffer 1 as its last committed one, and one commit on the
    // right leaves buffer 0, so the two eyes cannot be mistaken for each other in the record.
    ovr_CommitTextureSwapChain(session, left);
    ovr_CommitTextureSwapChain(session, left);
    ovr_CommitTextureSwapChain(session, right);

    ovrLayerEyeFov layer = {};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.Header.Flags = ovrLayerFlag_TextureOriginAtBottomLeft;
    layer.ColorTexture[0] = left;
    layer.ColorTexture[1] = right;
    layer.Viewport[1] = {{0, 880}, {1280, 720}};
    layer.Fov[0] = {0.5625f, 0.5625f, 1.0f, 1.0f};
    layer.RenderPose[1] = makePose({0, 0, 0, 1}, {0.032f, 1.6f, 0});
    layer.SensorSampleTime = 100.5;
    const ovrLayerHeader* layers[] = {&layer.Header};
    ovr_WaitToBeginFrame(session, 0);
    ovr_BeginFrame(session, 0);
    ASSERT_EQ(ovr_EndFrame(session, 0, nullptr, layers, 1), ovrSuccess);

    const SimHmdFrame frame = lastFrame();
    EXPECT_EQ(frame.anomalies, 0u);
    EXPECT_EQ(frame.layerCount, 1u);
    // Compares the raw bytes, padding included, so the runtime has to copy the layer as a block
    // and not field by field.
    EXPECT_EQ(memcmp(&frame.layers[0], &layer, sizeof layer), 0);
    // Indexed by layer, then by eye. Only layer 0 was submitted, so the entry for layer 1 holds
    // -1, meaning no buffer.
    EXPECT_EQ(frame.committedIndex[0][0], 1);
    EXPECT_EQ(frame.committedIndex[0][1], 0);
    EXPECT_EQ(frame.committedIndex[1][0], -1);
}

TEST_F(SimHmdSwapChains, aLayerWithAnUncommittedOrForeignChainIsFlagged)
{
    const ovrTextureSwapChain uncommitted = create();
    ovrSession other = nullptr;
    ASSERT_EQ(ovr_Create(&other, nullptr), ovrSuccess);
    const ovrTextureSwapChainDesc desc = eyeDesc(8, 8);
    ovrTextureSwapChain foreign = nullptr;
    ASSERT_EQ(ovr_CreateTextureSwapChainGL(other, &desc, &foreign), ovrSuccess);
    // A live chain is still refused when it is used through a session that did not create it.
    EXPECT_EQ(ovr_CommitTextureSwapChain(session, foreign), ovrError_TextureSwapChainInvalid);

    ovrLayerEyeFov layer = {};
    layer.Header.Type = ovrLayerType_EyeFov;
    layer.ColorTexture[0] = uncommitted;
    const ovrLayerHeader* layers[] = {&layer.Header};
    // An uncommitted chain is only flagged and the frame succeeds, with the second eye's texture
    // left null. The foreign chain added below makes the call itself fail.
    EXPECT_EQ(ovr_EndFrame(session, 0, nullptr, layers, 1), ovrSuccess);
    EXPECT_TRUE(lastFrame().anomalies & SIMHMD_FRAME_UNCOMMITTED_CHAIN);

    layer.ColorTexture[1] = foreign;
    EXPECT_EQ(ovr_EndFrame(session, 1, nullptr, layers, 1), ovrError_TextureSwapChainInvalid);
    EXPECT_TRUE(lastFrame().anomalies & SIMHMD_FRAME_BAD_LAYER);
}

} // namespace
