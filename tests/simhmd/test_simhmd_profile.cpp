// The headset profile: what the runtime reports of the headset, texture sizes from
// field of view and pixel density, and the eye geometry.
#include <string.h>

#include "tests/simhmd/simhmd_fixture.h"

namespace {

using SimHmdProfileTest = SimHmdTest;

TEST_F(SimHmdProfileTest, describesATypicalPcHeadsetByDefault)
{
    const ovrHmdDesc desc = ovr_GetHmdDesc(session);
    EXPECT_EQ(desc.Type, ovrHmd_CV1);
    EXPECT_STREQ(desc.ProductName, "ZarnikVR Simulated Headset");
    EXPECT_EQ(desc.Resolution.w, 2160);
    EXPECT_EQ(desc.Resolution.h, 1200);
    EXPECT_EQ(desc.DisplayRefreshRate, 90.0f);
    // The eyes mirror each other: 1.18 is the outer side of each, left for the left eye and right
    // for the right, and 1.06 the inner side.
    EXPECT_EQ(desc.DefaultEyeFov[ovrEye_Left].LeftTan, 1.18f);
    EXPECT_EQ(desc.DefaultEyeFov[ovrEye_Right].RightTan, 1.18f);
    EXPECT_EQ(desc.DefaultEyeFov[ovrEye_Right].LeftTan, 1.06f);

    // The recommended eye textures of such a headset.
    for (int eye = 0; eye < ovrEye_Count; ++eye) {
        // The width is the tangent span times 600 pixels per tangent: (1.18 + 1.06) * 600 = 1344.
        // The height of 1600 takes a vertical span of about 2.6667.
        const ovrSizei size = ovr_GetFovTextureSize(session, ovrEyeType(eye), desc.DefaultEyeFov[eye], 1.0f);
        EXPECT_EQ(size.w, 1344) << "eye " << eye;
        EXPECT_EQ(size.h, 1600) << "eye " << eye;
    }
}

TEST_F(SimHmdProfileTest, hmdDescIsAvailableBeforeASessionButNotForADeadOne)
{
    // A null session is a valid question and gets the headset's description; a destroyed handle is
    // not, and gets ovrHmd_None.
    EXPECT_EQ(ovr_GetHmdDesc(nullptr).Resolution.w, 2160);
    ovr_Destroy(session);
    EXPECT_EQ(ovr_GetHmdDesc(session).Type, ovrHmd_None);
}

// The texts contain spaces, so they cannot serve as test names; they appear in the failure
// messages instead.
struct TextureSizeCase {
    const char* what;
    ovrFovPort fov; // Up, Down, Left, Right
    ovrVector2f pixelsPerTan;
    float density;
    int w, h;
};

class FovTextureSize : public SimHmdTest, public ::testing::WithParamInterface<TextureSizeCase> { };

TEST_P(FovTextureSize, isPixelsPerTangentTimesTheTangentSpanTimesDensityRoundedUp)
{
    const TextureSizeCase& c = GetParam();
    // Starts from the current profile and changes one field, because simhmd_SetProfile takes a
    // whole profile. Only the right eye is changed, and the size is asked for that same eye.
    SimHmdProfile p = profile();
    p.pixelsPerTanAngleAtCenter[ovrEye_Right] = c.pixelsPerTan;
    simhmd_SetProfile(&p);
    const ovrSizei size = ovr_GetFovTextureSize(session, ovrEye_Right, c.fov, c.density);
    EXPECT_EQ(size.w, c.w) << c.what;
    EXPECT_EQ(size.h, c.h) << c.what;
}

// The asymmetric case gives (0.25 + 1.0) * 600 = 750 by (0.5 + 1.5) * 600 = 1200. Partial pixels
// round up, 1200.6 to 1201 and 1201.4 to 1202, but 2 * 1.3333334 * 600 comes out a hair above 1600
// and must stay 1600, so the rounding needs a small tolerance. An empty field of view still gives
// 1 by 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FovTextureSize,
    ::testing::Values(
        TextureSizeCase{"90 degrees square", {1, 1, 1, 1}, {600, 600}, 1.0f, 1200, 1200},
        TextureSizeCase{"half density", {1, 1, 1, 1}, {600, 600}, 0.5f, 600, 600},
        TextureSizeCase{"asymmetric fov", {0.5f, 1.5f, 0.25f, 1.0f}, {600, 600}, 1.0f, 750, 1200},
        TextureSizeCase{"partial pixel rounds up", {1, 1, 1, 1}, {600.3f, 600.7f}, 1.0f, 1201, 1202},
        TextureSizeCase{
            "float noise adds no pixel", {1.3333334f, 1.3333334f, 1.06f, 1.18f}, {600, 600}, 1.0f, 1344, 1600},
        TextureSizeCase{"never below one pixel", {0, 0, 0, 0}, {600, 600}, 1.0f, 1, 1}));

TEST_F(SimHmdProfileTest, aProfileSetsOddPanelsAndDifferentEyeSizes)
{
    SimHmdProfile p = profile();
    p.resolution = {2161, 1201};
    // Only the left eye has an override, so the right one still follows the formula: 2 * 500 =
    // 1000 and 2 * 450 = 900. Without the override the left eye at density 2 would be far larger
    // than 1344 by 1600.
    p.textureSizeOverride[ovrEye_Left] = {1344, 1600};
    p.pixelsPerTanAngleAtCenter[ovrEye_Right] = {500, 450};
    simhmd_SetProfile(&p);

    EXPECT_EQ(ovr_GetHmdDesc(session).Resolution.w, 2161);
    EXPECT_EQ(ovr_GetHmdDesc(session).Resolution.h, 1201);
    const ovrFovPort fov = {1, 1, 1, 1};
    const ovrSizei left = ovr_GetFovTextureSize(session, ovrEye_Left, fov, 2.0f);
    const ovrSizei right = ovr_GetFovTextureSize(session, ovrEye_Right, fov, 1.0f);
    EXPECT_EQ(left.w, 1344) << "an override holds whatever fov and density";
    EXPECT_EQ(left.h, 1600);
    EXPECT_EQ(right.w, 1000);
    EXPECT_EQ(right.h, 900);
}

TEST_F(SimHmdProfileTest, renderDescGivesTheEyeOffsetsOfA64MillimetreIpd)
{
    const ovrFovPort fov = {0.5f, 0.5f, 1.0f, 1.0f};
    const ovrEyeRenderDesc left = ovr_GetRenderDesc2(session, ovrEye_Left, fov);
    const ovrEyeRenderDesc right = ovr_GetRenderDesc2(session, ovrEye_Right, fov);
    EXPECT_EQ(left.Eye, ovrEye_Left);
    EXPECT_EQ(right.Fov.UpTan, 0.5f);
    // The difference of two floats may be off in its last bits, hence the tolerant comparison,
    // while the single offset below is compared exactly.
    EXPECT_FLOAT_EQ(right.HmdToEyePose.Position.x - left.HmdToEyePose.Position.x, 0.064f);
    EXPECT_EQ(left.HmdToEyePose.Position.x, -0.032f);
    EXPECT_EQ(left.HmdToEyePose.Orientation.w, 1.0f);
    // The eyes lie side by side on the 2160 by 1200 panel, so the right one starts at 2160 / 2 =
    // 1080 and is 1080 wide.
    EXPECT_EQ(right.DistortedViewport.Pos.x, 1080);
    EXPECT_EQ(right.DistortedViewport.Size.w, 1080);
    EXPECT_EQ(right.DistortedViewport.Size.h, 1200);
    EXPECT_EQ(right.PixelsPerTanAngleAtCenter.x, 600.0f);
}

TEST_F(SimHmdProfileTest, anUnknownEyeOrSessionGetsZeroedAnswers)
{
    const ovrFovPort fov = {1, 1, 1, 1};
    // The eyes are 0 and 1, so 2 is the first value out of range.
    const ovrSizei size = ovr_GetFovTextureSize(session, ovrEyeType(2), fov, 1.0f);
    EXPECT_EQ(size.w, 0);
    EXPECT_EQ(size.h, 0);
    // A valid answer has an identity orientation with w = 1, so w = 0 tells a zeroed record from a
    // real one.
    EXPECT_EQ(ovr_GetRenderDesc2(session, ovrEyeType(5), fov).HmdToEyePose.Orientation.w, 0.0f);
    ovr_Destroy(session);
    EXPECT_EQ(ovr_GetFovTextureSize(session, ovrEye_Left, fov, 1.0f).w, 0);
    // The size comes back without a result code, so the reason for a zero size can be read only
    // from the last error.
    ovrErrorInfo info;
    ovr_GetLastErrorInfo(&info);
    EXPECT_EQ(info.Result, ovrError_InvalidSession);
}

} // namespace
