// The GDI side of the capture: a 32-bit DIB section whose bits the capture reads
// directly, and the copy of a band of a window's rows into it.
#pragma once

#include <windows.h>

#include <stdint.h>

// A w x |h| 32-bit DIB section: rows bottom-up when h is positive, top-down when
// negative. Null, with `bits` null, when it cannot be made.
HBITMAP makeDibSection(HDC memoryDc, int w, int h, uint32_t*& bits);

// Window rows [fromRow, fromRow + rows) of width w into the bitmap selected in
// memoryDc, from its row toRow (counted from the top) on. The bits may be read as
// soon as it returns true.
bool copyWindowRows(HDC memoryDc, int toRow, HDC windowDc, int fromRow, int w, int rows);
