// The capture's uploads into an eye texture: bands of rows, each with
// glTexSubImage2D, into the texture bound for them.
//
// A band goes up in one of two forms, chosen once a session: in the texture's own
// R8G8B8A8 order after a swap on the processor (GL_RGBA), which llvmpipe copies
// straight in while it reorders GDI's order texel by texel; or in GDI's own order
// (GL_BGRA), the documented fast path of desktop drivers, where the swap would be
// wasted work. Both leave the same texels. The swap is the caller's: this side
// only says which form is in use.
//
// Called on the frame thread, with the library's GL context current.
#pragma once

#include <GL/gl.h>

#include <stddef.h>
#include <stdint.h>

enum class UploadFormat { Rgba, Bgra };

// Set at vrInit by chooseUploadFormat; GL_RGBA until then.
UploadFormat currentUploadFormat();

// ZARNIK_VR_UPLOAD=rgba or =bgra forces that form; otherwise a band of `rows` rows
// of `width` texels goes up both ways into a scratch texture of the eye textures'
// format, a few times each, and the quicker is kept; GL_RGBA's time includes
// `swapForTexture`, the caller's reordering of GDI's bytes into the texture's.
// Leaves no binding changed.
void chooseUploadFormat(int width, int rows, void (*swapForTexture)(uint32_t* pixels, size_t count));

// The 2D texture the bands go into; 0 when the bands are done.
void bindUploadTexture(GLuint texture);

// `rows` rows of `width` texels, bottom-up, in the current form's byte order, onto
// the bound texture's rows from textureRow up.
void uploadBand(const uint32_t* texels, int width, int textureRow, int rows);
