// The copy of a host's eye window into an eye texture, for any runtime: it takes the
// eye's record (eye_capture.h), its window and a GL texture of the library's context
// with its size, and returns what it made.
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
// Which threads do the copying is the eye's capture route (capture_route.h): the
// eye's worker threads, with the uploads here as each band is published; or, with
// ZARNIK_VR_CAPTURE_WORKERS=0, all of it here, with one memory DC and DIB section
// an eye, as also for a frame whose workers cannot start. Either way the texels are
// the same.
//
// Called on the frame thread, with the library's GL context current.
#pragma once

#include <windows.h>

#include <GL/gl.h>

#include "capture/eye_capture.h"
#include "capture/eye_window_geometry.h"
#include "platform/vr_records.h"

// What one eye's capture made of its texture.
struct EyeCaptureResult {
    // The image, in the texture's lower-left corner; 0 x 0 when nothing was copied.
    ImageSize image;
    // What the texture may now hold from this capture: the image goes in a band at a
    // time, so a copy that failed part way may have written some of its own
    // rectangle. The image's whole rectangle once the copy began (whether or not its
    // first band got in).
    ImageSize written;
    // The rectangle the layer shows, from the texture's bottom-left corner: the
    // image's once the copy succeeded, the whole texture when it did not.
    VrImageRect viewport;
};

// At vrInit, with the eye textures made: both eyes' route, and the uploads' form
// (gl/band_upload.h), for eye textures textureWidth wide.
void configureEyeCaptures(EyeCapture (&eyes)[2], int textureWidth);

// Before any texture of the frame is bound: the eye's plan for its window's client
// area as the frame read it, and the start of the copy where the route can begin
// it without the texture, so that both windows are copied while the textures are
// taken from the runtime. No GL, nothing the runtime sees.
void prepareEyeCapture(EyeCapture& eye, HWND window, const EyeWindowArea& area, int textureWidth, int textureHeight);

// Copies both prepared windows into their textures, the eyes' bands going up in
// whatever order they are ready; an eye without a texture (0) now has what
// prepareEyeCapture began let go. The caller clears what each image does not cover,
// and what a failed copy wrote; a failed capture releases that eye's kept objects.
void captureEyeWindows(EyeCapture (&eyes)[2], const GLuint (&textures)[2], EyeCaptureResult (&results)[2]);

// Ends the workers and releases both eyes' kept objects: when the session ends or
// is replaced.
void releaseEyeCaptures(EyeCapture (&eyes)[2]);

// At unload: the same without waiting for a thread (the loader lock is held, and
// no worker is left but perhaps the one freeing the library).
void releaseEyeCapturesAtUnload(EyeCapture (&eyes)[2]);
