// The mirror's picture: each eye's region, upright whichever way its rows are stored,
// beside the other, scaled down to the eye box with its shape kept.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "simmirror/mirror_picture.h"

namespace {

using simmirror::EyeImage;
using simmirror::Picture;
using simmirror::PictureSize;

// An image whose texel at column x of stored row r is (x, r, tag).
std::vector<unsigned char> labelledImage(int width, int height, unsigned char tag)
{
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < width; ++x) {
            unsigned char* t = &rgba[(size_t(r) * width + x) * 4];
            t[0] = static_cast<unsigned char>(x), t[1] = static_cast<unsigned char>(r), t[2] = tag, t[3] = 255;
        }
    return rgba;
}

uint32_t labelled(int x, int storedRow, unsigned char tag)
{
    return uint32_t(x) << 16 | uint32_t(storedRow) << 8 | tag;
}

struct SizeCase {
    int w, h;
    PictureSize expected;
};

TEST(MirrorPicture, eyeFitsTheBoxWithItsShapeKept)
{
    const SizeCase cases[] = {
        {336, 400, {336, 400}},                            // smaller than the box: as it is
        {1344, 1600, {403, 480}},                          // the headset's eye texture
        {800, 960, {400, 480}},   {1600, 400, {640, 160}}, // wide: the box's width binds
        {1, 10000, {1, 480}},                              // never narrower than a pixel
        {0, 400, {0, 0}},                                  // no region, no eye
        {336, -1, {0, 0}},
    };
    for (const SizeCase& c : cases) {
        const PictureSize size = simmirror::mirroredEyeSize(c.w, c.h);
        EXPECT_EQ(size.width, c.expected.width) << c.w << " x " << c.h;
        EXPECT_EQ(size.height, c.expected.height) << c.w << " x " << c.h;
    }
}

TEST(MirrorPicture, showsEachEyesRegionUprightSideBySide)
{
    const int width = 8, height = 6;
    const std::vector<unsigned char> leftTexels = labelledImage(width, height, 1);
    for (bool bottomUp : {true, false}) {
        EyeImage eyes[2];
        eyes[0].rgba = leftTexels.data();
        eyes[0].width = width, eyes[0].height = height;
        eyes[0].x = 2, eyes[0].top = 1, eyes[0].w = 4, eyes[0].h = 3;
        eyes[0].bottomUp = bottomUp;
        eyes[1].w = 2, eyes[1].h = 2; // no texels: black
        Picture picture;
        simmirror::composePicture(eyes, picture);
        ASSERT_EQ(picture.width, 4 + 2);
        ASSERT_EQ(picture.height, 3);
        for (int y = 0; y < 3; ++y) {
            const int fromTop = 1 + y;
            const int stored = bottomUp ? height - 1 - fromTop : fromTop;
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(picture.pixels[size_t(y) * 6 + x], labelled(2 + x, stored, 1))
                    << "bottomUp " << bottomUp << " at " << x << ", " << y;
            for (int x = 4; x < 6; ++x)
                EXPECT_EQ(picture.pixels[size_t(y) * 6 + x], 0u) << "right eye at " << x << ", " << y;
        }
    }
}

TEST(MirrorPicture, scalesARegionDownByTheMeanOfItsFootprint)
{
    // Two columns of 0 and 200 scaled to one: their mean, not either.
    const int width = 2, height = 960;
    std::vector<unsigned char> rgba(size_t(width) * height * 4, 0);
    for (int r = 0; r < height; ++r)
        rgba[(size_t(r) * width + 1) * 4] = 200;
    EyeImage eyes[2];
    for (EyeImage& eye : eyes) {
        eye.rgba = rgba.data();
        eye.width = width, eye.height = height;
        eye.w = width, eye.h = height;
    }
    Picture picture;
    simmirror::composePicture(eyes, picture);
    ASSERT_EQ(picture.height, 480);
    ASSERT_EQ(picture.width, 2);
    EXPECT_EQ(picture.pixels[0] >> 16, 100u);
    EXPECT_EQ(picture.pixels[size_t(479) * 2 + 1] >> 16, 100u);
}

} // namespace
