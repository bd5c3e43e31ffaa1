// Per-eye render targets. An EyeColorTarget is a headset swap chain of sRGB colour
// textures, owned by the runtime, with one framebuffer object through which the
// chain's current texture is drawn; an EyeDepthBuffer is a depth texture of the
// same size. vrInit makes one pair per eye; every frame submitFrame runs, per eye,
// bindAndClear, its drawing, unbind and commit. Nothing releases them.
//
// Everything here runs on the thread where the GlWindow context is current.
#pragma once

#include <windows.h>

#include <GL/gl.h>

#include "hmd_runtime.h"

class EyeDepthBuffer {
public:
    EyeDepthBuffer(int width, int height);

    GLuint texture = 0;
};

class EyeColorTarget {
public:
    // Never fails visibly: the caller tests swapChain.
    explicit EyeColorTarget(ovrSizei size);

    void bindAndClear(const EyeDepthBuffer& depth);
    void unbind();
    void commit();

    ovrSession session = nullptr;
    ovrTextureSwapChain swapChain = nullptr;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;
};
