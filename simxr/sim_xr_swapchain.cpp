// Swapchains of the simulated runtime: real GL textures made in the session's own
// context, the acquire / wait / release order of OpenXR 10.1, and the read-back of
// each released image for the frame records.
#include "simxr/sim_xr.h"

#include <string.h>

#ifndef GL_SRGB8_ALPHA8
#define GL_SRGB8_ALPHA8 0x8C43
#endif
#ifndef GL_RGBA8
#define GL_RGBA8 0x8058
#endif

namespace simxr {

namespace {

// Both pointers are set or both are null, so a null test on chain covers session too.
struct Located {
    Session* session = nullptr;
    Swapchain* chain = nullptr;
};

// Looks up the swapchain, then the session that made it; a swapchain whose session is gone counts
// as not found. The pointers lead into the state's maps, so they must not be used once either
// entry is erased.
Located find(Handle handle)
{
    Located l;
    auto c = state().swapchains.find(handle);
    if (c == state().swapchains.end())
        return l;
    auto s = state().sessions.find(c->second.session);
    if (s == state().sessions.end())
        return l;
    l.chain = &c->second;
    l.session = &s->second;
    return l;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerateSwapchainFormats(XrSession session, uint32_t capacity, uint32_t* count,
                                                         int64_t* out)
{
    Entry e("xrEnumerateSwapchainFormats", session);
    // Forced results come ahead of the argument checks, so a forced call records no violation and
    // changes nothing.
    SIMXR_FORCED(e);
    if (!state().sessions.count(session))
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!count)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "the count output must not be null");
    // The count is written before capacity is looked at, so a caller whose array is too small
    // still learns the size. With two formats and capacity 1, count becomes 2 and the result is
    // XR_ERROR_SIZE_INSUFFICIENT.
    const std::vector<int64_t>& formats = state().formats;
    *count = uint32_t(formats.size());
    if (capacity == 0)
        return e.ret(XR_SUCCESS);
    if (capacity < formats.size() || !out)
        return e.violation(XR_ERROR_SIZE_INSUFFICIENT, "capacity is less than the count");
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!formats.empty())
        memcpy(out, formats.data(), formats.size() * sizeof formats[0]);
    return e.ret(XR_SUCCESS);
}

// Runs all argument checks first, then makes the textures, and registers the swapchain last, so a
// failed call leaves no handle or record behind.
XRAPI_ATTR XrResult XRAPI_CALL createSwapchain(XrSession session, const XrSwapchainCreateInfo* info,
                                               XrSwapchain* swapchain)
{
    Entry e("xrCreateSwapchain", session);
    SIMXR_FORCED(e);
    auto s = state().sessions.find(session);
    if (s == state().sessions.end())
        return e.violation(XR_ERROR_HANDLE_INVALID, "session is not a live session");
    if (!info || !swapchain || info->type != XR_TYPE_SWAPCHAIN_CREATE_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a create info of type XR_TYPE_SWAPCHAIN_CREATE_INFO");
    // Tests against the same list that enumerateSwapchainFormats reports; with an empty list no
    // format passes.
    bool listed = false;
    for (int64_t format : state().formats)
        listed = listed || format == info->format;
    if (!listed)
        return e.violation(XR_ERROR_SWAPCHAIN_FORMAT_UNSUPPORTED, "a format xrEnumerateSwapchainFormats lists");
    if (info->createFlags & XR_SWAPCHAIN_CREATE_PROTECTED_CONTENT_BIT)
        return e.violation(XR_ERROR_FEATURE_UNSUPPORTED, "protected content is not supported");
    if (info->sampleCount != 1)
        return e.violation(XR_ERROR_FEATURE_UNSUPPORTED, "the only sample count is 1");
    // The maximum itself is allowed: with a limit of 4096, a width of 4096 passes and 4097 is
    // refused.
    if (info->width == 0 || info->height == 0 || info->width > state().maxImageWidth ||
        info->height > state().maxImageHeight)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "width and height from 1 to the maximum image size");
    if (info->faceCount != 1 || info->arraySize != 1 || info->mipCount != 1)
        return e.violation(XR_ERROR_FEATURE_UNSUPPORTED, "one face, one array layer, one mip level");
    Swapchain chain;
    chain.session = session;
    chain.format = info->format;
    chain.width = info->width;
    chain.height = info->height;
    {
        SessionContext context(s->second);
        if (!context.ok())
            return e.violation(XR_ERROR_GRAPHICS_DEVICE_INVALID,
                               "the session's GL context must not be current on another thread");
        // GL keeps error flags until they are read. Draining them here makes the check after the
        // uploads report just the errors of this block.
        while (glGetError() != GL_NO_ERROR) {
        }
        // The application draws in this same context, so its 2D texture binding is saved here and
        // put back after the loop.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(SIMXR_IMAGE_COUNT, chain.textures);
        for (GLuint texture : chain.textures) {
            glBindTexture(GL_TEXTURE_2D, texture);
            // Null data allocates storage with undefined contents. The requested format is the
            // internal format; GL_RGBA and GL_UNSIGNED_BYTE merely describe the absent source
            // data.
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(info->format), GLsizei(info->width), GLsizei(info->height), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        }
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
        // One check covers all the images. If any allocation failed, the whole set is deleted, and
        // the result goes through ret, not violation, since the caller broke no rule.
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(SIMXR_IMAGE_COUNT, chain.textures);
            return e.ret(XR_ERROR_RUNTIME_FAILURE);
        }
    }
    const Handle handle = newHandle(KIND_SWAPCHAIN);
    state().swapchains[handle] = chain;
    // This record is kept apart from the live Swapchain: destroySwapchain erases the entry in
    // swapchains and leaves this one in place.
    SimXrSwapchainInfo infoRecord{};
    infoRecord.session = session;
    infoRecord.alive = 1;
    infoRecord.format = info->format;
    infoRecord.width = info->width;
    infoRecord.height = info->height;
    infoRecord.imageCount = SIMXR_IMAGE_COUNT;
    memcpy(infoRecord.textures, chain.textures, sizeof chain.textures);
    // 0 is a valid image index, so -1 stands for no release yet.
    infoRecord.lastReleased = -1;
    state().swapchainInfos[handle] = infoRecord;
    *swapchain = handle.as<XrSwapchain>();
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL destroySwapchainEntry(XrSwapchain swapchain)
{
    Entry e("xrDestroySwapchain", swapchain);
    SIMXR_FORCED(e);
    // destroySwapchain returns silently for an unknown handle, so the error has to be raised here.
    if (!find(swapchain).chain)
        return e.violation(XR_ERROR_HANDLE_INVALID, "swapchain is not a live swapchain");
    destroySwapchain(swapchain);
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL enumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                                        XrSwapchainImageBaseHeader* images)
{
    Entry e("xrEnumerateSwapchainImages", swapchain);
    SIMXR_FORCED(e);
    Located l = find(swapchain);
    if (!l.chain)
        return e.violation(XR_ERROR_HANDLE_INVALID, "swapchain is not a live swapchain");
    if (!count)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "the count output must not be null");
    *count = SIMXR_IMAGE_COUNT;
    if (capacity == 0)
        return e.ret(XR_SUCCESS);
    if (capacity < SIMXR_IMAGE_COUNT || !images)
        return e.violation(XR_ERROR_SIZE_INSUFFICIENT, "capacity is less than the count");
    auto* gl = reinterpret_cast<XrSwapchainImageOpenGLKHR*>(images);
    // All types are checked before anything is written, so a wrong type in the third element
    // leaves the first two untouched as well.
    for (uint32_t i = 0; i < SIMXR_IMAGE_COUNT; ++i)
        if (gl[i].type != XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR)
            return e.violation(XR_ERROR_VALIDATION_FAILURE,
                               "each element's type must be XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR");
    // Element i gets texture i, so the index that acquireSwapchainImage hands out selects directly
    // from this array.
    for (uint32_t i = 0; i < SIMXR_IMAGE_COUNT; ++i)
        gl[i].image = l.chain->textures[i];
    return e.ret(XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL acquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo* info,
                                                     uint32_t* index)
{
    Entry e("xrAcquireSwapchainImage", swapchain);
    SIMXR_FORCED(e);
    Located l = find(swapchain);
    if (!l.chain)
        return e.violation(XR_ERROR_HANDLE_INVALID, "swapchain is not a live swapchain");
    if ((info && info->type != XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO) || !index)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "an acquire info of its type and an index output");
    // Images are acquired in rotation and released oldest first, so while fewer than three are
    // held the next one in turn is free. After acquiring 0, 1 and 2, a fourth acquire fails; once
    // 0 is released, the next acquire gives 0.
    if (l.chain->acquired.size() >= SIMXR_IMAGE_COUNT)
        return e.violation(XR_ERROR_CALL_ORDER_INVALID, "every image is acquired and not released");
    const int next = l.chain->nextAcquire;
    l.chain->nextAcquire = (next + 1) % SIMXR_IMAGE_COUNT;
    // waitedFront belongs to the oldest acquired image. Acquiring 1 while 0 is already waited on
    // must leave the flag set, because 0 is still at the front.
    if (l.chain->acquired.empty())
        l.chain->waitedFront = false;
    l.chain->acquired.push_back(next);
    *index = uint32_t(next);
    return e.ret(l.session->lossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL waitSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageWaitInfo* info)
{
    Entry e("xrWaitSwapchainImage", swapchain);
    // Noted before the forced-result check, so the timeout is recorded for forced calls too. info
    // has not been validated yet, hence the null test.
    if (info)
        e.noteArgument(info->timeout);
    SIMXR_FORCED(e);
    Located l = find(swapchain);
    if (!l.chain)
        return e.violation(XR_ERROR_HANDLE_INVALID, "swapchain is not a live swapchain");
    if (!info || info->type != XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a wait info of type XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO");
    if (l.chain->acquired.empty())
        return e.violation(XR_ERROR_CALL_ORDER_INVALID, "xrWaitSwapchainImage with no image acquired");
    // A wait applies to the oldest acquired image, so a second image can be waited on only after
    // the first is released.
    if (l.chain->waitedFront)
        return e.violation(XR_ERROR_CALL_ORDER_INVALID, "xrWaitSwapchainImage again before releasing the waited image");
    if (state().imagesNeverReady) {
        // Out of the lock: other calls go on while this one waits its timeout out.
        const XrDuration limit = 2000000000;
        // Negative timeouts become 0 and long ones 2 s. The cap also keeps the rounding below from
        // overflowing on XR_INFINITE_DURATION.
        const XrDuration timeout = info->timeout < 0 ? 0 : info->timeout > limit ? limit : info->timeout;
        e.guard.unlock();
        // Rounds up to whole milliseconds: 1 ns sleeps 1 ms, and the 2 s cap gives 2000.
        Sleep(DWORD((timeout + 999999) / 1000000));
        e.guard.lock();
        // waitedFront stays false, so the image cannot be released but may be waited on again.
        // Another call may have destroyed the swapchain during the sleep, so l must not be used
        // after relocking.
        return e.ret(XR_TIMEOUT_EXPIRED);
    }
    l.chain->waitedFront = true;
    return e.ret(l.session->lossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS);
}

XRAPI_ATTR XrResult XRAPI_CALL releaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo* info)
{
    Entry e("xrReleaseSwapchainImage", swapchain);
    SIMXR_FORCED(e);
    Located l = find(swapchain);
    if (!l.chain)
        return e.violation(XR_ERROR_HANDLE_INVALID, "swapchain is not a live swapchain");
    if (info && info->type != XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO)
        return e.violation(XR_ERROR_VALIDATION_FAILURE, "a release info of type XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO");
    if (l.chain->acquired.empty() || !l.chain->waitedFront)
        return e.violation(XR_ERROR_CALL_ORDER_INVALID, "xrReleaseSwapchainImage of an image not waited on");
    // Release takes the oldest image, the one the wait applied to. Clearing waitedFront makes the
    // next image in the queue need its own wait.
    const int index = l.chain->acquired.front();
    l.chain->acquired.pop_front();
    l.chain->waitedFront = false;
    l.chain->lastReleased = index;
    if (state().texelCapture) {
        // What the compositor would show: the image as the application left it.
        SessionContext context(*l.session);
        if (context.ok()) {
            // The size_t cast comes first so that the whole product is computed in that type; 1344
            // x 1600 needs 8,601,600 bytes.
            l.chain->releasedTexels.resize(size_t(l.chain->width) * l.chain->height * 4);
            GLint previous = 0, pack = 4;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
            glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
            // With alignment 4, rows of 4-byte texels get no padding and fit the buffer exactly.
            // Under an application's setting of 8, a 3-texel row would take 16 bytes instead of 12
            // and overrun it.
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glBindTexture(GL_TEXTURE_2D, l.chain->textures[index]);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, l.chain->releasedTexels.data());
            glBindTexture(GL_TEXTURE_2D, GLuint(previous));
            glPixelStorei(GL_PACK_ALIGNMENT, pack);
        }
    }
    return e.ret(l.session->lossPending ? XR_SESSION_LOSS_PENDING : XR_SUCCESS);
}

} // namespace

// Opens no Entry of its own; destroySwapchainEntry calls it with its Entry still in scope. The
// session must still be in the state's map, or find fails and neither the textures nor the
// swapchain entry is removed.
void destroySwapchain(Handle handle)
{
    Located l = find(handle);
    if (!l.chain)
        return;
    {
        // Deleted where the context can be made current; otherwise they leak, as
        // a runtime that lost its context would.
        SessionContext context(*l.session);
        if (context.ok())
            glDeleteTextures(SIMXR_IMAGE_COUNT, l.chain->textures);
    }
    // Comes last because l.chain points into this entry, and the texture names are read from it
    // above.
    state().swapchains.erase(handle);
}

// Gives the entry point for an exact, case-sensitive name, or null for a name not in the table.
// The name must not be null, since strcmp reads it.
PFN_xrVoidFunction swapchainFunction(const char* name)
{
    struct Named {
        const char* name;
        PFN_xrVoidFunction function;
    };
// The functions have different signatures, so each is stored as the generic pointer type; a caller
// must cast it back to its real type before calling it.
#define SIMXR_NAMED(n, f) \
    { \
        n, reinterpret_cast<PFN_xrVoidFunction>(f) \
    }
    static const Named table[] = {
        SIMXR_NAMED("xrEnumerateSwapchainFormats", enumerateSwapchainFormats),
        SIMXR_NAMED("xrCreateSwapchain", createSwapchain),
        SIMXR_NAMED("xrDestroySwapchain", destroySwapchainEntry),
        SIMXR_NAMED("xrEnumerateSwapchainImages", enumerateSwapchainImages),
        SIMXR_NAMED("xrAcquireSwapchainImage", acquireSwapchainImage),
        SIMXR_NAMED("xrWaitSwapchainImage", waitSwapchainImage),
        SIMXR_NAMED("xrReleaseSwapchainImage", releaseSwapchainImage),
    };
#undef SIMXR_NAMED
    for (const Named& n : table)
        if (!strcmp(n.name, name))
            return n.function;
    return nullptr;
}

} // namespace simxr
