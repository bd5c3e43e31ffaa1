// The copy of a host's eye window into an eye texture, for any runtime: it takes a
// window and a GL texture of the library's context with its size, and returns what
// it made.
//
// The window goes to the texture in bands of rows, small enough to stay in cache:
// BitBlt copies a band of the window straight into a 32-bit DIB section kept
// between frames (remade only when the window's client size changes, so a frame
// of an unchanged size allocates nothing), its bytes are put in the upload's order,
// and glTexSubImage2D puts it in place, band after band. The window's bottom row
// lands on texel row 0, so the image stands upright in GL's bottom-left
// convention, with its colour bytes and GDI's fourth byte unchanged (an upload
// into the sRGB texture converts nothing). A window larger than the texture is
// scaled down to fit, keeping its aspect, with an area filter; what the capture
// keeps stays bounded by about twice the texture an eye.
//
// The copying and filtering run on worker threads of the eye (capture_workers.h),
// the uploads here as each band is published; with ZARNIK_VR_CAPTURE_WORKERS=0,
// or when a worker cannot start, all of it runs here, with one memory DC and DIB
// section an eye. Either way the texels are the same.
//
// Called on the frame thread, with the library's GL context current.
#pragma once

#include <windows.h>

#include <GL/gl.h>

#include "capture/eye_window_geometry.h"

struct TextureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What one eye's capture made of its texture.
struct EyeCaptureResult {
    // The image, in the texture's lower-left corner; 0 x 0 when nothing was copied.
    ImageSize image;
    // What the texture may now hold from this capture: the image goes in a band at a
    // time, so a copy that failed part way may have written some of its own
    // rectangle. The image's whole rectangle once the copy began (whether or not its
    // first band got in).
    ImageSize written;
    // The rectangle a layer counted from the texture's top edge shows: the image's
    // once the copy succeeded, the whole texture when it did not.
    TextureRect viewport;
    // The window's shape, read with the client rectangle the copy used.
    FovTangents fov;
};

// Copies eye `eye`'s window into `texture` of textureWidth x textureHeight. The
// caller clears what the image does not cover, and what a failed copy wrote; a
// failed capture releases that eye's kept objects.
EyeCaptureResult captureEyeWindow(int eye, HWND window, GLuint texture, int textureWidth, int textureHeight);

// Starts the copy of eye `eye`'s window on its workers ahead of captureEyeWindow,
// so that it runs while the frame thread uploads the other eye; the next
// captureEyeWindow of that eye takes it up when its window and texture size are
// these, and otherwise lets it go. No GL, nothing the runtime sees.
void prepareEyeWindowCapture(int eye, HWND window, int textureWidth, int textureHeight);

// Lets go of a copy prepareEyeWindowCapture started for a frame that then has no
// texture of that eye to write.
void cancelEyeWindowCapture(int eye);

// At vrInit, with the eye textures made: whether workers run, and the uploads'
// form (gl/band_upload.h), for eye textures textureWidth wide.
void configureEyeWindowCaptures(int textureWidth);

// Ends the workers and releases both eyes' kept objects: when the session ends or
// is replaced.
void releaseEyeWindowCaptures();

// At unload: the same without waiting for a thread (the loader lock is held, and
// no worker is left but perhaps the one freeing the library).
void releaseEyeWindowCapturesAtUnload();
