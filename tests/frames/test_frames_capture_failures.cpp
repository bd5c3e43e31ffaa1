// The capture's GDI calls failing, made to fail in the product library's own import
// table: the eye whose call failed shows transparent black over its whole texture
// with the whole texture as its viewport, the other eye and the frame go on, every
// object the failed capture held is released, and the next frame works again. A
// copy that fails part way leaves nothing of what it had already put in.
#include <gtest/gtest.h>

#include "eye_window_session.h"
#include "import_hooks.h"
#include "message_box_probe.h"
#include "sim_view.h"
#include "texture_check.h"

namespace {

const int textureWidth = 1344; // the simulated headset's default eye texture
const int textureHeight = 1600;

[[maybe_unused]] ::testing::Environment* const session = ::testing::AddGlobalTestEnvironment(new EyeWindowSession(
    [](jnihost::JavaHost& host) {
        host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
        watchSystemObjects(GetModuleHandleW(L"ZarnikVR.dll"));
    },
    {0, 680, 1280, 720}, {2048, 680, 720, 1280}));

long liveCaptureObjects(const SystemObjectCounts& c)
{
    return (c.windowDcsGot - c.windowDcsReleased) + (c.memoryDcsMade - c.memoryDcsDeleted) +
           (c.bitmapsMade - c.objectsDeleted);
}

struct FailingGdiCall {
    const char* name;
    FailingCall call;
    int passing; // the left eye's calls of it that go through before one fails
};

class CaptureGdiFailures : public ::testing::TestWithParam<FailingGdiCall>, protected InEyeWindowSession {
protected:
    void SetUp() override
    {
        // A fresh session: its first frame makes every object the capture keeps.
        host->vrDestroy();
        host->vrInit(100);
        host->clearRecords();
    }
    void TearDown() override
    {
        failNextCalls(GetParam().call, 0);
        EXPECT_EQ(host->violationReport(), "");
    }
};

INSTANTIATE_TEST_SUITE_P(LeftEyesCall, CaptureGdiFailures,
                         ::testing::Values(FailingGdiCall{"BitBlt", FailingCall::BitBlt, 0},
                                           // 1280 x 720 goes in bands of well under 720 / 5 rows.
                                           FailingGdiCall{"BitBltOfALaterBand", FailingCall::BitBlt, 4},
                                           FailingGdiCall{"CreateDIBSection", FailingCall::CreateDIBSection, 0},
                                           FailingGdiCall{"CreateCompatibleDC", FailingCall::CreateCompatibleDC, 0}),
                         [](const ::testing::TestParamInfo<FailingGdiCall>& info) { return info.param.name; });

TEST_P(CaptureGdiFailures, leaveThatEyeClearAndWholeTheFrameSubmittedNothingHeldAndTheNextFrameWhole)
{
    // The context's own window DC and the like, held from vrInit on.
    const long held = liveCaptureObjects(systemObjectCounts());
    if (GetParam().passing > 0) {
        // Every texture of the left chain has held only a smaller image, so what the
        // failed copy put in lies where no earlier image was.
        left->resize(640, 360);
        for (int i = 0; i < 4; ++i)
            frame();
        left->resize(1280, 720);
    }
    const unsigned framesBefore = simhmd_GetFrameCount();
    failNextCalls(GetParam().call, 1, GetParam().passing); // the left eye's, which come first

    const SimHmdFrame failed = frame();

    EXPECT_EQ(simhmd_GetFrameCount(), framesBefore + 1) << "the frame was not ended";
    const ovrLayerEyeFov& layer = failed.layers[0];
    const ovrRecti& viewport = layer.Viewport[ovrEye_Left];
    EXPECT_EQ(viewport.Pos.x, 0);
    EXPECT_EQ(viewport.Pos.y, 0);
    EXPECT_EQ(viewport.Size.w, textureWidth);
    EXPECT_EQ(viewport.Size.h, textureHeight);
    EXPECT_EQ(layer.Fov[ovrEye_Left].UpTan, 0.5625f) << "the window's shape, read before the capture";
    EXPECT_EQ(layer.Fov[ovrEye_Left].LeftTan, 1.0f);
    EXPECT_EQ(differencesFromTransparentBlack(committedPixels(layer.ColorTexture[ovrEye_Left])), "");
    EXPECT_EQ(differencesFromWindow(committedPixels(layer.ColorTexture[ovrEye_Right]), *right,
                                    fourthByteGdiDelivers(right->handle())),
              "");
    // Only the right eye's memory DC and DIB section are kept: every window DC is back.
    const SystemObjectCounts afterFailure = systemObjectCounts();
    EXPECT_EQ(liveCaptureObjects(afterFailure) - held, 2);

    const SimHmdFrame next = frame();

    EXPECT_EQ(next.frameIndex, failed.frameIndex + 1);
    EXPECT_EQ(next.layers[0].Viewport[ovrEye_Left].Pos.y, textureHeight - 720);
    EXPECT_EQ(differencesFromWindow(committedPixels(next.layers[0].ColorTexture[ovrEye_Left]), *left,
                                    fourthByteGdiDelivers(left->handle())),
              "");
    EXPECT_EQ(liveCaptureObjects(systemObjectCounts()) - held, 4);
}

// The order of the capture's GDI calls, on both routes and across the remakes of a
// resize and the release of vrDestroy: each copy into a DIB section is flushed
// before its bits are read, and no bitmap is deleted while still selected.
TEST(CaptureGdiOrder, everyCopyIsFlushedBeforeItsBitsAreUsedAndNoBitmapIsDeletedWhileSelected)
{
    jnihost::JavaHost& host = *EyeWindowSession::current->host;
    EyeWindow& left = *EyeWindowSession::current->left;
    host.vrDestroy();
    host.vrInit(100);
    const SystemObjectCounts before = systemObjectCounts();
    const auto frame = [&] {
        host.getEyeTransforms();
        left.paint();
        EyeWindowSession::current->right->paint();
        host.submitFrame();
    };
    frame();
    left.resize(textureWidth * 3 / 2, textureHeight * 3 / 2); // scaled down to fit
    frame();
    frame();
    left.resize(1280, 720);
    frame();
    host.vrDestroy();
    host.vrInit(100);
    const SystemObjectCounts after = systemObjectCounts();

    EXPECT_GT(after.bitBlts - before.bitBlts, 8) << "the hooks saw no copies";
    EXPECT_EQ(after.unflushedReads - before.unflushedReads, 0) << "bits used before GdiFlush";
    EXPECT_EQ(after.badDeletes - before.badDeletes, 0) << "a bitmap deleted while still selected, or a delete failed";
    EXPECT_EQ(host.violationReport(), "");
}

} // namespace
