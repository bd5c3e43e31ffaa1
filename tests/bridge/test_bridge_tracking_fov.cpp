// The field of view each eye asks the runtime's render description for, built from
// the shape of that eye's window: the longer side spans 90 degrees, the shorter
// side the matching narrower angle; a window with no client area, or a handle that
// names no window, gives the tangents of 1.0.
#include "tests/bridge/tracking_fixture.h"

namespace tracking {
namespace {

// Drives one frame with eye windows of chosen shapes and reads the field of view back from the
// recorded render description calls. The first suite gives both eyes real client areas and expects
// tangents in the ratio of the sides. The second gives the left eye a handle without a usable
// client area and expects the fallback, while the right eye keeps an ordinary window. In both, the
// windows must be in place before runFrame, since the calls are recorded during it.
struct WindowShape {
    int w, h;
    ovrFovPort fov; // UpTan, DownTan, LeftTan, RightTan
};

// The eyes differ in every listed case, so a native that swapped them or used one window for both
// would fail.
struct FovCase {
    WindowShape left, right;
};

// GoogleTest finds this by its name and argument types and uses it to show the parameter in
// failure messages.
void PrintTo(const FovCase& c, std::ostream* os)
{
    *os << c.left.w << "x" << c.left.h << " and " << c.right.w << "x" << c.right.h;
}

::testing::AssertionResult fovIs(const ovrFovPort& actual, const ovrFovPort& expected)
{
    return sameFloats({actual.UpTan, actual.DownTan, actual.LeftTan, actual.RightTan},
                      {expected.UpTan, expected.DownTan, expected.LeftTan, expected.RightTan});
}

// WithParamInterface adds the parameter to a fixture that is already a test class; TestWithParam
// would bring in a second Test base.
class FovFromWindowShape : public TrackingFrameTest, public ::testing::WithParamInterface<FovCase> { };

TEST_P(FovFromWindowShape, eachEyeAsksItsRenderDescriptionWithTheFovOfItsOwnWindow)
{
    const FovCase& c = GetParam();
    resizeEyeWindow(0, c.left.w, c.left.h);
    resizeEyeWindow(1, c.right.w, c.right.h);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. If the
    // system limits the window's size, the test stops here instead of blaming the tangents.
    RECT client;
    ASSERT_TRUE(GetClientRect(eyeWindows[1], &client));
    ASSERT_EQ(client.right, c.right.w) << "the test bed cannot make this window";
    ASSERT_EQ(client.bottom, c.right.h) << "the test bed cannot make this window";

    runFrame();

    const std::vector<SimHmdCall> descs = runtimeCalls(SIMHMD_ovr_GetRenderDesc2);
    // Fatal, because the lines below index both entries. The left eye's call has to come first.
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_EQ(descs[0].eye, ovrEye_Left);
    EXPECT_EQ(descs[0].session, session);
    EXPECT_TRUE(fovIs(descs[0].fov, c.left.fov));
    EXPECT_EQ(descs[1].eye, ovrEye_Right);
    EXPECT_TRUE(fovIs(descs[1].fov, c.right.fov));
}

// A tangent of 1.0 is 45 degrees to each side of the axis, 90 in all.
const ovrFovPort square = {1.0f, 1.0f, 1.0f, 1.0f};

// For 1280 x 720 the shorter side gets 720 / 1280 = 0.5625 and the longer one 1.0; for 720 x 1280
// the pairs change places. With 1001 x 1000, an integer division would give 0 instead of a value
// just below 1.
INSTANTIATE_TEST_SUITE_P(
    ClientSizes, FovFromWindowShape,
    ::testing::Values(FovCase{{1280, 720, {0.5625f, 0.5625f, 1.0f, 1.0f}}, {720, 1280, {1.0f, 1.0f, 0.5625f, 0.5625f}}},
                      FovCase{{800, 800, square}, {2000, 1800, {0.9f, 0.9f, 1.0f, 1.0f}}},
                      FovCase{{640, 480, {0.75f, 0.75f, 1.0f, 1.0f}}, {480, 640, {1.0f, 1.0f, 0.75f, 0.75f}}},
                      FovCase{{1001, 1000, {1000.0f / 1001.0f, 1000.0f / 1001.0f, 1.0f, 1.0f}},
                              {1000, 1001, {1.0f, 1.0f, 1000.0f / 1001.0f, 1000.0f / 1001.0f}}},
                      FovCase{{4096, 16, {0.00390625f, 0.00390625f, 1.0f, 1.0f}},
                              {16, 3072, {1.0f, 1.0f, 16.0f / 3072.0f, 16.0f / 3072.0f}}}));

// A window that has no client area or no window behind the handle.
enum class NoClientArea { Minimised, ZeroByZero, NullHandle, DestroyedWindow, NotAWindow };

class FovWithoutClientArea : public TrackingFrameTest, public ::testing::WithParamInterface<NoClientArea> { };

TEST_P(FovWithoutClientArea, givesTheTangentsOfOneSoTheRuntimeNeverSeesNaN)
{
    HWND window = nullptr;
    jint handle = 0;
    switch (GetParam()) {
    case NoClientArea::Minimised:
        window = CreateWindowExW(0, L"STATIC", L"minimised eye", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        ShowWindow(window, SW_SHOWMINNOACTIVE);
        handle = hostHandle(window);
        break;
    case NoClientArea::ZeroByZero:
        window = makeEyeWindow(0, 0);
        handle = hostHandle(window);
        break;
    case NoClientArea::NullHandle:
        handle = 0;
        break;
    case NoClientArea::DestroyedWindow:
        window = makeEyeWindow(640, 480);
        // The handle is taken while the window exists and goes stale with the next call. Clearing
        // window then skips the client area check and the final DestroyWindow.
        handle = hostHandle(window);
        DestroyWindow(window);
        window = nullptr;
        break;
    case NoClientArea::NotAWindow:
        handle = 0x7ffe1234;
        break;
    }
    // Confirms the premise where a live window exists: its client area really is 0 by 0, for which
    // a ratio of the sides would be 0 / 0, a NaN.
    if (window) {
        RECT client;
        ASSERT_TRUE(GetClientRect(window, &client));
        ASSERT_EQ(client.right - client.left, 0) << "the test bed gives this window a client area";
        ASSERT_EQ(client.bottom - client.top, 0) << "the test bed gives this window a client area";
    }
    setEyeHandle(0, handle);
    resizeEyeWindow(1, 1280, 720);

    runFrame();

    const std::vector<SimHmdCall> descs = runtimeCalls(SIMHMD_ovr_GetRenderDesc2);
    ASSERT_EQ(descs.size(), 2u);
    EXPECT_TRUE(fovIs(descs[0].fov, square));
    // The right eye still gets the tangents of its own shape, so the fallback is decided per eye.
    EXPECT_TRUE(fovIs(descs[1].fov, {0.5625f, 0.5625f, 1.0f, 1.0f}));
    EXPECT_EQ(runtimeCalls(SIMHMD_ovr_BeginFrame).size(), 1u);
    if (window)
        DestroyWindow(window);
}

std::string caseName(const ::testing::TestParamInfo<NoClientArea>& info)
{
    // Indexed by the enumerator's value, so the order must follow the declaration of NoClientArea.
    const char* const names[] = {"Minimised", "ZeroByZero", "NullHandle", "DestroyedWindow", "NotAWindow"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Windows, FovWithoutClientArea,
                         ::testing::Values(NoClientArea::Minimised, NoClientArea::ZeroByZero, NoClientArea::NullHandle,
                                           NoClientArea::DestroyedWindow, NoClientArea::NotAWindow),
                         caseName);

} // namespace
} // namespace tracking
