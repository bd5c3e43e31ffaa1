// A band's GDI objects: a memory DC and the 32-bit DIB sections whose bits the
// capture reads directly, with the copy of a band of a window's rows into them.
// Each thread that copies (the frame thread, or each capture worker) keeps one set
// an eye between frames, made on that thread.
//
// A bitmap cannot be deleted while it is selected in a DC: every release here
// first selects the memory DC's own bitmap back.
#pragma once

#include <windows.h>

#include <stdint.h>

struct DibSection {
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
};

struct GdiBand {
    HDC memoryDc = nullptr;
    HGDIOBJ originalBitmap = nullptr; // the memory DC's own, selected back before any delete
    HGDIOBJ selected = nullptr;
    // Image rows, bottom-up as the texture holds them.
    DibSection image;
    // Only for a window larger than the texture: window rows at full width, top-down.
    DibSection window;
};

// The memory DC, compatible with windowDc, unless the band has one. False when it
// cannot be made.
bool openGdiBand(GdiBand& band, HDC windowDc);

// The band's image section, w x rows, bottom-up; its window section, top-down.
// False, with the section null, when it cannot be made.
bool makeImageRows(GdiBand& band, int w, int rows);
bool makeWindowRows(GdiBand& band, int w, int rows);

// Window rows [fromRow, fromRow + rows) of width w into `section`, from its row
// toRow (counted from the top) on. The bits may be read as soon as it returns true;
// false when the section cannot be selected or BitBlt fails.
bool copyWindowRows(GdiBand& band, const DibSection& section, int toRow, HDC windowDc, int fromRow, int w, int rows);

// Deletes both sections; the memory DC stays.
void releaseGdiBandSections(GdiBand& band);

// Deletes the sections and the memory DC.
void releaseGdiBand(GdiBand& band);
