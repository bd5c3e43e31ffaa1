// Per-eye render targets. An EyeColorTarget is a headset swap chain of sRGB colour
// textures, owned by the runtime and reached only through the runtime seam
// (vr_runtime.h), with one framebuffer object through which the texture to write
// now is drawn; an EyeDepthBuffer is a depth texture of the
// same size. vrInit makes one pair per eye; every frame submitFrame runs, per eye,
// bind, its upload, noteWritten, clearAround, unbind and commit: the image is put
// in without a clear of the whole target first, and only what it leaves uncovered
// is cleared. A later vrInit deletes an ended session's pair while the context
// that made their GL names is still current.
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

class EyeColorTarget {
public:
    // A swap chain of eye `eye` in the given session of `runtime`; never fails
    // visibly: the caller tests swapChain.
    EyeColorTarget(const VrRuntime& runtime, VrSession session, int eye, VrSize size);
    // Deletes the framebuffer (unless its name is 0) in the current context; the swap
    // chain belongs to the runtime and ended with its session.
    ~EyeColorTarget();
    EyeColorTarget(const EyeColorTarget&) = delete;
    EyeColorTarget& operator=(const EyeColorTarget&) = delete;

    // Makes the chain's current texture and the depth texture the render surface,
    // with the viewport over the whole target; returns the texture's name.
    GLuint bind(const EyeDepthBuffer& depth);
    // Makes the colour outside the lower-left w x h, where an image has just been
    // put, transparent black: the upload never waits for a clear of what it
    // overwrites, and only what an earlier, larger image left there is cleared.
    void clearAround(int w, int h);
    // The lower-left w x h of the bound texture may now hold something: an upload
    // that stopped part way leaves what it wrote for clearAround to clear.
    void noteWritten(int w, int h);
    void unbind();
    void commit();

    const VrRuntime* runtime = nullptr;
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
