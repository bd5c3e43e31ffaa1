#include "texture_check.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string compare(const TexturePixels& texture, const std::function<std::uint32_t(int, int)>& expected)
{
    if (texture.texels.empty())
        return "no committed texture";
    std::string report;
    long mismatches = 0;
    for (int y = 0; y < texture.height; ++y) {
        for (int x = 0; x < texture.width; ++x) {
            const std::uint32_t want = expected(x, y);
            const std::uint32_t got = texture.at(x, y);
            if (got == want)
                continue;
            if (++mismatches <= 5)
                report += "texel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + hex(got) +
                          ", expected " + hex(want) + "\n";
        }
    }
    if (mismatches > 5)
        report += "... " + std::to_string(mismatches) + " texels differ in all (0xAABBGGRR)\n";
    return report;
}

} // namespace

unsigned char fourthByteGdiDelivers(HWND window)
{
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, 1, 1);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, 1, 1, windowDc, 0, 0, SRCCOPY);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = 1;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    unsigned char pixel[4] = {};
    GetDIBits(memoryDc, bitmap, 0, 1, pixel, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return pixel[3];
}

std::string differencesFromWindow(const TexturePixels& texture, const EyeWindow& window, unsigned char alpha)
{
    const int w = std::min(window.width(), texture.width);
    const int h = std::min(window.height(), texture.height);
    return compare(texture, [&](int x, int y) -> std::uint32_t {
        if (x >= w || y >= h)
            return 0;
        // COLORREF is 0x00BBGGRR, the texel's RGBA bytes read as 0xAABBGGRR.
        return window.colourAt(x, window.height() - 1 - y) | (static_cast<std::uint32_t>(alpha) << 24);
    });
}

std::string differencesFromTransparentBlack(const TexturePixels& texture)
{
    return compare(texture, [](int, int) -> std::uint32_t { return 0; });
}
