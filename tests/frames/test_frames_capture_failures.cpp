// The capture's GDI calls failing, made to fail in the product library's own import
// table, and the eye window destroyed, minimised or resized in the middle of its
// copy: the eye whose call failed shows transparent black over its whole texture
// with the whole texture as its viewport, the other eye and the frame go on, every
// object the failed capture held is released, and the next frame works again. A
// copy that fails part way leaves nothing of what it had already put in. The GDI
// cases run on both capture routes: the eye's workers, and the frame thread alone
// (ZARNIK_VR_CAPTURE_WORKERS=0, as for a frame whose workers cannot start).
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/support/eye_window_session.h"
#include "tests/support/import_hooks.h"
#include "tests/support/message_box_probe.h"
#include "tests/support/sim_view.h"
#include "tests/support/texture_check.h"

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

struct Route {
    const char* name;
    const char* workers; // ZARNIK_VR_CAPTURE_WORKERS, null for unset
};

const Route routes[] = {{"Workers", nullptr}, {"FrameThread", "0"}};

void PrintTo(const Route& route, std::ostream* out) { *out << route.name; }

// A fresh session on the route: its first frame makes every object the capture keeps.
void startSessionOn(jnihost::JavaHost& host, const Route& route)
{
    SetEnvironmentVariableA("ZARNIK_VR_CAPTURE_WORKERS", route.workers);
    host.vrDestroy();
    host.vrInit(100);
    SetEnvironmentVariableA("ZARNIK_VR_CAPTURE_WORKERS", nullptr);
}

struct FailingGdiCall {
    const char* name;
    FailingCall call;
    int passing;                    // the left eye's calls of it that go through before one fails
    int width = 1280, height = 720; // the left window's client area when it fails
    // Once whole again: the left eye's DCs and DIB sections, on the workers' route
    // and on the frame thread's.
    long keptByTheLeftEye[2] = {2, 2};
};

class CaptureGdiFailures : public ::testing::TestWithParam<std::tuple<Route, FailingGdiCall>>,
                           protected InEyeWindowSession {
protected:
    void SetUp() override
    {
        startSessionOn(*host, route());
        host->clearRecords();
    }
    void TearDown() override
    {
        failNextCalls(failing().call, 0);
        left->resize(1280, 720);
        EXPECT_EQ(host->violationReport(), "");
    }
    static const Route& route() { return std::get<0>(GetParam()); }
    static const FailingGdiCall& failing() { return std::get<1>(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(
    LeftEyesCall, CaptureGdiFailures,
    ::testing::Combine(
        ::testing::ValuesIn(routes),
        ::testing::Values(FailingGdiCall{"BitBlt", FailingCall::BitBlt, 0},
                          // 1280 x 720 goes in bands of well under 720 / 5 rows.
                          FailingGdiCall{"BitBltOfALaterBand", FailingCall::BitBlt, 4},
                          // Scaled down to fit: two workers take its bands in turn,
                          // and the sixth copy is a third band of one; the frame
                          // thread copies bands of 32 window rows.
                          FailingGdiCall{"BitBltOfALaterBandScaled", FailingCall::BitBlt, 5, 2016, 1134, {2 * 3, 3}},
                          FailingGdiCall{"CreateDIBSection", FailingCall::CreateDIBSection, 0},
                          // The DC keeps the bitmap it had, and a BitBlt into it still
                          // answers TRUE.
                          FailingGdiCall{"SelectObject", FailingCall::SelectObject, 0},
                          FailingGdiCall{"CreateCompatibleDC", FailingCall::CreateCompatibleDC, 0})),
    [](const ::testing::TestParamInfo<std::tuple<Route, FailingGdiCall>>& info) {
        return std::string(std::get<1>(info.param).name) + "On" + std::get<0>(info.param).name;
    });

TEST_P(CaptureGdiFailures, leaveThatEyeClearAndWholeTheFrameSubmittedNothingHeldAndTheNextFrameWhole)
{
    // The context's own window DC and the like, held from vrInit on.
    const long held = liveCaptureObjects(systemObjectCounts());
    const FailingGdiCall& call = failing();
    if (call.passing > 0) {
        // Every texture of the left chain has held only a smaller image, so what the
        // failed copy put in lies where no earlier image was.
        left->resize(640, 360);
        for (int i = 0; i < 4; ++i)
            frame();
        left->resize(call.width, call.height);
    }
    const unsigned framesBefore = simhmd_GetFrameCount();
    failNextCalls(call.call, 1, call.passing, left->handle());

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
    const ovrRecti& whole = next.layers[0].Viewport[ovrEye_Left];
    if (call.width <= textureWidth) {
        EXPECT_EQ(whole.Pos.y, textureHeight - 720);
        EXPECT_EQ(differencesFromWindow(committedPixels(next.layers[0].ColorTexture[ovrEye_Left]), *left,
                                        fourthByteGdiDelivers(left->handle())),
                  "");
    } else {
        EXPECT_EQ(whole.Size.w, textureWidth);
        EXPECT_EQ(whole.Size.h, call.height * textureWidth / call.width);
        EXPECT_EQ(differencesFromScaledWindow(committedPixels(next.layers[0].ColorTexture[ovrEye_Left]), *left,
                                              fourthByteGdiDelivers(left->handle()), whole.Size.w, whole.Size.h),
                  "");
    }
    EXPECT_EQ(liveCaptureObjects(systemObjectCounts()) - held, call.keptByTheLeftEye[route().workers ? 1 : 0] + 2);
}

// The order of the capture's GDI calls, on each route and across the remakes of a
// resize, a failed copy and the release of vrDestroy: each copy into a DIB section
// is flushed before its bits are read, and no bitmap is deleted while still
// selected.
class CaptureGdiOrder : public ::testing::TestWithParam<Route> { };

INSTANTIATE_TEST_SUITE_P(OnEachRoute, CaptureGdiOrder, ::testing::ValuesIn(routes),
                         [](const ::testing::TestParamInfo<Route>& info) { return info.param.name; });

TEST_P(CaptureGdiOrder, everyCopyIsFlushedBeforeItsBitsAreUsedAndNoBitmapIsDeletedWhileSelected)
{
    jnihost::JavaHost& host = *EyeWindowSession::current->host;
    EyeWindow& left = *EyeWindowSession::current->left;
    startSessionOn(host, GetParam());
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
    failNextCalls(FailingCall::BitBlt, 1, 2, left.handle());
    frame();
    failNextCalls(FailingCall::BitBlt, 0);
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

namespace {

TEST(CaptureWorkers, thatCannotStartLeaveTheFrameToTheFrameThreadWholeAndAreStartedOnALaterFrame)
{
    jnihost::JavaHost& host = *EyeWindowSession::current->host;
    EyeWindow& left = *EyeWindowSession::current->left;
    EyeWindow& right = *EyeWindowSession::current->right;
    static const bool hooked = hookThreadStarts(GetModuleHandleW(L"ZarnikVR.dll"));
    ASSERT_TRUE(hooked);
    host.vrDestroy(); // no worker left running
    host.vrInit(100);
    failNextCalls(FailingCall::CreateThread, 1000);
    const auto frame = [&] {
        host.getEyeTransforms();
        left.paint();
        right.paint();
        host.submitFrame();
        return lastSimFrame();
    };

    const SimHmdFrame alone = frame();
    failNextCalls(FailingCall::CreateThread, 0);
    const SimHmdFrame later = frame();

    for (const SimHmdFrame* submitted : {&alone, &later}) {
        SCOPED_TRACE(submitted == &alone ? "no worker could start" : "workers again");
        const ovrLayerEyeFov& layer = submitted->layers[0];
        EXPECT_EQ(layer.Viewport[ovrEye_Left].Size.w, left.width());
        EXPECT_EQ(differencesFromWindow(committedPixels(layer.ColorTexture[ovrEye_Left]), left,
                                        fourthByteGdiDelivers(left.handle())),
                  "");
        EXPECT_EQ(differencesFromWindow(committedPixels(layer.ColorTexture[ovrEye_Right]), right,
                                        fourthByteGdiDelivers(right.handle())),
                  "");
    }
    EXPECT_EQ(host.violationReport(), "");
}

// A window of a thread of its own, which keeps serving its messages while the frame
// thread is in submitFrame, so that it can be changed in the middle of a capture.
class WindowOnItsOwnThread {
public:
    enum Change { Destroy, Minimise, Restore, Resize };

    WindowOnItsOwnThread()
    {
        ready_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, main, this, 0, &threadId_);
        WaitForSingleObject(ready_, INFINITE);
    }
    ~WindowOnItsOwnThread()
    {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(ready_);
    }
    EyeWindow& window() { return *window_; }

    // From any thread: done when it returns.
    void change(Change change)
    {
        PostThreadMessageW(threadId_, WM_APP, static_cast<WPARAM>(change), 0);
        WaitForSingleObject(ready_, INFINITE);
    }

private:
    static DWORD WINAPI main(void* parameter)
    {
        auto& self = *static_cast<WindowOnItsOwnThread*>(parameter);
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, before anyone posts
        self.window_ = new EyeWindow(0, 2000, 1280, 720, leftEyePattern);
        SetEvent(self.ready_);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.hwnd == nullptr && message.message == WM_APP) {
                switch (static_cast<Change>(message.wParam)) {
                case Destroy:
                    self.window_->destroy();
                    break;
                case Minimise:
                    self.window_->minimise();
                    break;
                case Restore:
                    self.window_->restore();
                    break;
                case Resize:
                    self.window_->resize(1000, 600);
                    break;
                }
                SetEvent(self.ready_);
                continue;
            }
            DispatchMessageW(&message);
        }
        delete self.window_;
        return 0;
    }

    HANDLE thread_ = nullptr, ready_ = nullptr;
    DWORD threadId_ = 0;
    EyeWindow* window_ = nullptr;
};

struct MidCopyChange {
    const char* name;
    WindowOnItsOwnThread::Change change;
};

class WindowChangedDuringItsCopy : public ::testing::TestWithParam<MidCopyChange> {
protected:
    void SetUp() override
    {
        host->vrDestroy();
        host->vrInit(100);
        host->clearRecords();
    }
    void TearDown() override
    {
        runBeforeBitBlt(-1, nullptr, nullptr);
        host->setStaticInt("leftHWND", EyeWindowSession::current->left->hostHandle());
        EXPECT_EQ(host->violationReport(), "");
    }
    SimHmdFrame frame(EyeWindow* left)
    {
        host->getEyeTransforms();
        if (left)
            left->paint();
        right->paint();
        host->submitFrame();
        return lastSimFrame();
    }

    jnihost::JavaHost* const host = EyeWindowSession::current->host;
    EyeWindow* const right = EyeWindowSession::current->right;
};

INSTANTIATE_TEST_SUITE_P(LeftEye, WindowChangedDuringItsCopy,
                         ::testing::Values(MidCopyChange{"destroyed", WindowOnItsOwnThread::Destroy},
                                           MidCopyChange{"minimised", WindowOnItsOwnThread::Minimise},
                                           MidCopyChange{"resized", WindowOnItsOwnThread::Resize}),
                         [](const ::testing::TestParamInfo<MidCopyChange>& info) { return info.param.name; });

struct PendingChange {
    WindowOnItsOwnThread* owner;
    WindowOnItsOwnThread::Change change;
};

TEST_P(WindowChangedDuringItsCopy, leavesThatEyeClearTheFrameSubmittedAndTheNextFrameWhole)
{
    WindowOnItsOwnThread owner;
    EyeWindow& window = owner.window();
    host->setStaticInt("leftHWND", window.hostHandle());
    frame(&window); // the capture's objects made for this size
    const unsigned framesBefore = simhmd_GetFrameCount();
    // 1280 x 720 goes in bands of well under 720 / 3 rows: the change comes with
    // two bands of the window copied and the others still to come.
    PendingChange pending = {&owner, GetParam().change};
    runBeforeBitBlt(
        2, [](void* p) { static_cast<PendingChange*>(p)->owner->change(static_cast<PendingChange*>(p)->change); },
        &pending, window.handle());

    const SimHmdFrame changed = frame(&window);

    EXPECT_EQ(simhmd_GetFrameCount(), framesBefore + 1) << "the frame was not ended";
    const ovrLayerEyeFov& layer = changed.layers[0];
    const ovrRecti& viewport = layer.Viewport[ovrEye_Left];
    EXPECT_EQ(viewport.Pos.x, 0);
    EXPECT_EQ(viewport.Pos.y, 0);
    EXPECT_EQ(viewport.Size.w, textureWidth);
    EXPECT_EQ(viewport.Size.h, textureHeight);
    EXPECT_EQ(differencesFromTransparentBlack(committedPixels(layer.ColorTexture[ovrEye_Left])), "");
    EXPECT_EQ(differencesFromWindow(committedPixels(layer.ColorTexture[ovrEye_Right]), *right,
                                    fourthByteGdiDelivers(right->handle())),
              "");

    // The next frame: the window as it now is, or, for a window that is gone, a
    // new one in its place.
    std::unique_ptr<EyeWindow> replacement;
    EyeWindow* shown = &window;
    if (GetParam().change == WindowOnItsOwnThread::Destroy) {
        replacement = std::make_unique<EyeWindow>(0, 2000, 1280, 720, leftEyePattern);
        host->setStaticInt("leftHWND", replacement->hostHandle());
        shown = replacement.get();
    } else if (GetParam().change == WindowOnItsOwnThread::Minimise) {
        owner.change(WindowOnItsOwnThread::Restore);
    }
    const SimHmdFrame next = frame(shown);

    EXPECT_EQ(next.frameIndex, changed.frameIndex + 1);
    EXPECT_EQ(next.layers[0].Viewport[ovrEye_Left].Pos.y, textureHeight - shown->height());
    EXPECT_EQ(next.layers[0].Viewport[ovrEye_Left].Size.w, shown->width());
    EXPECT_EQ(differencesFromWindow(committedPixels(next.layers[0].ColorTexture[ovrEye_Left]), *shown,
                                    fourthByteGdiDelivers(shown->handle())),
              "");
}

} // namespace
