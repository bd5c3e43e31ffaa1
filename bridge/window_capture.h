// The host's eye windows as the headset gets them: each eye's field of view from
// its window's shape, and the copy of the window's client area into the eye's
// current swap-chain texture.
//
// Per eye the capture keeps a memory DC and a bottom-up 32-bit DIB section between
// frames, remade only when the window's client size changes, so a frame of an
// unchanged size allocates nothing. The DIB section holds a band of rows, small
// enough to stay in cache: BitBlt copies a band of the window straight into it, its
// bytes are put in the texture's R8G8B8A8 order, and glTexSubImage2D puts it in
// place, band after band. The window's bottom row lands on texel row 0, so the
// image stands upright in GL's bottom-left convention, as the layer's flag says,
// with its colour bytes and GDI's fourth byte unchanged (an upload into the sRGB
// texture converts nothing). A window larger than the texture is scaled down to
// fit, keeping its aspect, with an area filter; its kept memory stays bounded by
// the texture's size.
//
// Everything here runs on the frame thread, with the library's GL context current.
#pragma once

#include <windows.h>

#include <GL/gl.h>

#include "vr_runtime.h" // the records ovrPosef, ovrFovPort, ovrRecti

// 90 degrees along the window's longer side, the matching narrower angle along the
// shorter one. A handle that names no window, or an empty client area, keeps the
// tangents of 1.0.
ovrFovPort fovForWindow(HWND window);

// Writes the shorter side's pair of tangents for a client area of w x h.
void applyWindowShape(ovrFovPort& fov, int w, int h);

// The lower-left part of the texture that the copied image covers; 0 x 0 when
// nothing was copied. The image goes in a band at a time, so a copy that failed
// part way may have written some of its own rectangle: `written` is what the
// texture may now hold from this capture, the image's whole rectangle once the
// copy began (whether or not its first band got in).
struct CapturedImage {
    int width = 0;
    int height = 0;
    int writtenWidth = 0;
    int writtenHeight = 0;
};

// The size a w x h client area takes in a texture: unchanged when it fits, else
// scaled down so that the side that fits tightest spans the texture and the other
// keeps the aspect.
CapturedImage fittedImageSize(int w, int h, int textureWidth, int textureHeight);

// Copies eye `eye`'s window into `texture`, whose size is the viewport's on entry
// (the whole texture). Once the copy has succeeded the viewport becomes the image
// rectangle, counted from the top edge; once the client rectangle has been read,
// the fov's shorter-side pair is the window's. A failed capture leaves both, and
// that eye's kept objects are released. The caller clears what the image does not
// cover, and what a failed copy wrote.
CapturedImage captureEyeWindow(int eye, HWND window, GLuint texture, ovrRecti& viewport, ovrFovPort& fov);

// Releases both eyes' kept objects: when the session ends or is replaced, and at
// unload.
void releaseEyeWindowCaptures();
