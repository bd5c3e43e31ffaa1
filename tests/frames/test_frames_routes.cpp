// The capture's routes leave the same frame: on the eye's worker threads with the
// upload in the texture's byte order (the default) or in GDI's (ZARNIK_VR_UPLOAD=
// bgra), and on the frame thread alone (ZARNIK_VR_CAPTURE_WORKERS=0), over windows
// smaller than, equal to and larger than the texture, odd widths and a resize
// between frames: byte for byte the same committed textures, viewports and fields
// of view. Each route is a session of its own, as both choices are made at vrInit,
// and each is seen to be the one that ran, in the library's own imports: whether
// it started a capture thread, and the form of the texels glTexSubImage2D got.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/eye_window_session.h"
#include "tests/support/import_hooks.h"
#include "tests/support/message_box_probe.h"
#include "tests/support/sim_view.h"

namespace {

[[maybe_unused]] ::testing::Environment* const session = ::testing::AddGlobalTestEnvironment(new EyeWindowSession(
    [](jnihost::JavaHost& host) {
        host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
        watchSystemObjects(GetModuleHandleW(L"ZarnikVR.dll"));
        hookThreadStarts(GetModuleHandleW(L"ZarnikVR.dll"));
    },
    {0, 680, 1280, 720}, {2048, 680, 720, 1280}));

struct Size {
    int w, h;
};

// In order, one frame each: the resizes between them are part of the case. 3000 x 1
// scales down to no rows at all.
const Size sizes[] = {{640, 360}, {1344, 1600}, {1343, 997},  {2016, 2240}, {1001, 1},
                      {3000, 1},  {1501, 1777}, {2000, 1800}, {333, 1599},  {1344, 1600}};

struct EyeFrame {
    TexturePixels texture;
    ovrRecti viewport;
    ovrFovPort fov;
};

enum class Upload { Measured, Rgba, Bgra };

struct Route {
    const char* name;
    const char* workers; // ZARNIK_VR_CAPTURE_WORKERS, null for unset
    const char* upload;  // ZARNIK_VR_UPLOAD
    Upload form;         // the form every band goes up in; Measured: either, the same for all
};

std::vector<EyeFrame> framesBy(const Route& route)
{
    EyeWindowSession& s = *EyeWindowSession::current;
    SetEnvironmentVariableA("ZARNIK_VR_CAPTURE_WORKERS", route.workers);
    SetEnvironmentVariableA("ZARNIK_VR_UPLOAD", route.upload);
    s.host->vrDestroy(); // the last route's workers end here
    s.host->vrInit(100); // which times both forms when none is forced
    const SystemObjectCounts before = systemObjectCounts();
    std::vector<EyeFrame> frames;
    for (const Size& size : sizes) {
        s.left->resize(size.w, size.h);
        s.right->resize(size.h < 1344 ? size.h : size.w, size.h < 1344 ? size.w : size.h);
        s.host->getEyeTransforms();
        s.left->paint();
        s.right->paint();
        s.host->submitFrame();
        const SimHmdFrame frame = lastSimFrame();
        for (int eye = 0; eye < 2; ++eye)
            frames.push_back({committedPixels(frame.layers[0].ColorTexture[eye]), frame.layers[0].Viewport[eye],
                              frame.layers[0].Fov[eye]});
    }
    const SystemObjectCounts after = systemObjectCounts();
    SetEnvironmentVariableA("ZARNIK_VR_CAPTURE_WORKERS", nullptr);
    SetEnvironmentVariableA("ZARNIK_VR_UPLOAD", nullptr);

    const long threads = after.threadsStarted - before.threadsStarted;
    if (route.workers)
        EXPECT_EQ(threads, 0) << "a capture thread started with the workers off";
    else
        EXPECT_GE(threads, 2) << "no worker started for each eye";
    const long rgba = after.rgbaUploads - before.rgbaUploads, bgra = after.bgraUploads - before.bgraUploads;
    EXPECT_GT(rgba + bgra, 0) << "the hooks saw no upload";
    if (route.form == Upload::Rgba)
        EXPECT_EQ(bgra, 0) << "GL_BGRA uploads with ZARNIK_VR_UPLOAD=rgba";
    else if (route.form == Upload::Bgra)
        EXPECT_EQ(rgba, 0) << "GL_RGBA uploads with ZARNIK_VR_UPLOAD=bgra";
    else
        EXPECT_TRUE(rgba == 0 || bgra == 0) << rgba << " GL_RGBA and " << bgra << " GL_BGRA uploads";
    return frames;
}

TEST(CaptureRoutes, workersAndTheFrameThreadAloneAndEitherUploadLeaveTheSameFrames)
{
    const Route single = {"the frame thread alone", "0", "rgba", Upload::Rgba};
    const std::vector<EyeFrame> expected = framesBy(single);
    for (const Route& route : {Route{"workers, the measured upload", nullptr, nullptr, Upload::Measured},
                               Route{"workers, GDI's order uploaded", nullptr, "bgra", Upload::Bgra},
                               Route{"workers, swapped and uploaded", nullptr, "rgba", Upload::Rgba},
                               Route{"the frame thread alone, GDI's order uploaded", "0", "bgra", Upload::Bgra},
                               Route{"the frame thread alone, the measured upload", "0", nullptr, Upload::Measured}}) {
        SCOPED_TRACE(route.name);
        const std::vector<EyeFrame> got = framesBy(route);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Size& size = sizes[i / 2];
            SCOPED_TRACE("frame of " + std::to_string(size.w) + " x " + std::to_string(size.h) + ", eye " +
                         std::to_string(i % 2));
            EXPECT_EQ(std::memcmp(&got[i].viewport, &expected[i].viewport, sizeof(ovrRecti)), 0);
            EXPECT_EQ(std::memcmp(&got[i].fov, &expected[i].fov, sizeof(ovrFovPort)), 0);
            ASSERT_EQ(got[i].texture.width, expected[i].texture.width);
            ASSERT_EQ(got[i].texture.height, expected[i].texture.height);
            size_t differing = 0, first = 0;
            for (size_t t = 0; t < got[i].texture.texels.size(); ++t)
                if (got[i].texture.texels[t] != expected[i].texture.texels[t] && differing++ == 0)
                    first = t;
            EXPECT_EQ(differing, 0u) << "first at texel " << first;
        }
    }
    // The single-thread route's frames are the window's own: what test_frames_pixels
    // holds the default route to. Here: they are not all blank.
    size_t lit = 0;
    for (std::uint32_t texel : expected[2].texture.texels)
        lit += (texel & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 0u);
}

} // namespace
