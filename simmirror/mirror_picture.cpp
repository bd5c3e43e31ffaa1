/*
 * Cuts each eye's region out of an RGBA image and scales two regions side by side into one
 * picture. copyRegion makes a compact top-down copy, imageOf wraps such a copy as an image again,
 * and composePicture sizes both eyes before composeEye averages four texels per output pixel. The
 * sample positions live in the Picture as scratch that each eye overwrites, so a Picture serves
 * one thread at a time.
 */
#include "simmirror/mirror_picture.h"

#include <math.h>

#include <algorithm>

namespace simmirror {

namespace {

// Where the two samples of each output column (or row) fall in the source: at a
// quarter and three quarters of its footprint, clamped into the image.
void samplePositions(int from, int regionExtent, int outExtent, int imageExtent, std::vector<int>& positions)
{
    positions.resize(size_t(outExtent) * 2);
    for (int o = 0; o < outExtent; ++o) {
        for (int half = 0; half < 2; ++half) {
            // Halving 8 texels to 4, output 1 gets 5 * 8 / 16 = 2 and 7 * 8 / 16 = 3. At equal
            // extents both samples hit the same texel, which gives a plain copy.
            const long long offset = (4LL * o + 1 + 2 * half) * regionExtent / (4LL * outExtent);
            positions[size_t(o) * 2 + half] = std::clamp(int(from + offset), 0, imageExtent - 1);
        }
    }
}

void composeEye(const EyeImage& eye, const PictureSize& size, int left, Picture& picture)
{
    // Also keeps the clamp in samplePositions valid, which needs an image extent of at least 1.
    if (!eye.rgba || eye.width <= 0 || eye.height <= 0) {
        for (int y = 0; y < size.height; ++y)
            std::fill_n(&picture.pixels[size_t(y) * picture.width + left], size.width, 0u);
        return;
    }
    std::vector<int>& columns = picture.columns;
    std::vector<int>& rows = picture.rows;
    samplePositions(eye.x, eye.w, size.width, eye.width, columns);
    samplePositions(eye.top, eye.h, size.height, eye.height, rows);
    const size_t stride = size_t(eye.width) * 4;
    for (int y = 0; y < size.height; ++y) {
        const unsigned char* lines[2];
        for (int half = 0; half < 2; ++half) {
            const int fromTop = rows[size_t(y) * 2 + half];
            lines[half] = eye.rgba + size_t(eye.bottomUp ? eye.height - 1 - fromTop : fromTop) * stride;
        }
        uint32_t* out = &picture.pixels[size_t(y) * picture.width + left];
        for (int x = 0; x < size.width; ++x) {
            unsigned int sum[3] = {2, 2, 2}; // rounds the mean of four
            for (const unsigned char* line : lines) {
                for (int half = 0; half < 2; ++half) {
                    const unsigned char* texel = line + size_t(columns[size_t(x) * 2 + half]) * 4;
                    sum[0] += texel[0], sum[1] += texel[1], sum[2] += texel[2];
                }
            }
            // The largest sum is 4 * 255 + 2 = 1022, which gives 255, so no channel spills into
            // its neighbour. Alpha is dropped.
            out[x] = (sum[0] / 4) << 16 | (sum[1] / 4) << 8 | sum[2] / 4;
        }
    }
}

} // namespace

void copyRegion(const EyeImage& image, EyeRegion& region)
{
    // Clips to the image: x = -10 and w = 100 on a 50 wide image keep columns 0 to 49.
    const int left = std::max(0, image.x), right = std::min(image.width, image.x + image.w);
    const int top = std::max(0, image.top), bottom = std::min(image.height, image.top + image.h);
    region.bottomUp = false;
    if (!image.rgba || right <= left || bottom <= top) {
        region.width = region.height = 0;
        region.rgba.clear();
        return;
    }
    region.width = right - left, region.height = bottom - top;
    region.rgba.resize(size_t(region.width) * region.height * 4);
    for (int row = 0; row < region.height; ++row) {
        const int fromTop = top + row;
        const int stored = image.bottomUp ? image.height - 1 - fromTop : fromTop;
        const unsigned char* from = image.rgba + (size_t(stored) * image.width + left) * 4;
        std::copy(from, from + size_t(region.width) * 4, &region.rgba[size_t(row) * region.width * 4]);
    }
}

EyeImage imageOf(const EyeRegion& region)
{
    // Borrows the region's texels, so the region must outlive the image and not be resized
    // meanwhile.
    EyeImage image;
    image.rgba = region.rgba.empty() ? nullptr : region.rgba.data();
    image.width = image.w = region.width;
    image.height = image.h = region.height;
    image.bottomUp = region.bottomUp;
    return image;
}

PictureSize mirroredEyeSize(int regionWidth, int regionHeight)
{
    if (regionWidth <= 0 || regionHeight <= 0)
        return {};
    // A 1280 by 1440 region gets min(1, 0.5, 1/3) and becomes 427 by 480. The lower bound of 1
    // below keeps a very thin region from vanishing.
    const double scale = std::min({1.0, double(eyeBoxWidth) / regionWidth, double(eyeBoxHeight) / regionHeight});
    return {std::max(1, int(lround(regionWidth * scale))), std::max(1, int(lround(regionHeight * scale)))};
}

void composePicture(const EyeImage eyes[2], Picture& picture)
{
    const PictureSize sizes[2] = {mirroredEyeSize(eyes[0].w, eyes[0].h), mirroredEyeSize(eyes[1].w, eyes[1].h)};
    picture.width = sizes[0].width + sizes[1].width;
    picture.height = std::max(sizes[0].height, sizes[1].height);
    // Clearing everything first leaves black below the shorter eye, whose rows composeEye does not
    // reach.
    picture.pixels.assign(size_t(picture.width) * picture.height, 0u);
    composeEye(eyes[0], sizes[0], 0, picture);
    composeEye(eyes[1], sizes[1], sizes[0].width, picture);
}

} // namespace simmirror
