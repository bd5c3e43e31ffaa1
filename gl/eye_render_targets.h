// Per-eye render targets. An EyeColorTarget draws into a headset swap chain of sRGB
// colour textures, which the runtime owns and the bridge reaches through the
// runtime seam (vr_runtime.h), through one framebuffer object of its own; an
// EyeDepthBuffer is a depth texture of the same size. vrInit makes the chain and
// one pair per eye; every frame submitFrame takes both textures to write now from
// the runtime, uploads both images, runs per eye bind, noteWritten, clearAround and
// unbind, then hands both back: the image is put in without a clear of the whole
// target first, and only what it leaves uncovered is cleared. A later vrInit
// deletes an ended session's pair while the context that made their GL names is
// still current. Nothing here calls the runtime.
//
// Everything here runs on the thread where the GlWindow context is current.
#pragma once

#include <windows.h>

#include <GL/gl.h>

#include "platform/vr_runtime.h"

class EyeDepthBuffer {
public:
    EyeDepthBuffer(int width, int height);
    // Deletes the texture (unless its name is 0) in the current context.
    ~EyeDepthBuffer();
    EyeDepthBuffer(const EyeDepthBuffer&) = delete;
    EyeDepthBuffer& operator=(const EyeDepthBuffer&) = delete;

    GLuint texture = 0;
};

// Once for each texture of an eye's chain, as the chain is made: linear, clamped
// sampling.
void setEyeTextureSampling(GLuint texture);

class EyeColorTarget {
public:
    // Draws into `swapChain` of `session`, width x height (a chain that was not made
    // is null: the caller tests that); names its framebuffer.
    EyeColorTarget(VrSession session, VrSwapchain swapChain, int width, int height);
    // Deletes the framebuffer (unless its name is 0) in the current context; the swap
    // chain belongs to the runtime and ended with its session.
    ~EyeColorTarget();
    EyeColorTarget(const EyeColorTarget&) = delete;
    EyeColorTarget& operator=(const EyeColorTarget&) = delete;

    // Makes `texture`, the chain's texture to write now (0: none, nothing attached),
    // and the depth texture the render surface, with the viewport over the whole
    // target.
    void bind(GLuint texture, const EyeDepthBuffer& depth);
    // Makes the colour outside the lower-left w x h, where an image has just been
    // put, transparent black: the upload never waits for a clear of what it
    // overwrites, and only what an earlier, larger image left there is cleared.
    void clearAround(int w, int h);
    // The lower-left w x h of the bound texture may now hold something: an upload
    // that stopped part way leaves what it wrote for clearAround to clear.
    void noteWritten(int w, int h);
    void unbind();

    VrSession session = nullptr;
    VrSwapchain swapChain = nullptr;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;

private:
    // Per texture of the chain, the lower-left part that may hold something other
    // than transparent black. Nothing but this target writes the chain's textures.
    struct CoveredArea {
        GLuint texture;
        int width, height;
    };
    CoveredArea* coveredAreaOf(GLuint texture);

    CoveredArea coveredAreas[8] = {};
    GLuint boundTexture = 0;
};
