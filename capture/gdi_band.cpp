#include "capture/gdi_band.h"

namespace {

// A w x |h| 32-bit DIB section: rows bottom-up when h is positive, top-down when
// negative.
bool makeDibSection(HDC memoryDc, int w, int h, DibSection& section)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* memory = nullptr;
    section.bitmap =
        CreateDIBSection(memoryDc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &memory, nullptr, 0);
    section.bits = section.bitmap ? static_cast<uint32_t*>(memory) : nullptr;
    return section.bitmap != nullptr;
}

// False when the bitmap is not selected: the DC keeps the one it had, and a BitBlt
// into it would still answer TRUE.
bool select(GdiBand& band, HGDIOBJ bitmap)
{
    if (band.selected == bitmap)
        return true;
    HGDIOBJ previous = SelectObject(band.memoryDc, bitmap);
    if (!previous)
        return false;
    if (!band.originalBitmap)
        band.originalBitmap = previous;
    band.selected = bitmap;
    return true;
}

} // namespace

bool openGdiBand(GdiBand& band, HDC windowDc)
{
    if (!band.memoryDc)
        band.memoryDc = CreateCompatibleDC(windowDc);
    return band.memoryDc != nullptr;
}

bool makeImageRows(GdiBand& band, int w, int rows) { return makeDibSection(band.memoryDc, w, rows, band.image); }

bool makeWindowRows(GdiBand& band, int w, int rows) { return makeDibSection(band.memoryDc, w, -rows, band.window); }

bool copyWindowRows(GdiBand& band, const DibSection& section, int toRow, HDC windowDc, int fromRow, int w, int rows)
{
    if (!select(band, section.bitmap) || !BitBlt(band.memoryDc, 0, toRow, w, rows, windowDc, 0, fromRow, SRCCOPY))
        return false;
    // The bits are the DIB section's own memory: GDI must be done writing them.
    GdiFlush();
    return true;
}

void releaseGdiBandSections(GdiBand& band)
{
    if (band.memoryDc && band.originalBitmap)
        SelectObject(band.memoryDc, band.originalBitmap);
    band.selected = band.originalBitmap;
    if (band.image.bitmap)
        DeleteObject(band.image.bitmap);
    if (band.window.bitmap)
        DeleteObject(band.window.bitmap);
    band.image = DibSection();
    band.window = DibSection();
}

void releaseGdiBand(GdiBand& band)
{
    releaseGdiBandSections(band);
    if (band.memoryDc)
        DeleteDC(band.memoryDc);
    band = GdiBand();
}
