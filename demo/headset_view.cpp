/*
 * Turns the simulated runtimes' recorded frames into upright RGB pictures and prepares them for
 * disk. The two readers find a suitable frame, read each eye's RGBA pixels into a buffer and let
 * viewportRegion cut out, flip and strip them to RGB; they differ in how they choose the frame and
 * in where their rectangles count from. The resulting view can then be joined by sideBySide,
 * shrunk by scaledToWidth and saved by writePpm, none of which needs a runtime.
 */
#include "demo/headset_view.h"

#include <algorithm>
#include <cstdio>

#include "simhmd/simhmd_control.h"
#include "simxr/simxr_control.h"

namespace demo {

namespace {

// The viewport counts rows from the texture's top edge; the read-back, like GL,
// stores them bottom-up.
RgbImage viewportRegion(const std::vector<unsigned char>& rgba, int textureWidth, int textureHeight,
                        const ovrRecti& viewport)
{
    // A negative size gives an empty picture. The picture starts black, and the rows and columns
    // skipped below stay so.
    RgbImage region(std::max(0, viewport.Size.w), std::max(0, viewport.Size.h));
    for (int row = 0; row < region.height; ++row) {
        const int fromTop = viewport.Pos.y + row;
        if (fromTop < 0 || fromTop >= textureHeight)
            continue;
        // With a texture 800 rows high, the top row 0 is stored as row 799 and the bottom row 799
        // as row 0.
        const int stored = textureHeight - 1 - fromTop;
        for (int column = 0; column < region.width; ++column) {
            const int x = viewport.Pos.x + column;
            if (x < 0 || x >= textureWidth)
                continue;
            const unsigned char* texel = &rgba[(static_cast<size_t>(stored) * textureWidth + x) * 4];
            std::copy(texel, texel + 3, region.at(column, row));
        }
    }
    return region;
}

} // namespace

bool readHeadsetView(HeadsetView& view)
{
    const unsigned count = simhmd_GetFrameCount();
    SimHmdFrame frame;
    // The count is tested first because it is unsigned: at 0, count - 1 would wrap to a huge
    // index.
    if (count == 0 || !simhmd_GetFrame(count - 1, &frame) || frame.layerCount < 1 ||
        frame.layers[0].Header.Type != ovrLayerType_EyeFov)
        return false;
    // Both eyes are gathered here first, so a failure on the second one leaves the caller's view
    // as it was.
    HeadsetView read;
    for (int eye = 0; eye < 2; ++eye) {
        const ovrLayerEyeFov& layer = frame.layers[0];
        SimHmdSwapChainInfo info;
        if (!simhmd_GetSwapChainInfo(layer.ColorTexture[eye], &info) || frame.committedIndex[0][eye] < 0)
            return false;
        std::vector<unsigned char> rgba(static_cast<size_t>(info.desc.Width) * info.desc.Height * 4);
        int w = 0, h = 0;
        if (!simhmd_ReadSwapChainPixels(layer.ColorTexture[eye], frame.committedIndex[0][eye], rgba.data(),
                                        static_cast<unsigned>(rgba.size()), &w, &h))
            return false;
        read.eyes[eye] = viewportRegion(rgba, w, h, layer.Viewport[eye]);
    }
    view = std::move(read);
    return true;
}

bool readOpenXrHeadsetView(HeadsetView& view)
{
    const unsigned count = simxr_GetFrameCount();
    SimXrFrame frame{};
    // The latest frame that showed something: the read-back keeps its images.
    unsigned index = count;
    // index stays one above the frame being looked at, so reaching 0 means that no recorded frame
    // qualified.
    while (index > 0 && simxr_GetFrame(index - 1, &frame) && (frame.result < 0 || frame.layerCount < 1))
        --index;
    if (index == 0)
        return false;
    HeadsetView read;
    for (int eye = 0; eye < 2; ++eye) {
        SimXrSwapchainInfo info{};
        if (!simxr_GetSwapchainInfo(frame.views[eye].swapchain, &info))
            return false;
        std::vector<unsigned char> rgba(static_cast<size_t>(info.width) * info.height * 4);
        int w = 0, h = 0;
        if (!simxr_ReadFrameTexels(eye, rgba.data(), static_cast<unsigned>(rgba.size()), &w, &h))
            return false;
        // The rectangle counts from the bottom-left, the viewport from the top.
        const XrRect2Di& r = frame.views[eye].imageRect;
        // Converts the bottom-left origin to a top one. With h = 1000, offset.y = 50 and a height
        // of 800, the rectangle's upper edge is at 850 from the bottom, so the viewport starts at
        // row 150.
        const ovrRecti viewport = {{r.offset.x, h - (r.offset.y + r.extent.height)}, {r.extent.width, r.extent.height}};
        read.eyes[eye] = viewportRegion(rgba, w, h, viewport);
    }
    view = std::move(read);
    return true;
}

RgbImage sideBySide(const HeadsetView& view)
{
    const int gap = 6;
    const RgbImage& left = view.eyes[0];
    const RgbImage& right = view.eyes[1];
    // The gap, and the rows below the shorter eye, are never written and keep the constructor's
    // black fill.
    RgbImage both(left.width + gap + right.width, std::max(left.height, right.height));
    for (int y = 0; y < left.height; ++y)
        std::copy(left.at(0, y), left.at(0, y) + left.width * 3, both.at(0, y));
    for (int y = 0; y < right.height; ++y)
        std::copy(right.at(0, y), right.at(0, y) + right.width * 3, both.at(left.width + gap, y));
    return both;
}

RgbImage scaledToWidth(const RgbImage& image, int width)
{
    if (image.width <= 0 || width <= 0)
        return RgbImage();
    // Source pixels per output pixel: going from 1344 to 672 wide gives 2, so each output pixel
    // averages a 2 by 2 block. The same factor sets the height, rounded to the nearest row and at
    // least 1.
    const double scale = static_cast<double>(image.width) / width;
    RgbImage scaled(width, std::max(1, static_cast<int>(image.height / scale + 0.5)));
    for (int y = 0; y < scaled.height; ++y) {
        const int y0 = static_cast<int>(y * scale);
        // When enlarging, scale is below 1 and both bounds can truncate to the same row: at 0.5,
        // row 0 would span 0 to 0. The y0 + 1 makes it cover one source row; the columns below
        // work alike.
        const int y1 = std::min(image.height, std::max(y0 + 1, static_cast<int>((y + 1) * scale)));
        for (int x = 0; x < scaled.width; ++x) {
            const int x0 = static_cast<int>(x * scale);
            const int x1 = std::min(image.width, std::max(x0 + 1, static_cast<int>((x + 1) * scale)));
            unsigned sum[3] = {};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += image.at(sx, sy)[c];
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            // Adding n / 2 rounds to the nearest value instead of down: a sum of 7 over 4 pixels
            // gives 9 / 4 = 2, not 1.
            for (int c = 0; c < 3; ++c)
                scaled.at(x, y)[c] = static_cast<unsigned char>((sum[c] + n / 2) / n);
        }
    }
    return scaled;
}

bool writePpm(const std::string& path, const RgbImage& image)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    const bool written = std::fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    // fclose comes first in the test so that the file is closed even after a short write. Its own
    // result counts too, since buffered bytes may reach the disk only then.
    return std::fclose(file) == 0 && written;
}

} // namespace demo
