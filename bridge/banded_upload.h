// The capture's image goes into the eye texture a band of rows at a time, with
// glTexSubImage2D, so that a band stays in the core's cache from its copy out of the
// window to its upload: main memory then sees the image read once, from the window,
// and written once, into the texture.
#pragma once

#include <GL/gl.h>

#include <stdint.h>

// Small enough that a band stays in the core's own cache from the copy out of the
// window, through the reordering, to the upload.
const int uploadBandBytes = 256 * 1024;

// `rows` rows of `width` texels, bottom-up, in the texture's R8G8B8A8 order, onto
// the bound texture's rows from textureRow up.
void uploadBand(const uint32_t* texels, int width, int textureRow, int rows);
