// The plan of one eye's capture, worked out from its window's client area and its
// texture's size: the image the window makes in the texture, whether it is scaled
// down to fit (with the area filters that do it), the bands of rows it goes up in
// and the rectangle it covers. Made again only when one of those sizes changes;
// both capture routes copy by it.
#pragma once

#include "capture/area_filter.h"
#include "capture/eye_window_geometry.h"
#include "platform/vr_records.h"

// The window goes to the texture in bands of rows: small enough that a band stays
// in the core's own cache from the copy out of the window, through the reordering,
// to the upload, so that main memory sees the image read once, from the window,
// and written once, into the texture.
const int uploadBandBytes = 256 * 1024;

enum class CaptureKind {
    // No image, as after a failed copy: a window that could not be read, a minimised
    // one (0 x 0), an image that would round to no rows or columns, or filters
    // without memory.
    Nothing,
    // A client area of 0 pixels along one side only: an empty image of its own, as
    // the field of view's zero pair says. Nothing is copied.
    Empty,
    Copy,
};

struct CapturePlan {
    int windowWidth = 0, windowHeight = 0; // the client area
    int textureWidth = 0, textureHeight = 0;
    CaptureKind kind = CaptureKind::Nothing;
    // In the texture's lower-left corner: the window's bottom row lands on texel row 0.
    ImageSize image;
    // A window larger than the texture, scaled down by area with these filters.
    bool scaled = false;
    AreaFilter columns, rows;
    // Image rows a band (the last may be shorter), counted from the image's top.
    int bandRows = 0;
    int bandCount = 0;
    // What the image covers, from the texture's bottom-left corner as the frame's
    // layer counts.
    VrImageRect imageRect;
    // False while a scaled plan's filters are missing: the next frame tries again.
    bool complete = false;
};

// Image rows in a band of an image `width` texels wide, however tall it is; 0 for
// no width.
int bandRowsForWidth(int width);

// Makes `plan` the plan of this client area in a texture of this size, unless it
// already is.
void updateCapturePlan(CapturePlan& plan, const EyeWindowArea& area, int textureWidth, int textureHeight);

void releaseCapturePlan(CapturePlan& plan);
