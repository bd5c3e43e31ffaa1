// The OpenXR backend's swapchains and what it asks of their images, through the
// four natives: formats read whatever their number, each eye's recommended size
// within the runtime's maximum, every write flushed before its image goes back and
// finished before the swapchains go, and an eye window with no area keeping the
// last field of view and rectangle its layer had.
#include "tests/openxr/openxr_host.h"

#include <string>
#include <vector>

#include "instrumentation/import_patch.h"

namespace {

using Images = OpenXrHost;

TEST_F(Images, aRuntimeOfferingMoreFormatsThanAnyFixedListStillGivesItsSrgbSwapchains)
{
    // 33 formats, the sRGB one last.
    std::vector<int64_t> formats;
    // Thirty-two plain entries put the sRGB format at position 33, so a backend that read the
    // formats into a list of 32 would never see it, and the check for 0x8C43 on the finished
    // swapchain would fail.
    for (int i = 0; i < 32; ++i)
        formats.push_back(0x8058); // GL_RGBA8
    formats.push_back(0x8C43);     // GL_SRGB8_ALPHA8
    simxr_SetSwapchainFormats(formats.data(), uint32_t(formats.size()));
    host.vrInit(100);
    EXPECT_FALSE(host.pendingException().has_value());
    frame();
    // The result and layer count are asserted before `views[0]` is read, since a frame sent
    // without a layer has no view whose swapchain could be looked up.
    const SimXrFrame f = lastFrame();
    ASSERT_EQ(f.result, XR_SUCCESS);
    ASSERT_EQ(f.layerCount, 1u);
    SimXrSwapchainInfo chain{};
    ASSERT_TRUE(simxr_GetSwapchainInfo(f.views[0].swapchain, &chain));
    EXPECT_EQ(chain.format, 0x8C43);
}

// One row of the size table. Each number in `made` is the smaller of the eye's recommended value
// and the runtime's maximum, taken for width and height apart: 3000 x 1600 under 2048 x 2048
// becomes 2048 x 1600, so the side that fits is left as it is and the proportions are not kept.
struct SizeCase {
    const char* name;
    uint32_t recommended[2][2]; // per eye: width, height
    uint32_t maximum[2];
    uint32_t made[2][2];
};

// OpenXrHost is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class EyeImageSize : public OpenXrHost, public ::testing::WithParamInterface<SizeCase> { };

INSTANTIATE_TEST_SUITE_P(
    Recommended, EyeImageSize,
    ::testing::Values(
        SizeCase{"differentPerEye", {{1344, 1600}, {1200, 1400}}, {4096, 4096}, {{1344, 1600}, {1200, 1400}}},
        SizeCase{"aboveTheMaximum", {{3000, 1600}, {1344, 2500}}, {2048, 2048}, {{2048, 1600}, {1344, 2048}}}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; });

TEST_P(EyeImageSize, isEachEyesOwnWithinTheRuntimesMaximum)
{
    const SizeCase& c = GetParam();
    for (int eye = 0; eye < 2; ++eye)
        simxr_SetEyeRecommendedViewSize(eye, c.recommended[eye][0], c.recommended[eye][1]);
    // Sizes and maximum are set before vrInit, so that they are what the backend finds whenever it
    // asks.
    simxr_SetMaxImageSize(c.maximum[0], c.maximum[1]);
    host.vrInit(100);
    ASSERT_FALSE(host.pendingException().has_value());
    frame();
    const SimXrFrame f = lastFrame();
    ASSERT_EQ(f.result, XR_SUCCESS);
    ASSERT_EQ(f.layerCount, 1u);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        SimXrSwapchainInfo chain{};
        ASSERT_TRUE(simxr_GetSwapchainInfo(f.views[eye].swapchain, &chain));
        EXPECT_EQ(chain.width, c.made[eye][0]);
        EXPECT_EQ(chain.height, c.made[eye][1]);
    }
}

// glFlush and glFinish of the product library, each noted with the number of
// runtime calls made before it.
std::vector<std::pair<std::string, unsigned>> glCalls;
// hookImport receives these two pointers, the spies call through them, and patchImport writes them
// back at the end of the test. They must be filled before a spy can run.
void(WINAPI* realFlush)() = nullptr;
void(WINAPI* realFinish)() = nullptr;
void WINAPI flushSpy()
{
    // The count of runtime calls so far is also the index of the next one: a flush noted with 5
    // comes after calls 0 to 4 and before call 5. The lookups in the test below rest on this.
    glCalls.push_back({"glFlush", simxr_GetCallCount()});
    realFlush();
}
void WINAPI finishSpy()
{
    glCalls.push_back({"glFinish", simxr_GetCallCount()});
    realFinish();
}

TEST_F(Images, everyImageIsFlushedBeforeItsReleaseAndGlIsFinishedBeforeTheSwapchainsGo)
{
    const HMODULE library = GetModuleHandleW(L"ZarnikVR.dll");
    ASSERT_TRUE(hookImport(library, "opengl32.dll", "glFlush", realFlush, &flushSpy));
    ASSERT_TRUE(hookImport(library, "opengl32.dll", "glFinish", realFinish, &finishSpy));
    host.vrInit(100);
    // The first frame runs before the logs are cleared, so whatever it does once only stays out of
    // the counts. Both logs must be cleared together, because the numbers in `glCalls` are
    // positions in the runtime's log.
    frame();
    simxr_ClearCalls();
    glCalls.clear();
    frame();
    frame();
    host.vrDestroy();
    // vrDestroy has been called by the test itself, so the fixture must not call it again.
    destroyInTearDown = false;

    std::vector<std::string> calls;
    SimXrCall call;
    for (unsigned i = 0; simxr_GetCall(i, &call); ++i)
        calls.push_back(call.function);
    // The GL call made last before runtime call `index`, with no runtime call between.
    const auto glCallRightBefore = [&](unsigned index) {
        // Entries stand in the order they were made, so the last match wins: a flush and then a
        // finish both noted with 7 give "glFinish" for call 7. With no match the result is an
        // empty string, which fails the comparison.
        std::string last;
        for (const auto& [name, before] : glCalls)
            if (before == index)
                last = name;
        return last;
    };
    // Here runtime calls may lie between. One glFinish noted with 20 answers for swapchains
    // destroyed at 20 and at 21, where the stricter lookup would find nothing for 21.
    const auto glCallLastBefore = [&](unsigned index) {
        std::string last;
        for (const auto& [name, before] : glCalls)
            if (before <= index)
                last = name;
        return last;
    };
    int releases = 0;
    for (unsigned i = 0; i < calls.size(); ++i) {
        if (calls[i] == "xrReleaseSwapchainImage") {
            ++releases;
            EXPECT_EQ(glCallRightBefore(i), "glFlush") << "runtime call " << i;
        }
        if (calls[i] == "xrDestroySwapchain")
            EXPECT_EQ(glCallLastBefore(i), "glFinish") << "runtime call " << i;
    }
    // Two frames of two eyes each make four releases. Without this count the loop would also pass
    // if no image had been released.
    EXPECT_EQ(releases, 4);
    // The imports get their real targets back, or later calls from the library in this process
    // would still go through the spies.
    patchImport(library, "opengl32.dll", "glFlush", reinterpret_cast<void*>(realFlush));
    patchImport(library, "opengl32.dll", "glFinish", reinterpret_cast<void*>(realFinish));
}

TEST_F(Images, anEyeWindowWithNoAreaKeepsTheFieldOfViewAndRectangleItsLayerHadLast)
{
    host.vrInit(100);
    frame();
    const SimXrFrame before = lastFrame();
    ASSERT_EQ(before.layerCount, 1u);

    // One side is zero in each case, first the width, then the height. Both are compared with the
    // same `before`, so the values kept must outlast more than one window size with no area.
    for (const SIZE area : {SIZE{0, 240}, SIZE{320, 0}}) {
        SCOPED_TRACE(std::to_string(area.cx) + " x " + std::to_string(area.cy));
        left.resize(area.cx, area.cy);
        frame();
        const SimXrFrame f = lastFrame();
        ASSERT_EQ(f.result, XR_SUCCESS);
        ASSERT_EQ(f.layerCount, 1u) << "never a layer the runtime refuses";
        EXPECT_EQ(f.views[0].fov.angleLeft, before.views[0].fov.angleLeft);
        EXPECT_EQ(f.views[0].fov.angleRight, before.views[0].fov.angleRight);
        EXPECT_EQ(f.views[0].fov.angleUp, before.views[0].fov.angleUp);
        EXPECT_EQ(f.views[0].fov.angleDown, before.views[0].fov.angleDown);
        EXPECT_EQ(f.views[0].imageRect.extent.width, before.views[0].imageRect.extent.width);
        EXPECT_EQ(f.views[0].imageRect.extent.height, before.views[0].imageRect.extent.height);
    }
    left.resize(320, 240);
}

} // namespace
