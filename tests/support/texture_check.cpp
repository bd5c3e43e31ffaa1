/*
 * Checks a texture texel by texel and answers in text: empty for a match, else the first five
 * differing texels, and the total when there are more. Where a texel has one right value,
 * compare() does the work with a function giving that value. The scaled check has its own loop,
 * because a texel across a colour border has a range of right values. Texel rows count from the
 * bottom and window rows from the top, so both window checks flip y.
 */
#include "tests/support/texture_check.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string compare(const TexturePixels& texture, const std::function<std::uint32_t(int, int)>& expected)
{
    // Without this test an empty texture would run through no texels and pass as a match.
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
            // Every mismatch is counted but only five are written out: 7 of them give five lines
            // and a closing line with the total 7.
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
    // A 32-bit BI_RGB image has no colour table, so the bare header can stand in for a whole
    // BITMAPINFO.
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = 1;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    unsigned char pixel[4] = {};
    GetDIBits(memoryDc, bitmap, 0, 1, pixel, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    // The bitmap has to leave the DC before it is deleted, since GDI does not delete a bitmap that
    // is still selected.
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return pixel[3];
}

std::string differencesFromWindow(const TexturePixels& texture, const EyeWindow& window, unsigned char alpha)
{
    // The overlap of the two sizes is compared. With a window 400 high and a texture 300 high,
    // texel row 0 is window row 399 and row 299 is window row 100; the window's top 100 rows are
    // not looked at.
    const int w = std::min(window.width(), texture.width);
    const int h = std::min(window.height(), texture.height);
    return compare(texture, [&](int x, int y) -> std::uint32_t {
        if (x >= w || y >= h)
            return 0;
        // COLORREF is 0x00BBGGRR, the texel's RGBA bytes read as 0xAABBGGRR.
        return window.colourAt(x, window.height() - 1 - y) | (static_cast<std::uint32_t>(alpha) << 24);
    });
}

std::string differencesFromScaledWindow(const TexturePixels& texture, const EyeWindow& window, unsigned char alpha,
                                        int imageWidth, int imageHeight, long* blended)
{
    // Set before the early return, so the caller reads 0 for an empty texture too.
    if (blended)
        *blended = 0;
    if (texture.texels.empty())
        return "no committed texture";
    const int w = window.width(), h = window.height();
    // The pattern changes colour only at these window columns and rows: a texel's
    // part of the window holds the colours at its first pixel and at the borders
    // inside it.
    struct Pieces {
        // The first pixel and at most two borders make three pieces each way, hence the nine
        // places in covered.
        int at[3];
        int count;
    };
    const auto pieces = [](double from, double to, int border1, int border2) {
        Pieces p = {{static_cast<int>(from)}, 1};
        // Both comparisons are strict: a border at the start is already the first pixel, and one
        // at the end belongs to the next texel. For a window 700 wide in an image 301 wide, texel
        // 150 spans about 348.8 to 351.2, so the middle border 350 adds a second piece to the one
        // at 348.
        for (int border : {border1, border2})
            if (border > from && border < to)
                p.at[p.count++] = border;
        return p;
    };
    std::string report;
    long mismatches = 0;
    for (int y = 0; y < texture.height; ++y) {
        for (int x = 0; x < texture.width; ++x) {
            const std::uint32_t got = texture.at(x, y);
            const char* problem = "";
            if (x >= imageWidth || y >= imageHeight) {
                if (got != 0)
                    problem = "outside the image";
            } else {
                const int top = imageHeight - 1 - y; // the image's rows counted from the top
                // The span is worked out in floating point, as integer division would lose the
                // borders' place within a texel. A window 700 wide in an image 350 wide gives
                // texel 10 the columns 20.0 to 22.0.
                const double x0 = static_cast<double>(x) * w / imageWidth, x1 = (x + 1.0) * w / imageWidth;
                const double y0 = static_cast<double>(top) * h / imageHeight, y1 = (top + 1.0) * h / imageHeight;
                COLORREF covered[9] = {};
                int coveredCount = 0;
                const Pieces columns = pieces(x0, x1, EyeWindow::markerSize, w / 2);
                const Pieces rows = pieces(y0, y1, EyeWindow::markerSize, h / 2);
                for (int i = 0; i < columns.count; ++i)
                    for (int j = 0; j < rows.count; ++j)
                        covered[coveredCount++] = window.colourAt(columns.at[i], rows.at[j]);
                // Alpha is judged first, then a single covered colour must come through exactly;
                // the looser range test is left for texels over several colours.
                bool one = true, matchesOne = false;
                for (int i = 0; i < coveredCount; ++i) {
                    one = one && covered[i] == covered[0];
                    matchesOne = matchesOne || (got & 0xFFFFFF) == covered[i];
                }
                if (got >> 24 != alpha) {
                    problem = "alpha";
                } else if (one) {
                    if ((got & 0xFFFFFF) != covered[0])
                        problem = "flat area";
                } else {
                    // Each channel is tested alone, so the filter's weights need not be known:
                    // covered values 0 and 200 allow anything from 0 to 200.
                    for (int shift = 0; shift < 24; shift += 8) {
                        unsigned low = 255, high = 0;
                        for (int i = 0; i < coveredCount; ++i) {
                            low = std::min(low, static_cast<unsigned>((covered[i] >> shift) & 0xFF));
                            high = std::max(high, static_cast<unsigned>((covered[i] >> shift) & 0xFF));
                        }
                        const unsigned channel = (got >> shift) & 0xFF;
                        if (channel < low || channel > high)
                            problem = "not between the colours it covers";
                    }
                    // Picking one covered pixel instead of averaging would pass the range test as
                    // well, but adds nothing here, so the count tells the two apart.
                    if (!*problem && !matchesOne && blended)
                        ++*blended;
                }
            }
            if (!*problem)
                continue;
            if (++mismatches <= 5)
                report += "texel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + hex(got) + ": " +
                          problem + "\n";
        }
    }
    if (mismatches > 5)
        report += "... " + std::to_string(mismatches) + " texels differ in all (0xAABBGGRR)\n";
    return report;
}

std::string differencesFromTransparentBlack(const TexturePixels& texture)
{
    return compare(texture, [](int, int) -> std::uint32_t { return 0; });
}
