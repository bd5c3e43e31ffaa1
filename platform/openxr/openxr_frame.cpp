// The frame: xrWaitFrame (the runtime's pacing) and xrBeginFrame while the session
// runs, the eyes located in the library's space at the predicted display time,
// and xrEndFrame at that time with one projection layer, or none when the
// runtime asks for no rendering. A frame never begun is never ended. Nothing here
// allocates: the layer is built on the stack.
#include "platform/openxr/openxr_parts.h"

#include <math.h>

#include "platform/pose_check.h"

namespace openxr {

namespace {

// A period the runtime reports outside these bounds is taken as the nearest.
const double shortestPeriod = 0.005, longestPeriod = 0.05;

// Inside the image and at least one texel: a runtime refuses any other rectangle.
XrRect2Di insideImage(XrRect2Di rect, int width, int height)
{
    auto clamp = [](int v, int low, int high) { return v < low ? low : v > high ? high : v; };
    rect.offset.x = clamp(rect.offset.x, 0, width - 1);
    rect.offset.y = clamp(rect.offset.y, 0, height - 1);
    rect.extent.width = clamp(rect.extent.width, 1, width - rect.offset.x);
    rect.extent.height = clamp(rect.extent.height, 1, height - rect.offset.y);
    return rect;
}

bool usableFov(const XrFovf& fov)
{
    return isfinite(fov.angleLeft) && isfinite(fov.angleRight) && isfinite(fov.angleUp) && isfinite(fov.angleDown) &&
           fov.angleLeft < fov.angleRight && fov.angleDown < fov.angleUp;
}

// The eye's field of view and rectangle for this layer: the window's, unless it
// has no area; then the last ones shown, or before any the located view's field
// and the whole image.
void layerSideOf(OpenXrEyeImages& images, const XrView& view, const OpenXrEyeLayer& eye, XrFovf& fov, XrRect2Di& rect)
{
    if (usableFov(eye.fov) && eye.imageRect.extent.width > 0 && eye.imageRect.extent.height > 0) {
        images.lastFov = eye.fov;
        images.lastRect = insideImage(eye.imageRect, images.width, images.height);
        images.shown = true;
    } else if (!images.shown) {
        images.lastFov = view.fov;
        images.lastRect = {{0, 0}, {images.width, images.height}};
        images.shown = true;
    }
    fov = images.lastFov;
    rect = images.lastRect;
}

} // namespace

double framePeriodSeconds(const XrFrameState& frame)
{
    const double period = static_cast<double>(frame.predictedDisplayPeriod) * 1e-9;
    return period < shortestPeriod ? shortestPeriod : period > longestPeriod ? longestPeriod : period;
}

bool beginFrame(OpenXrRuntime& xr)
{
    if (!xr.running || xr.leaving || xr.lost)
        return false;
    if (xr.frameWaited)
        return xr.frameBegun;
    xr.frameWaited = true;
    xr.frameState = {XR_TYPE_FRAME_STATE};
    if (XR_FAILED(noted(xr, xrWaitFrame(xr.session, nullptr, &xr.frameState))) || xr.lost)
        return false;
    if (xr.frameState.predictedDisplayTime > 0)
        xr.latestTime = xr.frameState.predictedDisplayTime;
    // XR_FRAME_DISCARDED is a success: a frame begun and never ended is dropped.
    xr.frameBegun = XR_SUCCEEDED(noted(xr, xrBeginFrame(xr.session, nullptr))) && !xr.lost;
    xr.imageWaitDeadline = 0; // set by the frame's first image wait
    if (xr.frameBegun)
        rezeroIfPending(xr);
    return xr.frameBegun;
}

bool locateEyes(OpenXrRuntime& xr)
{
    if (!beginFrame(xr))
        return false;
    // A time that is not positive locates nothing: the last poses stand.
    if (xr.frameState.predictedDisplayTime <= 0)
        return false;
    rezeroIfPending(xr);
    XrViewLocateInfo info = {XR_TYPE_VIEW_LOCATE_INFO};
    info.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    info.displayTime = xr.frameState.predictedDisplayTime;
    info.space = xr.space;
    XrViewState state = {XR_TYPE_VIEW_STATE};
    XrView views[2] = {{XR_TYPE_VIEW}, {XR_TYPE_VIEW}};
    uint32_t count = 0;
    if (XR_FAILED(noted(xr, xrLocateViews(xr.session, &info, &state, 2, &count, views))) || count != 2)
        return false;
    const XrViewStateFlags both = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
    if ((state.viewStateFlags & both) != both)
        return false;
    bool located = false;
    for (int eye = 0; eye < 2; ++eye) {
        if (!usablePose(views[eye].pose.orientation, views[eye].pose.position))
            continue;
        xr.views[eye] = views[eye];
        xr.eyeLocated[eye] = located = true;
    }
    return located;
}

bool shouldRender(const OpenXrRuntime& xr)
{
    return xr.frameBegun && xr.frameState.shouldRender && !xr.lost && !xr.leaving;
}

void endFrame(OpenXrRuntime& xr, const OpenXrEyeLayer eyes[2], bool withLayer)
{
    if (!xr.frameBegun)
        return;
    xr.frameBegun = false;
    const bool released[2] = {xr.eyes[0].released, xr.eyes[1].released};
    xr.eyes[0].released = xr.eyes[1].released = false;
    // OpenXR has no frame without a display time; the next begin drops this one.
    if (xr.lost || xr.frameState.predictedDisplayTime <= 0)
        return;

    XrCompositionLayerProjectionView views[2];
    XrCompositionLayerProjection layer = {XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    const XrCompositionLayerBaseHeader* layers[1] = {reinterpret_cast<const XrCompositionLayerBaseHeader*>(&layer)};
    // A layer needs both eyes' images and poses the runtime has located.
    const bool layered = withLayer && xr.eyeLocated[0] && xr.eyeLocated[1] && released[0] && released[1] &&
                         xr.frameState.shouldRender && !xr.leaving;
    if (layered) {
        for (int eye = 0; eye < 2; ++eye) {
            views[eye] = {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
            views[eye].pose = xr.views[eye].pose;
            layerSideOf(xr.eyes[eye], xr.views[eye], eyes[eye], views[eye].fov, views[eye].subImage.imageRect);
            views[eye].subImage.swapchain = xr.eyes[eye].swapchain;
            views[eye].subImage.imageArrayIndex = 0;
        }
        layer.space = xr.space;
        layer.viewCount = 2;
        layer.views = views;
    }

    XrFrameEndInfo end = {XR_TYPE_FRAME_END_INFO};
    end.displayTime = xr.frameState.predictedDisplayTime;
    end.environmentBlendMode = xr.blendMode;
    end.layerCount = layered ? 1 : 0;
    end.layers = layered ? layers : nullptr;
    noted(xr, xrEndFrame(xr.session, &end));
}

} // namespace openxr
