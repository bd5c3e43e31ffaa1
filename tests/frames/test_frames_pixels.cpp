// End to end through the product library: the host paints its two eye windows with
// GDI, and what the simulated headset got in each eye's committed texture and in the
// layer must be the window itself, upright, unscaled, in the right eye, with its
// colour bytes unchanged, and transparent black around it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "java_host.h"
#include "eye_windows.h"
#include "message_box_probe.h"
#include "sim_view.h"
#include "texture_check.h"

namespace {

const int textureWidth = 1344; // the simulated headset's default eye texture
const int textureHeight = 1600;

HINSTANCE tarnwickWindowInstance = nullptr;

LRESULT CALLBACK noteTarnwickWindow(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        if (!IS_INTRESOURCE(create->lpszClass) && lstrcmpW(create->lpszClass, L"Tarnwick") == 0)
            tarnwickWindowInstance = create->hInstance;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// One library session for the whole program, as a host has it.
struct LibrarySession : ::testing::Environment {
    void SetUp() override
    {
        simhmd_Reset();
        host = new jnihost::JavaHost;
        host->loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
        left = new EyeWindow(0, 680, 1280, 720, leftEyePattern);
        right = new EyeWindow(2048, 680, 720, 1280, rightEyePattern);

        HHOOK hook = SetWindowsHookExW(WH_CBT, noteTarnwickWindow, nullptr, GetCurrentThreadId());
        host->vrInit(100);
        UnhookWindowsHookEx(hook);
        for (const SimHmdCall& call : simCalls())
            if (call.id == SIMHMD_ovr_CreateTextureSwapChainGL)
                (leftChain ? rightChain : leftChain) = call.chain;
    }
    void TearDown() override
    {
        host->vrDestroy();
        delete left;
        delete right;
        delete host;
    }

    static inline jnihost::JavaHost* host = nullptr;
    static inline EyeWindow* left = nullptr;
    static inline EyeWindow* right = nullptr;
    static inline ovrTextureSwapChain leftChain = nullptr;
    static inline ovrTextureSwapChain rightChain = nullptr;
};
[[maybe_unused]] ::testing::Environment* const session = ::testing::AddGlobalTestEnvironment(new LibrarySession);

class EyeWindowsInTheHeadset : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(rightChain, nullptr);
        host->clearRecords();
        left->resize(1280, 720);
        right->resize(720, 1280);
        host->setStaticInt("leftHWND", left->hostHandle());
        host->setStaticInt("rightHWND", right->hostHandle());
    }
    void TearDown() override { EXPECT_EQ(host->violationReport(), ""); }

    // The host's frame: eye transforms, its own drawing, then the submission.
    SimHmdFrame frame()
    {
        host->getEyeTransforms();
        left->paint();
        right->paint();
        host->submitFrame();
        return lastSimFrame();
    }

    static void expectViewport(const ovrRecti& viewport, int x, int y, int w, int h)
    {
        EXPECT_EQ(viewport.Pos.x, x);
        EXPECT_EQ(viewport.Pos.y, y);
        EXPECT_EQ(viewport.Size.w, w);
        EXPECT_EQ(viewport.Size.h, h);
    }

    jnihost::JavaHost* const host = LibrarySession::host;
    EyeWindow* const left = LibrarySession::left;
    EyeWindow* const right = LibrarySession::right;
    const ovrTextureSwapChain leftChain = LibrarySession::leftChain;
    const ovrTextureSwapChain rightChain = LibrarySession::rightChain;
};

TEST_F(EyeWindowsInTheHeadset, theContextWindowIsMadeUnderTheExecutablesModuleNotTheLibrarys)
{
    EXPECT_EQ(tarnwickWindowInstance, GetModuleHandleW(nullptr));
    EXPECT_NE(tarnwickWindowInstance, GetModuleHandleW(L"ZarnikVR.dll"));
}

TEST_F(EyeWindowsInTheHeadset, eachEyesTextureHoldsItsOwnWindowUprightWithItsColourBytesAndTransparentBlackAround)
{
    const SimHmdFrame submitted = frame();
    const ovrLayerEyeFov& layer = submitted.layers[0];
    ASSERT_EQ(layer.ColorTexture[ovrEye_Left], leftChain) << "the left window belongs in the left chain";
    ASSERT_EQ(layer.ColorTexture[ovrEye_Right], rightChain);

    const EyeWindow* windows[2] = {left, right};
    const EyePattern* patterns[2] = {&leftEyePattern, &rightEyePattern};
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const TexturePixels texture = committedPixels(layer.ColorTexture[eye]);
        ASSERT_EQ(texture.width, textureWidth);
        ASSERT_EQ(texture.height, textureHeight);
        const int h = windows[eye]->height();
        // The window's bottom row is texel row 0, its top-left marker at (0, h - 1).
        EXPECT_EQ(texture.at(0, 0) & 0xFFFFFF, patterns[eye]->bottomLeft);
        EXPECT_EQ(texture.at(0, h - 1) & 0xFFFFFF, patterns[eye]->marker);
        EXPECT_EQ(texture.at(0, h), 0u);
        EXPECT_EQ(differencesFromWindow(texture, *windows[eye], fourthByteGdiDelivers(windows[eye]->handle())), "");
    }
}

struct WindowShape {
    const char* name;
    int w, h;
    ovrRecti viewport;
    float upDownTan, leftRightTan;
};

class WindowShapes : public EyeWindowsInTheHeadset, public ::testing::WithParamInterface<WindowShape> {};

INSTANTIATE_TEST_SUITE_P(
    On1344x1600Textures, WindowShapes,
    ::testing::Values(WindowShape{"wide1280x720", 1280, 720, {{0, 880}, {1280, 720}}, 0.5625f, 1.0f},
                      WindowShape{"tall720x1280", 720, 1280, {{0, 320}, {720, 1280}}, 1.0f, 0.5625f},
                      WindowShape{"square800x800", 800, 800, {{0, 800}, {800, 800}}, 1.0f, 1.0f},
                      WindowShape{"largerThanTheTexture2000x1800", 2000, 1800, {{0, -200}, {2000, 1800}}, 0.9f, 1.0f},
                      WindowShape{"exactlyTheTexture1344x1600", 1344, 1600, {{0, 0}, {1344, 1600}}, 1.0f, 0.84f}),
    [](const ::testing::TestParamInfo<WindowShape>& info) { return info.param.name; });

TEST_P(WindowShapes, giveTheLayerTheImageRectangleAndAFieldOfViewOfTheWindowsAspect)
{
    const WindowShape& shape = GetParam();
    left->resize(shape.w, shape.h);
    right->resize(shape.w, shape.h);

    const SimHmdFrame submitted = frame();

    const EyeWindow* windows[2] = {left, right};
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const ovrLayerEyeFov& layer = submitted.layers[0];
        expectViewport(layer.Viewport[eye], shape.viewport.Pos.x, shape.viewport.Pos.y, shape.viewport.Size.w,
                       shape.viewport.Size.h);
        EXPECT_EQ(layer.Fov[eye].UpTan, shape.upDownTan);
        EXPECT_EQ(layer.Fov[eye].DownTan, shape.upDownTan);
        EXPECT_EQ(layer.Fov[eye].LeftTan, shape.leftRightTan);
        EXPECT_EQ(layer.Fov[eye].RightTan, shape.leftRightTan);
        // A larger window is not scaled: only its lower-left part reaches the texture.
        EXPECT_EQ(differencesFromWindow(committedPixels(layer.ColorTexture[eye]), *windows[eye],
                                        fourthByteGdiDelivers(windows[eye]->handle())),
                  "");
    }
}

enum class Loss { ZeroHandle, DestroyedWindow, Minimised };

struct FailedCapture {
    const char* name;
    int eye;
    Loss loss;
};

class FailedCaptures : public EyeWindowsInTheHeadset, public ::testing::WithParamInterface<FailedCapture> {
protected:
    void TearDown() override
    {
        left->restore();
        right->restore();
        EyeWindowsInTheHeadset::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(
    OneEye, FailedCaptures,
    ::testing::Values(FailedCapture{"leftHandleZero", 0, Loss::ZeroHandle},
                      FailedCapture{"rightHandleZero", 1, Loss::ZeroHandle},
                      FailedCapture{"leftWindowDestroyed", 0, Loss::DestroyedWindow},
                      FailedCapture{"rightWindowDestroyed", 1, Loss::DestroyedWindow},
                      FailedCapture{"leftWindowMinimised", 0, Loss::Minimised},
                      FailedCapture{"rightWindowMinimised", 1, Loss::Minimised}),
    [](const ::testing::TestParamInfo<FailedCapture>& info) { return info.param.name; });

TEST_P(FailedCaptures, leaveThatEyeTransparentBlackOverTheWholeTextureAndTheOtherEyeAsItWas)
{
    const int failing = GetParam().eye;
    const int working = 1 - failing;
    EyeWindow* windows[2] = {left, right};
    const char* handleFields[2] = {"leftHWND", "rightHWND"};
    std::unique_ptr<EyeWindow> gone;
    switch (GetParam().loss) {
    case Loss::ZeroHandle:
        host->setStaticInt(handleFields[failing], 0);
        break;
    case Loss::DestroyedWindow:
        gone = std::make_unique<EyeWindow>(1000, 2600, 200, 200, leftEyePattern);
        gone->destroy();
        host->setStaticInt(handleFields[failing], gone->hostHandle());
        break;
    case Loss::Minimised:
        windows[failing]->minimise();
        break;
    }
    const SimHmdFrame before = lastSimFrame();
    simhmd_ClearCalls();

    const SimHmdFrame submitted = frame();

    EXPECT_EQ(submitted.sequence > before.sequence, true) << "the frame was not ended";
    EXPECT_EQ(submitted.frameIndex, before.frameIndex + 1);
    const ovrLayerEyeFov& layer = submitted.layers[0];
    {
        SCOPED_TRACE("the eye whose capture failed");
        expectViewport(layer.Viewport[failing], 0, 0, textureWidth, textureHeight);
        EXPECT_EQ(layer.Fov[failing].UpTan, 1.0f);
        EXPECT_EQ(layer.Fov[failing].DownTan, 1.0f);
        EXPECT_EQ(layer.Fov[failing].LeftTan, 1.0f);
        EXPECT_EQ(layer.Fov[failing].RightTan, 1.0f);
        EXPECT_EQ(differencesFromTransparentBlack(committedPixels(layer.ColorTexture[failing])), "");
        for (const SimHmdCall& call : simCalls()) {
            if (call.id != SIMHMD_ovr_GetRenderDesc2 || call.eye != failing)
                continue;
            EXPECT_TRUE(std::isfinite(call.fov.UpTan) && std::isfinite(call.fov.DownTan) &&
                        std::isfinite(call.fov.LeftTan) && std::isfinite(call.fov.RightTan))
                << "the render description was asked for with an undefined field of view";
        }
    }
    {
        SCOPED_TRACE("the other eye");
        const EyeWindow& window = *windows[working];
        expectViewport(layer.Viewport[working], 0, textureHeight - window.height(), window.width(), window.height());
        EXPECT_EQ(differencesFromWindow(committedPixels(layer.ColorTexture[working]), window,
                                        fourthByteGdiDelivers(window.handle())),
                  "");
    }
}

} // namespace
