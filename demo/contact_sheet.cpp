/*
 * Collects pictures scaled to one width, with their captions, and lays them out as a captioned
 * grid in a single image. add fills two vectors in step, so one index finds a picture and its
 * caption. compose copies the pixels into a GDI bitmap, draws the text over it and copies the
 * result out; it changes no member, and gives an empty image if nothing was added or GDI has no
 * bitmap to offer.
 */
#include "demo/contact_sheet.h"

#include <windows.h>

#include <algorithm>

namespace demo {

void ContactSheet::add(const RgbImage& picture, const std::string& caption)
{
    thumbnails_.push_back(scaledToWidth(picture, thumbnailWidth_));
    captions_.push_back(caption);
}

RgbImage ContactSheet::compose() const
{
    if (thumbnails_.empty())
        return RgbImage();
    const int margin = 8, captionHeight = 20;
    // The tallest picture sets the height of each row, so captions line up and shorter pictures
    // leave background beneath them.
    int thumbnailHeight = 0;
    for (const RgbImage& t : thumbnails_)
        thumbnailHeight = std::max(thumbnailHeight, t.height);
    const int cellWidth = thumbnailWidth_ + margin, cellHeight = thumbnailHeight + captionHeight + margin;
    // A sheet with fewer pictures than columns shrinks to fit them. The row count rounds up: 13
    // pictures in 6 columns give (13 + 5) / 6 = 3 rows.
    const int columns = std::min(columns_, size());
    const int rows = (size() + columns - 1) / columns;
    const int width = margin + columns * cellWidth, height = margin + rows * cellHeight;

    // A top-down 32-bit DIB section: the thumbnails go in as bytes, the captions
    // through GDI.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap || !bits) {
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return RgbImage();
    }
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    auto* pixels = static_cast<unsigned char*>(bits);
    std::fill(pixels, pixels + static_cast<size_t>(width) * height * 4, static_cast<unsigned char>(28));

    for (int i = 0; i < size(); ++i) {
        const RgbImage& t = thumbnails_[i];
        const int x0 = margin + (i % columns) * cellWidth, y0 = margin + (i / columns) * cellHeight;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                // Rows of 32-bit pixels need no padding, so a row is exactly width * 4 bytes. The
                // channels are swapped because the DIB stores blue first.
                unsigned char* out = pixels + (static_cast<size_t>(y0 + y) * width + x0 + x) * 4;
                const unsigned char* in = t.at(x, y);
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
    }
    GdiFlush();
    HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    HGDIOBJ previousFont = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(230, 230, 230));
    for (int i = 0; i < size(); ++i) {
        const int x0 = margin + (i % columns) * cellWidth, y0 = margin + (i / columns) * cellHeight;
        // The caption starts 2 pixels below the picture area and is 18 high. Text too wide for the
        // cell ends in an ellipsis, and DT_NOPREFIX keeps an ampersand as written.
        RECT box = {x0, y0 + thumbnailHeight + 2, x0 + thumbnailWidth_, y0 + thumbnailHeight + captionHeight};
        DrawTextA(dc, captions_[i].c_str(), -1, &box, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    // GDI may hold drawing calls back in a batch; without this the copy below could miss captions.
    GdiFlush();

    RgbImage sheet(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* in = pixels + (static_cast<size_t>(y) * width + x) * 4;
            unsigned char* out = sheet.at(x, y);
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    // The old objects go back first, because a font or bitmap should not be deleted while
    // selected. The stock font is not ours to delete.
    SelectObject(dc, previousFont);
    if (font)
        DeleteObject(font);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return sheet;
}

} // namespace demo
