#include "capture/capture_plan.h"

int bandRowsForWidth(int width)
{
    if (width <= 0)
        return 0;
    const int rows = uploadBandBytes / (4 * width);
    return rows < 1 ? 1 : rows;
}

void updateCapturePlan(CapturePlan& plan, const EyeWindowArea& area, int textureWidth, int textureHeight)
{
    const int w = area.read ? area.width : -1;
    const int h = area.read ? area.height : -1;
    if (plan.complete && plan.windowWidth == w && plan.windowHeight == h && plan.textureWidth == textureWidth &&
        plan.textureHeight == textureHeight)
        return;
    releaseCapturePlan(plan);
    plan.windowWidth = w;
    plan.windowHeight = h;
    plan.textureWidth = textureWidth;
    plan.textureHeight = textureHeight;
    plan.imageRect = {0, 0, textureWidth, textureHeight};
    plan.complete = true;
    // A minimised window: nothing to show, as a failed capture.
    if (w < 0 || h < 0 || (w == 0 && h == 0))
        return;
    const ImageSize image = fittedImageSize(w, h, textureWidth, textureHeight);
    if (w == 0 || h == 0) {
        plan.kind = CaptureKind::Empty;
        plan.image = image;
        plan.imageRect = {0, 0, image.width, image.height};
        return;
    }
    // A sliver of a window scaled down to no rows or columns shows nothing.
    if (image.width == 0 || image.height == 0)
        return;

    plan.scaled = w != image.width || h != image.height;
    if (plan.scaled && (!buildFilter(plan.columns, w, image.width) || !buildFilter(plan.rows, h, image.height))) {
        releaseFilter(plan.columns);
        releaseFilter(plan.rows);
        plan.scaled = false;
        plan.complete = false;
        return;
    }
    plan.kind = CaptureKind::Copy;
    plan.image = image;
    // A worker's bands are whole upload bands: each BitBlt has a cost of its own, and
    // the eye's worker, not its upload, sets the first eye's pace (half bands
    // measured 5 to 10 % slower at 1344 x 1600, and no quicker at 640 x 720).
    const int bandRows = bandRowsForWidth(image.width);
    plan.bandRows = bandRows < image.height ? bandRows : image.height;
    plan.bandCount = (image.height + plan.bandRows - 1) / plan.bandRows;
    plan.imageRect = {0, 0, image.width, image.height};
}

void releaseCapturePlan(CapturePlan& plan)
{
    releaseFilter(plan.columns);
    releaseFilter(plan.rows);
    plan = CapturePlan();
}
