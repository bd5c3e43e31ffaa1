// The frame: xrWaitFrame (the runtime's pacing) and xrBeginFrame while the session
// runs, the eyes located in the library's space at the predicted display time,
// and xrEndFrame at that time with one projection layer, or none when the
// runtime asks for no rendering. A frame never begun is never ended. Nothing here
// allocates: the layer is built on the stack.
#include "platform/openxr/openxr_parts.h"

namespace openxr {

namespace {

// Inside the image and at least one texel: a runtime refuses any other rectangle.
void noteLoss(OpenXrRuntime& xr, XrResult r)
{
    if (r == XR_ERROR_SESSION_LOST || r == XR_ERROR_INSTANCE_LOST)
        xr.lost = true;
}

XrRect2Di insideImage(XrRect2Di rect, int width, int height)
{
    auto clamp = [](int v, int low, int high) { return v < low ? low : v > high ? high : v; };
    rect.offset.x = clamp(rect.offset.x, 0, width - 1);
    rect.offset.y = clamp(rect.offset.y, 0, height - 1);
    rect.extent.width = clamp(rect.extent.width, 1, width - rect.offset.x);
    rect.extent.height = clamp(rect.extent.height, 1, height - rect.offset.y);
    return rect;
}

} // namespace

bool beginFrame(OpenXrRuntime& xr)
{
    if (!xr.running)
        return false;
    if (xr.frameWaited)
        return xr.frameBegun;
    xr.frameWaited = true;
    xr.frameState = {XR_TYPE_FRAME_STATE};
    const XrResult waited = xrWaitFrame(xr.session, nullptr, &xr.frameState);
    noteLoss(xr, waited);
    if (XR_FAILED(waited))
        return false;
    xr.latestTime = xr.frameState.predictedDisplayTime;
    // XR_FRAME_DISCARDED is a success: a frame begun and never ended is dropped.
    xr.frameBegun = XR_SUCCEEDED(xrBeginFrame(xr.session, nullptr));
    if (xr.frameBegun)
        rezeroIfPending(xr);
    return xr.frameBegun;
}

bool locateEyes(OpenXrRuntime& xr)
{
    if (!beginFrame(xr))
        return false;
    rezeroIfPending(xr);
    XrViewLocateInfo info = {XR_TYPE_VIEW_LOCATE_INFO};
    info.viewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    info.displayTime = xr.frameState.predictedDisplayTime;
    info.space = xr.space;
    XrViewState state = {XR_TYPE_VIEW_STATE};
    XrView views[2] = {{XR_TYPE_VIEW}, {XR_TYPE_VIEW}};
    uint32_t count = 0;
    if (XR_FAILED(xrLocateViews(xr.session, &info, &state, 2, &count, views)) || count != 2)
        return false;
    const XrViewStateFlags both = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
    if ((state.viewStateFlags & both) != both)
        return false;
    xr.views[0] = views[0];
    xr.views[1] = views[1];
    xr.eyesLocated = true;
    return true;
}

bool shouldRender(const OpenXrRuntime& xr) { return xr.frameBegun && xr.frameState.shouldRender; }

void endFrame(OpenXrRuntime& xr, const OpenXrEyeLayer eyes[2], bool withLayer)
{
    if (!xr.frameBegun)
        return;
    xr.frameBegun = false;

    XrCompositionLayerProjectionView views[2];
    XrCompositionLayerProjection layer = {XR_TYPE_COMPOSITION_LAYER_PROJECTION};
    const XrCompositionLayerBaseHeader* layers[1] = {reinterpret_cast<const XrCompositionLayerBaseHeader*>(&layer)};
    // A layer needs both eyes' images and poses the runtime has located.
    const bool layered =
        withLayer && xr.eyesLocated && xr.eyes[0].released && xr.eyes[1].released && xr.frameState.shouldRender;
    if (layered) {
        for (int eye = 0; eye < 2; ++eye) {
            views[eye] = {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
            views[eye].pose = xr.views[eye].pose;
            views[eye].fov = eyes[eye].fov;
            views[eye].subImage.swapchain = xr.eyes[eye].swapchain;
            views[eye].subImage.imageRect = insideImage(eyes[eye].imageRect, xr.eyes[eye].width, xr.eyes[eye].height);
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
    noteLoss(xr, xrEndFrame(xr.session, &end));
    xr.eyes[0].released = xr.eyes[1].released = false;
}

} // namespace openxr
