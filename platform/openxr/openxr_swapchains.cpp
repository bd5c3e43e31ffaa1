// One swapchain per eye, GL_SRGB8_ALPHA8: the window's bytes are sRGB-encoded, and
// an sRGB image is the one format the compositor decodes as such. Its textures
// belong to the runtime and stay valid for the swapchain's life, so their names
// are read once. Per frame an eye's image is acquired, waited on (bounded),
// written by the caller and released, in that order only.
#include "platform/openxr/openxr_parts.h"

namespace openxr {

namespace {

const int64_t srgb8Alpha8 = 0x8C43; // GL_SRGB8_ALPHA8

// Ten waits of 50 ms: a runtime must not block for ever, but may keep an image
// longer than a frame; past that the eye is left out of the frame and its image
// waited on again in the next one.
const XrDuration imageWaitTimeout = 50 * 1000 * 1000;
const int imageWaitAttempts = 10;

bool formatOffered(XrSession session)
{
    int64_t formats[32];
    uint32_t count = 0;
    const XrResult r = xrEnumerateSwapchainFormats(session, 32, &count, formats);
    if (XR_FAILED(r))
        return false;
    for (uint32_t i = 0; i < count && i < 32; ++i)
        if (formats[i] == srgb8Alpha8)
            return true;
    return false;
}

} // namespace

bool createEyeSwapchain(OpenXrRuntime& xr, int eye, int width, int height, OpenXrFailure& failure)
{
    OpenXrEyeImages& images = xr.eyes[eye];
    images = OpenXrEyeImages();
    if (!formatOffered(xr.session)) {
        failure = {"xrEnumerateSwapchainFormats", XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED};
        return false;
    }
    XrSwapchainCreateInfo info = {XR_TYPE_SWAPCHAIN_CREATE_INFO};
    info.usageFlags =
        XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_TRANSFER_DST_BIT | XR_SWAPCHAIN_USAGE_SAMPLED_BIT;
    info.format = srgb8Alpha8;
    info.sampleCount = 1;
    info.width = static_cast<uint32_t>(width);
    info.height = static_cast<uint32_t>(height);
    info.faceCount = 1;
    info.arraySize = 1;
    info.mipCount = 1;
    XrResult r = xrCreateSwapchain(xr.session, &info, &images.swapchain);
    if (XR_FAILED(r)) {
        images.swapchain = XR_NULL_HANDLE;
        failure = {"xrCreateSwapchain", r};
        return false;
    }
    images.width = width;
    images.height = height;

    const uint32_t capacity = sizeof images.textures / sizeof images.textures[0];
    XrSwapchainImageOpenGLKHR gl[capacity];
    for (XrSwapchainImageOpenGLKHR& image : gl)
        image = {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR};
    uint32_t count = 0;
    r = xrEnumerateSwapchainImages(images.swapchain, 0, &count, nullptr);
    if (XR_SUCCEEDED(r) && (count == 0 || count > capacity))
        r = XR_ERROR_SIZE_INSUFFICIENT;
    if (XR_SUCCEEDED(r))
        r = xrEnumerateSwapchainImages(images.swapchain, count, &count,
                                       reinterpret_cast<XrSwapchainImageBaseHeader*>(gl));
    if (XR_FAILED(r)) {
        failure = {"xrEnumerateSwapchainImages", r};
        return false;
    }
    images.imageCount = count;
    for (uint32_t i = 0; i < count; ++i)
        images.textures[i] = gl[i].image;
    return true;
}

GLuint acquireEyeImage(OpenXrRuntime& xr, int eye)
{
    OpenXrEyeImages& images = xr.eyes[eye];
    images.released = false;
    if (!images.swapchain)
        return 0;
    if (!images.pending) {
        uint32_t index = 0;
        if (XR_FAILED(xrAcquireSwapchainImage(images.swapchain, nullptr, &index)) || index >= images.imageCount)
            return 0;
        images.pending = true;
        images.waited = false;
        images.pendingIndex = index;
    }
    if (images.waited)
        return images.textures[images.pendingIndex];
    XrSwapchainImageWaitInfo wait = {XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
    wait.timeout = imageWaitTimeout;
    for (int attempt = 0; attempt < imageWaitAttempts; ++attempt) {
        const XrResult r = xrWaitSwapchainImage(images.swapchain, &wait);
        // XR_TIMEOUT_EXPIRED is a success, but the image is not ready.
        if (r == XR_SUCCESS || r == XR_SESSION_LOSS_PENDING) {
            images.waited = true;
            return images.textures[images.pendingIndex];
        }
        if (r != XR_TIMEOUT_EXPIRED)
            return 0;
    }
    return 0;
}

void releaseEyeImage(OpenXrRuntime& xr, int eye)
{
    OpenXrEyeImages& images = xr.eyes[eye];
    if (!images.pending || !images.waited)
        return;
    // Let the runtime see the writes when it takes the image.
    glFlush();
    images.pending = images.waited = false;
    images.released = XR_SUCCEEDED(xrReleaseSwapchainImage(images.swapchain, nullptr));
}

void destroySwapchains(OpenXrRuntime& xr)
{
    for (OpenXrEyeImages& images : xr.eyes) {
        if (images.swapchain)
            xrDestroySwapchain(images.swapchain);
        images = OpenXrEyeImages();
    }
}

} // namespace openxr
