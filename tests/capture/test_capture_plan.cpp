// The plan of an eye's capture, from its window's client area and its texture's
// size: what image the window makes, whether it is scaled, the bands it goes up in
// and the rectangle it covers, counted from the texture's bottom-left corner.
#include <gtest/gtest.h>

#include <string>

#include "capture/capture_plan.h"

namespace {

// The rows below fill this struct by position, so a field moved or added here must be matched in
// them.
struct PlanCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits or underscores.
    const char* name;
    EyeWindowArea area;
    CaptureKind kind;
    // Zero both ways when the kind is Nothing. A window with just one side of zero is Empty and
    // keeps its other side, as in 0 by 700.
    ImageSize image;
    bool scaled;
    // Rows in a band, and the bands needed to cover the image. At 1280 by 720, 256 KB over 5120
    // bytes a row gives 51 rows; fourteen bands reach only row 714, so it takes fifteen. An image
    // shorter than a band lowers the first number to its own height.
    int bandRows, bandCount;
    // For Nothing this is the whole texture, not an empty rectangle.
    VrImageRect imageRect;
};

// The expected numbers depend on this size: 2016 by 1134 shrinks by 1344/2016 to 1344 by 756,
// while 3000 by 1 would keep 0.448 of a row, which leaves no image.
const int textureWidth = 1344, textureHeight = 1600;

class CapturePlans : public ::testing::TestWithParam<PlanCase> { };

INSTANTIATE_TEST_SUITE_P(
    ClientAreas, CapturePlans,
    ::testing::Values(
        // 256 KB bands: 51 rows of 1280 texels, 48 of 1344.
        PlanCase{"fitting", {true, 1280, 720}, CaptureKind::Copy, {1280, 720}, false, 51, 15, {0, 0, 1280, 720}},
        PlanCase{"theTexturesOwnSize",
                 {true, 1344, 1600},
                 CaptureKind::Copy,
                 {1344, 1600},
                 false,
                 48,
                 34,
                 {0, 0, 1344, 1600}},
        PlanCase{
            "scaledDownToFit", {true, 2016, 1134}, CaptureKind::Copy, {1344, 756}, true, 48, 16, {0, 0, 1344, 756}},
        PlanCase{
            "oneRowShorterThanABand", {true, 640, 50}, CaptureKind::Copy, {640, 50}, false, 50, 1, {0, 0, 640, 50}},
        PlanCase{"noColumns", {true, 0, 700}, CaptureKind::Empty, {0, 700}, false, 0, 0, {0, 0, 0, 700}},
        PlanCase{"noRows", {true, 900, 0}, CaptureKind::Empty, {900, 0}, false, 0, 0, {0, 0, 900, 0}},
        PlanCase{"minimised", {true, 0, 0}, CaptureKind::Nothing, {}, false, 0, 0, {0, 0, 1344, 1600}},
        PlanCase{"notAWindow", {false, 0, 0}, CaptureKind::Nothing, {}, false, 0, 0, {0, 0, 1344, 1600}},
        PlanCase{"scaledToNoRows", {true, 3000, 1}, CaptureKind::Nothing, {}, false, 0, 0, {0, 0, 1344, 1600}}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return info.param.name; });

TEST_P(CapturePlans, sayWhatImageTheWindowMakesAndInWhichBandsItGoesUp)
{
    const PlanCase& c = GetParam();
    CapturePlan plan;

    updateCapturePlan(plan, c.area, textureWidth, textureHeight);

    // EXPECT, not ASSERT, so that one mismatch hides no other and the release at the end is still
    // reached.
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.image.width, c.image.width);
    EXPECT_EQ(plan.image.height, c.image.height);
    EXPECT_EQ(plan.scaled, c.scaled);
    EXPECT_EQ(plan.scaled, plan.columns.first != nullptr && plan.rows.first != nullptr);
    EXPECT_EQ(plan.bandRows, c.bandRows);
    EXPECT_EQ(plan.bandCount, c.bandCount);
    EXPECT_EQ(plan.imageRect.x, c.imageRect.x);
    EXPECT_EQ(plan.imageRect.y, c.imageRect.y);
    EXPECT_EQ(plan.imageRect.width, c.imageRect.width);
    EXPECT_EQ(plan.imageRect.height, c.imageRect.height);
    releaseCapturePlan(plan);
}

TEST(CapturePlan, isMadeAgainOnlyWhenTheWindowsOrTheTexturesSizeChanges)
{
    CapturePlan plan;
    updateCapturePlan(plan, {true, 2016, 2240}, textureWidth, textureHeight);
    // Held only to compare addresses; a later update may drop the table it points to.
    const int* const columns = plan.columns.first;
    ASSERT_NE(columns, nullptr);

    updateCapturePlan(plan, {true, 2016, 2240}, textureWidth, textureHeight);
    EXPECT_EQ(plan.columns.first, columns) << "the filters were built again for the same sizes";

    // Only the texture's width differs, which must be enough to plan again: 2240 rows times
    // 1000/2016 is 1111.1, cut to 1111.
    updateCapturePlan(plan, {true, 2016, 2240}, 1000, textureHeight);
    EXPECT_EQ(plan.image.width, 1000);
    EXPECT_EQ(plan.image.height, 1111);
    updateCapturePlan(plan, {true, 640, 360}, textureWidth, textureHeight);
    EXPECT_FALSE(plan.scaled);
    EXPECT_EQ(plan.columns.first, nullptr) << "a plan that no longer scales kept its filters";
    EXPECT_EQ(plan.image.width, 640);
    releaseCapturePlan(plan);
}

} // namespace
