#include "capture/gdi_band_copy.h"

HBITMAP makeDibSection(HDC memoryDc, int w, int h, uint32_t*& bits)
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h; // positive: rows bottom-up; negative: top-down
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* memory = nullptr;
    HBITMAP made =
        CreateDIBSection(memoryDc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &memory, nullptr, 0);
    bits = made ? static_cast<uint32_t*>(memory) : nullptr;
    return made;
}

bool copyWindowRows(HDC memoryDc, int toRow, HDC windowDc, int fromRow, int w, int rows)
{
    if (!BitBlt(memoryDc, 0, toRow, w, rows, windowDc, 0, fromRow, SRCCOPY))
        return false;
    // The bits are the DIB section's own memory: GDI must be done writing them.
    GdiFlush();
    return true;
}
