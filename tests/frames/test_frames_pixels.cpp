// End to end through the product library: the host paints its two eye windows with
// GDI, and what the simulated headset got in each eye's committed texture and in the
// layer must be the window itself, upright, in the right eye, with its colour bytes
// unchanged, and transparent black around it: unscaled when it fits the texture,
// scaled down whole when it does not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>
#include <memory>
#include <string>

#include "capture/area_filter.h"
#include "tests/support/eye_window_session.h"
#include "tests/support/message_box_probe.h"
#include "tests/support/sim_view.h"
#include "tests/support/texture_check.h"

namespace {

// Runs frames through the loaded library and compares what the simulated headset received with the
// windows that were painted. One global environment sets up the library and both windows, and
// every test shares that session, so the fixture's SetUp puts window sizes and handles back before
// each test. A test resizes a window or spoils its capture, submits a frame, then reads the
// layer's viewport and field of view and the committed textures. Viewport rows count from the top
// of the texture but texel rows from the bottom, so an unscaled image of height h has viewport y
// 1600 - h and fills texel rows 0 to h - 1.
const int textureWidth = 1344; // the simulated headset's default eye texture
const int textureHeight = 1600;

// Written by the hook while vrInit runs and read later by the module test. It stays null if no
// window of that class is created on the hooked thread, which fails that test's first expectation.
HINSTANCE tarnwickWindowInstance = nullptr;

// Windows calls a CBT hook with HCBT_CREATEWND before the window is finished, while the
// CREATESTRUCTW with the caller's instance can still be read. The procedure only notes that
// instance and alters nothing.
LRESULT CALLBACK noteTarnwickWindow(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
        // lpszClass may hold a class atom instead of a string pointer, so the IS_INTRESOURCE test
        // has to come before lstrcmpW, which would otherwise dereference the atom as an address.
        if (!IS_INTRESOURCE(create->lpszClass) && lstrcmpW(create->lpszClass, L"Tarnwick") == 0)
            tarnwickWindowInstance = create->hInstance;
    }
    // The next hook's answer is returned because a nonzero result for HCBT_CREATEWND would stop
    // the window from being created.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

[[maybe_unused]] ::testing::Environment* const session = ::testing::AddGlobalTestEnvironment(
    new EyeWindowSession([](jnihost::JavaHost& host) { host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll")); },
                         {0, 680, 1280, 720}, {2048, 680, 720, 1280}, {},
                         [](jnihost::JavaHost& host) {
                             // A null module with this thread's id makes the hook local to the
                             // thread, so it sees only windows created on the thread that calls
                             // vrInit. It has to be in place before vrInit and is removed straight
                             // after, so windows made later do not reach it.
                             HHOOK hook = SetWindowsHookExW(WH_CBT, noteTarnwickWindow, nullptr, GetCurrentThreadId());
                             host.vrInit(100);
                             UnhookWindowsHookEx(hook);
                         }));

class EyeWindowsInTheHeadset : public ::testing::Test, protected InEyeWindowSession {
protected:
    // Undoes what an earlier test may have left in the shared session: another window size, or a
    // handle field set to zero or to a destroyed window. The fatal assertion comes first, so
    // without a right chain the test body does not run.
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

    static void expectViewport(const ovrRecti& viewport, int x, int y, int w, int h)
    {
        EXPECT_EQ(viewport.Pos.x, x);
        EXPECT_EQ(viewport.Pos.y, y);
        EXPECT_EQ(viewport.Size.w, w);
        EXPECT_EQ(viewport.Size.h, h);
    }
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
        // Row h is the first one above the image, 720 for the left eye and 1280 for the right. All
        // four bytes must be zero there, alpha included.
        EXPECT_EQ(texture.at(0, h), 0u);
        EXPECT_EQ(differencesFromWindow(texture, *windows[eye], fourthByteGdiDelivers(windows[eye]->handle())), "");
    }
}

struct WindowSize {
    const char* name;
    int w, h;
    // Pos.y counts from the top: a 720 high image at the bottom of 1600 rows starts at 1600 - 720
    // = 880. A scaled case takes the smaller of the two ratios: for 2000 x 1800 that is 1344 /
    // 2000 = 0.672, so the height is 1800 * 0.672 = 1209.6, rounded to 1210, and y is 390.
    ovrRecti viewport; // inside the texture, the image's own aspect
    // The longer side gets tangent 1 and the shorter one its share of it, as 720 / 1280 = 0.5625.
    // The ratio is that of the window, not of the rounded viewport: 2000 x 1800 expects 0.9, while
    // 1210 / 1344 would be slightly more.
    float upDownTan, leftRightTan;
    bool expectScaled; // larger than the texture: scaled down whole, filtered
};

class WindowSizes : public EyeWindowsInTheHeadset, public ::testing::WithParamInterface<WindowSize> { };

INSTANTIATE_TEST_SUITE_P(
    On1344x1600Textures, WindowSizes,
    ::testing::Values(WindowSize{"wide1280x720", 1280, 720, {{0, 880}, {1280, 720}}, 0.5625f, 1.0f, false},
                      WindowSize{"tall720x1280", 720, 1280, {{0, 320}, {720, 1280}}, 1.0f, 0.5625f, false},
                      WindowSize{"square800x800", 800, 800, {{0, 800}, {800, 800}}, 1.0f, 1.0f, false},
                      WindowSize{"exactlyTheTexture1344x1600", 1344, 1600, {{0, 0}, {1344, 1600}}, 1.0f, 0.84f, false},
                      // Rows that are no whole number of bands, of a width no whole
                      // number of four-pixel groups; one row alone.
                      WindowSize{"oddSides1343x997", 1343, 997, {{0, 603}, {1343, 997}}, 997.0f / 1343.0f, 1.0f, false},
                      WindowSize{"oneRow1001x1", 1001, 1, {{0, 1599}, {1001, 1}}, 1.0f / 1001.0f, 1.0f, false},
                      WindowSize{"wider2000x1800", 2000, 1800, {{0, 390}, {1344, 1210}}, 0.9f, 1.0f, true},
                      WindowSize{"taller1400x2300", 1400, 2300, {{0, 0}, {974, 1600}}, 1.0f, 1400.0f / 2300.0f, true},
                      WindowSize{
                          "widerOnly1500x1000", 1500, 1000, {{0, 704}, {1344, 896}}, 1000.0f / 1500.0f, 1.0f, true}),
    [](const ::testing::TestParamInfo<WindowSize>& info) { return info.param.name; });

TEST_P(WindowSizes, giveTheLayerTheImageRectangleAndAFieldOfViewOfTheWindowsAspectScaledDownWholeOnlyWhenLarger)
{
    const WindowSize& size = GetParam();
    left->resize(size.w, size.h);
    right->resize(size.w, size.h);

    const SimHmdFrame submitted = frame();

    const EyeWindow* windows[2] = {left, right};
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const ovrLayerEyeFov& layer = submitted.layers[0];
        const ovrRecti& v = size.viewport;
        expectViewport(layer.Viewport[eye], v.Pos.x, v.Pos.y, v.Size.w, v.Size.h);
        // The tangents are compared exactly, without a tolerance, so the table's expected values
        // must be worked out in float, as 997.0f / 1343.0f is.
        EXPECT_EQ(layer.Fov[eye].UpTan, size.upDownTan);
        EXPECT_EQ(layer.Fov[eye].DownTan, size.upDownTan);
        EXPECT_EQ(layer.Fov[eye].LeftTan, size.leftRightTan);
        EXPECT_EQ(layer.Fov[eye].RightTan, size.leftRightTan);
        const TexturePixels texture = committedPixels(layer.ColorTexture[eye]);
        const unsigned char alpha = fourthByteGdiDelivers(windows[eye]->handle());
        if (!size.expectScaled) {
            EXPECT_EQ(differencesFromWindow(texture, *windows[eye], alpha), "");
            continue;
        }
        // Counts texels that mix colours across a border of the pattern. A scaler that merely
        // picked the nearest pixel would leave it at zero.
        long blended = 0;
        EXPECT_EQ(differencesFromScaledWindow(texture, *windows[eye], alpha, v.Size.w, v.Size.h, &blended), "");
        EXPECT_GT(blended, 0) << "no texel across a border mixes its colours: the image is not filtered";
    }
}

// A pattern that differs on every row and every column, painted straight into the
// window, and the window read back as GDI delivers it, bottom-up 0xAARRGGBB.
void paintFinePattern(const EyeWindow& window)
{
    const int w = window.width(), h = window.height();
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    // Each channel steps differently along x and y, so a shifted, swapped or repeated row or
    // column shows up. Pixel (1, 0) is 0x070003 and pixel (0, 1) is 0x01050B.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] =
                ((x * 7 + y) & 0xFF) << 16 | ((y * 5 + x / 3) & 0xFF) << 8 | ((x * 3 + y * 11) & 0xFF);
    // The negative height declares the rows top-down, so row y of the buffer lands on row y of the
    // window. With a positive height the pattern would be painted upside down.
    BITMAPINFOHEADER header = {sizeof header, w, -h, 1, 32, BI_RGB};
    HDC dc = GetDC(window.handle());
    SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header),
                      DIB_RGB_COLORS);
    ReleaseDC(window.handle(), dc);
    // GDI may batch drawing calls per thread; the flush makes sure the pattern has been drawn
    // before the frame is submitted.
    GdiFlush();
}

std::vector<std::uint32_t> readBack(const EyeWindow& window)
{
    const int w = window.width(), h = window.height();
    // The positive height makes the bitmap bottom-up: the first pixel read is the window's bottom
    // left, the same row order as the texture's texels.
    BITMAPINFOHEADER header = {sizeof header, w, h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC windowDc = GetDC(window.handle());
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap =
        CreateDIBSection(memoryDc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ original = SelectObject(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
    // The section's memory is read directly below, so the pending BitBlt must have finished first.
    GdiFlush();
    // The pixels are copied out here because deleting the bitmap frees the memory that bits points
    // to.
    std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits),
                                      static_cast<const std::uint32_t*>(bits) + static_cast<size_t>(w) * h);
    // A bitmap cannot be deleted properly while it is selected into a device context, so the
    // original one goes back in before DeleteObject.
    SelectObject(memoryDc, original);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window.handle(), windowDc);
    return pixels;
}

// The read-back scaled by the area filter into iw x ih texels, bottom-up, in the
// texture's RGBA byte order.
std::vector<std::uint32_t> areaFiltered(const std::vector<std::uint32_t>& pixels, int w, int h, int iw, int ih)
{
    std::vector<std::uint32_t> image(static_cast<size_t>(iw) * ih);
    AreaFilter columns, rows;
    // If either filter cannot be built, the image stays all zero; both filters are released below
    // in either case.
    if (buildFilter(columns, w, iw) && buildFilter(rows, h, ih)) {
        std::vector<std::uint32_t> blended(w + 4 * columns.groups); // filterRow reads past the row
        std::vector<const std::uint32_t*> taps(rows.taps);
        // The filter counts rows from the top while both buffers are bottom-up, so source and
        // target indexes are flipped. For 1500 x 1000 scaled to 1344 x 896, output row 0 goes to
        // image row 895, and source row 0 is read from row 999.
        for (int y = 0; y < ih; ++y) {
            for (int k = 0; k < rows.count[y]; ++k)
                taps[k] = &pixels[static_cast<size_t>(h - 1 - (rows.first[y] + k)) * w];
            blendRows(taps.data(), rows, y, w, blended.data());
            filterRow(blended.data(), columns, iw, &image[static_cast<size_t>(ih - 1 - y) * iw]);
        }
    }
    releaseFilter(columns);
    releaseFilter(rows);
    // Swaps the red and blue bytes and keeps green and the fourth byte: 0x0001050B becomes
    // 0x000B0501.
    for (std::uint32_t& texel : image)
        texel = (texel & 0xFF00FF00u) | (texel >> 16 & 0xFF) | (texel & 0xFF) << 16;
    return image;
}

// Unscaled, the filter of equal sizes gives each texel its one pixel.
TEST_P(WindowSizes, whoseEveryRowAndColumnDifferArriveAsTheAreaFilterOfTheWindowsOwnReadBack)
{
    const WindowSize& shape = GetParam();
    left->resize(shape.w, shape.h);
    // The frame is driven step by step here so that the fine pattern is on the left window when
    // submitFrame runs. The right window keeps its usual pattern and is not compared.
    host->getEyeTransforms();
    paintFinePattern(*left);
    right->paint();
    host->submitFrame();

    const ovrLayerEyeFov& layer = lastSimFrame().layers[0];
    const int iw = layer.Viewport[ovrEye_Left].Size.w, ih = layer.Viewport[ovrEye_Left].Size.h;
    ASSERT_EQ(iw, shape.viewport.Size.w);
    ASSERT_EQ(ih, shape.viewport.Size.h);
    // The window is read back after the frame was submitted, which holds only as long as nothing
    // repaints it in between.
    const std::vector<std::uint32_t> expected = areaFiltered(readBack(*left), shape.w, shape.h, iw, ih);
    const TexturePixels texture = committedPixels(layer.ColorTexture[ovrEye_Left]);
    ASSERT_EQ(texture.width, textureWidth);
    long wrong = 0;
    std::string first;
    // Compares whole texels, fourth byte included. The && lets wrong++ run only on a mismatch, so
    // its old value is zero just once and the first bad position is kept for the message.
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x)
            if (texture.at(x, y) != expected[static_cast<size_t>(y) * iw + x] && wrong++ == 0)
                first = "texel (" + std::to_string(x) + ", " + std::to_string(y) + ") from the bottom";
    EXPECT_EQ(wrong, 0) << "first at " << first;
}

enum class Loss { ZeroHandle, DestroyedWindow, Minimised };

struct FailedCapture {
    const char* name;
    int eye;
    Loss loss;
};

class FailedCaptures : public EyeWindowsInTheHeadset, public ::testing::WithParamInterface<FailedCapture> {
protected:
    // Both windows are restored whatever the loss was, since a window left minimised would spoil
    // the tests after it. SetUp only resizes and does not restore.
    void TearDown() override
    {
        left->restore();
        right->restore();
        EyeWindowsInTheHeadset::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(OneEye, FailedCaptures,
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
    // Declared outside the switch so that the EyeWindow object outlives the submitted frame.
    std::unique_ptr<EyeWindow> gone;
    switch (GetParam().loss) {
    case Loss::ZeroHandle:
        host->setStaticInt(handleFields[failing], 0);
        break;
    case Loss::DestroyedWindow:
        // A third window is made and destroyed, because the session's own two are still needed by
        // later tests. Its handle then names a window that no longer exists.
        gone = std::make_unique<EyeWindow>(1000, 2600, 200, 200, leftEyePattern);
        gone->destroy();
        host->setStaticInt(handleFields[failing], gone->hostHandle());
        break;
    case Loss::Minimised:
        windows[failing]->minimise();
        break;
    }
    // Taken before the frame so that the checks can tell a newly ended frame from the previous one
    // still being reported. Clearing the calls likewise limits the loop below to this frame's
    // requests.
    const SimHmdFrame before = lastSimFrame();
    simhmd_ClearCalls();

    const SimHmdFrame submitted = frame();

    EXPECT_EQ(submitted.sequence > before.sequence, true) << "the frame was not ended";
    EXPECT_EQ(submitted.frameIndex, before.frameIndex + 1);
    const ovrLayerEyeFov& layer = submitted.layers[0];
    {
        SCOPED_TRACE("the eye whose capture failed");
        // With no image to size the rectangle by, the failed eye is expected to show its whole
        // texture with all four tangents at 1, not the window's aspect.
        expectViewport(layer.Viewport[failing], 0, 0, textureWidth, textureHeight);
        EXPECT_EQ(layer.Fov[failing].UpTan, 1.0f);
        EXPECT_EQ(layer.Fov[failing].DownTan, 1.0f);
        EXPECT_EQ(layer.Fov[failing].LeftTan, 1.0f);
        EXPECT_EQ(layer.Fov[failing].RightTan, 1.0f);
        EXPECT_EQ(differencesFromTransparentBlack(committedPixels(layer.ColorTexture[failing])), "");
        // Only render description requests for the failed eye are examined, and having none
        // passes. An aspect computed from a 0 x 0 size would be 0 / 0, a NaN, which isfinite
        // rejects.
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
        // SetUp's sizes both fit the texture, so the working eye is unscaled: y is 880 for the
        // left window and 320 for the right.
        expectViewport(layer.Viewport[working], 0, textureHeight - window.height(), window.width(), window.height());
        EXPECT_EQ(differencesFromWindow(committedPixels(layer.ColorTexture[working]), window,
                                        fourthByteGdiDelivers(window.handle())),
                  "");
    }
}

TEST_F(EyeWindowsInTheHeadset, resizesBetweenFramesGiveEachFrameTheTexelsOfThatFramesWindow)
{
    // Growing, shrinking, past the texture and back, across the chain's textures:
    // nothing of an earlier, larger image may stay behind.
    const struct {
        int w, h;
    } sizes[] = {{1344, 1600}, {640, 360}, {2000, 1800}, {300, 900}, {1344, 1600}, {1280, 720}, {800, 1600}, {120, 80}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        left->resize(size.w, size.h);
        // The right window gets the sides exchanged, so the eyes can take different paths in one
        // frame: 1344 x 1600 fits on the left, while 1600 x 1344 on the right is too wide and is
        // scaled.
        right->resize(size.h, size.w);
        const SimHmdFrame submitted = frame();
        const EyeWindow* windows[2] = {left, right};
        for (int eye = 0; eye < 2; ++eye) {
            const EyeWindow& window = *windows[eye];
            const TexturePixels texture = committedPixels(submitted.layers[0].ColorTexture[eye]);
            const unsigned char alpha = fourthByteGdiDelivers(window.handle());
            const ovrRecti& viewport = submitted.layers[0].Viewport[eye];
            // Both sides must fit for an unscaled copy; one side too long is enough to scale the
            // whole image.
            if (window.width() <= textureWidth && window.height() <= textureHeight)
                EXPECT_EQ(differencesFromWindow(texture, window, alpha), "") << "eye " << eye;
            else
                EXPECT_EQ(differencesFromScaledWindow(texture, window, alpha, viewport.Size.w, viewport.Size.h), "")
                    << "eye " << eye;
        }
    }
}

// A window side of no length has no field of view and no image: its eye keeps the
// last ones its layer had (never zero tangents or an empty viewport); the texture
// has nothing of the window.
struct EmptySide {
    const char* name;
    int w, h;
    ovrRecti viewport;
    ovrFovPort fov; // UpTan, DownTan, LeftTan, RightTan
};

class EmptySides : public EyeWindowsInTheHeadset, public ::testing::WithParamInterface<EmptySide> { };

INSTANTIATE_TEST_SUITE_P(
    ClientAreas, EmptySides,
    ::testing::Values(EmptySide{"noWidth0x400", 0, 400, {{0, 880}, {1280, 720}}, {0.5625f, 0.5625f, 1.0f, 1.0f}},
                      EmptySide{"noHeight400x0", 400, 0, {{0, 880}, {1280, 720}}, {0.5625f, 0.5625f, 1.0f, 1.0f}}),
    [](const ::testing::TestParamInfo<EmptySide>& info) { return info.param.name; });

TEST_P(EmptySides, keepTheLastImageRectangleAndTangentsOfTheirEyeAndGiveATransparentTexture)
{
    const EmptySide& side = GetParam();
    frame(); // 1280 x 720: the eye's last field of view and rectangle
    left->resize(side.w, side.h);
    RECT client = {};
    GetClientRect(left->handle(), &client);
    ASSERT_EQ(client.right, side.w);
    ASSERT_EQ(client.bottom, side.h);

    const SimHmdFrame submitted = frame();

    const ovrLayerEyeFov& layer = submitted.layers[0];
    const ovrRecti& v = side.viewport;
    expectViewport(layer.Viewport[ovrEye_Left], v.Pos.x, v.Pos.y, v.Size.w, v.Size.h);
    EXPECT_EQ(layer.Fov[ovrEye_Left].UpTan, side.fov.UpTan);
    EXPECT_EQ(layer.Fov[ovrEye_Left].DownTan, side.fov.DownTan);
    EXPECT_EQ(layer.Fov[ovrEye_Left].LeftTan, side.fov.LeftTan);
    EXPECT_EQ(layer.Fov[ovrEye_Left].RightTan, side.fov.RightTan);
    EXPECT_EQ(differencesFromTransparentBlack(committedPixels(layer.ColorTexture[ovrEye_Left])), "");
    // The other eye is unaffected.
    EXPECT_EQ(differencesFromWindow(committedPixels(layer.ColorTexture[ovrEye_Right]), *right,
                                    fourthByteGdiDelivers(right->handle())),
              "");
}

} // namespace
