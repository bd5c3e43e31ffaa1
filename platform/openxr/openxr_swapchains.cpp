// One swapchain per eye, GL_SRGB8_ALPHA8: the window's bytes are sRGB-encoded, and
// an sRGB image is the one format the compositor decodes as such. Its textures
// belong to the runtime and stay valid for the swapchain's life, so their names
// are read once. Per frame an eye's image is acquired, waited on (within the
// frame's budget), written by the caller and released, in that order only.
#include "platform/openxr/openxr_parts.h"

#include <stdio.h>
#include <string.h>

namespace openxr {

namespace {

const int64_t srgb8Alpha8 = 0x8C43; // GL_SRGB8_ALPHA8

// Waits per eye and frame: a runtime may answer XR_TIMEOUT_EXPIRED before the
// timeout it was given, and is asked again while the frame's budget lasts.
const int imageWaitsPerEye = 4;

const char* formatName(int64_t format)
{
    switch (format) {
    case 0x8C43:
        return "GL_SRGB8_ALPHA8";
    case 0x8C41:
        return "GL_SRGB8";
    case 0x8058:
        return "GL_RGBA8";
    case 0x8059:
        return "GL_RGB10_A2";
    case 0x881A:
        return "GL_RGBA16F";
    case 0x8C3A:
        return "GL_R11F_G11F_B10F";
    default:
        return nullptr;
    }
}

// "GL_RGBA8 (0x8058), 0x1234": as many as fit, then "..."; "none" for none.
void nameFormats(const OfferedList<int64_t>& formats, char* text, size_t size)
{
    size_t used = 0;
    snprintf(text, size, "%s", formats.count ? "" : "none");
    for (uint32_t i = 0; i < formats.count; ++i) {
        char one[48];
        const char* name = formatName(formats.items[i]);
        if (name)
            snprintf(one, sizeof one, "%s%s (0x%llX)", i ? ", " : "", name,
                     static_cast<unsigned long long>(formats.items[i]));
        else
            snprintf(one, sizeof one, "%s0x%llX", i ? ", " : "", static_cast<unsigned long long>(formats.items[i]));
        const size_t length = strlen(one);
        if (used + length + 5 >= size) {
            snprintf(text + used, size - used, ", ...");
            return;
        }
        memcpy(text + used, one, length + 1);
        used += length;
    }
}

bool srgbOffered(OpenXrRuntime& xr, OpenXrFailure& failure)
{
    OfferedList<int64_t> formats;
    const XrResult r = enumerateAll(
        formats,
        [&](uint32_t capacity, uint32_t* count, int64_t* items) {
            return xrEnumerateSwapchainFormats(xr.session, capacity, count, items);
        },
        int64_t(0));
    if (XR_FAILED(r)) {
        failure = {"xrEnumerateSwapchainFormats", r};
        return false;
    }
    nameFormats(formats, xr.offeredFormats, sizeof xr.offeredFormats);
    for (uint32_t i = 0; i < formats.count; ++i)
        if (formats.items[i] == srgb8Alpha8)
            return true;
    failure = {"xrEnumerateSwapchainFormats", XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED};
    return false;
}

LONGLONG nanosecondsLeft(LONGLONG deadline)
{
    const LONGLONG left = deadline - counterNow();
    if (left <= 0)
        return 0;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<LONGLONG>(static_cast<double>(left) * 1e9 / static_cast<double>(frequency.QuadPart));
}

} // namespace

bool createEyeSwapchain(OpenXrRuntime& xr, int eye, int width, int height, OpenXrFailure& failure)
{
    OpenXrEyeImages& images = xr.eyes[eye];
    images = OpenXrEyeImages();
    if (!srgbOffered(xr, failure))
        return false;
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

    OfferedList<XrSwapchainImageOpenGLKHR> gl;
    r = enumerateAll(
        gl,
        [&](uint32_t capacity, uint32_t* count, XrSwapchainImageOpenGLKHR* items) {
            return xrEnumerateSwapchainImages(images.swapchain, capacity, count,
                                              reinterpret_cast<XrSwapchainImageBaseHeader*>(items));
        },
        XrSwapchainImageOpenGLKHR{XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
    if (XR_SUCCEEDED(r) && (gl.count == 0 || gl.count > maxSwapchainImages))
        r = XR_ERROR_SIZE_INSUFFICIENT;
    if (XR_FAILED(r)) {
        failure = {"xrEnumerateSwapchainImages", r};
        return false;
    }
    images.imageCount = gl.count;
    for (uint32_t i = 0; i < gl.count; ++i)
        images.textures[i] = gl.items[i].image;
    return true;
}

GLuint acquireEyeImage(OpenXrRuntime& xr, int eye)
{
    OpenXrEyeImages& images = xr.eyes[eye];
    images.released = false;
    if (!images.swapchain || xr.lost)
        return 0;
    if (!images.pending) {
        uint32_t index = 0;
        if (XR_FAILED(noted(xr, xrAcquireSwapchainImage(images.swapchain, nullptr, &index))) ||
            index >= images.imageCount)
            return 0;
        images.pending = true;
        images.waited = false;
        images.pendingIndex = index;
    }
    if (images.waited)
        return images.textures[images.pendingIndex];
    // Both eyes share the frame's budget, from its first wait on; once it is spent
    // an eye is still asked once, without waiting.
    if (!xr.imageWaitDeadline)
        xr.imageWaitDeadline = counterNow() + counterTicks(2.0 * framePeriodSeconds(xr.frameState));
    XrSwapchainImageWaitInfo wait = {XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
    for (int attempt = 0; attempt < imageWaitsPerEye; ++attempt) {
        wait.timeout = nanosecondsLeft(xr.imageWaitDeadline);
        const XrResult r = noted(xr, xrWaitSwapchainImage(images.swapchain, &wait));
        // XR_TIMEOUT_EXPIRED is a success, but the image is not ready.
        if (r == XR_SUCCESS || r == XR_SESSION_LOSS_PENDING) {
            images.waited = true;
            return images.textures[images.pendingIndex];
        }
        if (r != XR_TIMEOUT_EXPIRED || nanosecondsLeft(xr.imageWaitDeadline) == 0)
            return 0;
    }
    return 0;
}

void releaseEyeImage(OpenXrRuntime& xr, int eye)
{
    OpenXrEyeImages& images = xr.eyes[eye];
    if (!images.pending || !images.waited || xr.lost)
        return;
    // Let the runtime see the writes when it takes the image.
    glFlush();
    images.pending = images.waited = false;
    images.released = XR_SUCCEEDED(noted(xr, xrReleaseSwapchainImage(images.swapchain, nullptr)));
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
