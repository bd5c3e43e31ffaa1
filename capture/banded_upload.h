// The capture's image goes into the eye texture a band of rows at a time, with
// glTexSubImage2D, so that a band stays in cache from its copy out of the window to
// its upload: main memory then sees the image read once, from the window, and
// written once, into the texture.
//
// The band goes up in one of two forms, chosen once a session: in the texture's own
// R8G8B8A8 order after a swap on the processor (GL_RGBA), which llvmpipe copies
// straight in while it reorders GDI's order texel by texel; or in GDI's own order
// (GL_BGRA), the documented fast path of desktop drivers, where the swap would be
// wasted work. Both leave the same texels.
#pragma once

#include <GL/gl.h>

#include <stdint.h>

// Small enough that a band stays in the core's own cache from the copy out of the
// window, through the reordering, to the upload.
const int uploadBandBytes = 256 * 1024;

enum class UploadFormat { Rgba, Bgra };

// Set at vrInit by chooseUploadFormat; GL_RGBA until then.
UploadFormat currentUploadFormat();
const char* uploadFormatName(UploadFormat format); // "rgba", "bgra"

// ZARNIK_VR_UPLOAD=rgba or =bgra forces that form; otherwise one band of a
// bandWidth-texel-wide image goes up both ways into a scratch texture of the eye
// textures' format, a few times each, and the quicker is kept. Needs the library's
// context current; leaves no binding changed.
void chooseUploadFormat(int bandWidth);

// `rows` rows of `width` texels, bottom-up, in the current form's byte order, onto
// the bound texture's rows from textureRow up.
void uploadBand(const uint32_t* texels, int width, int textureRow, int rows);
