/*
 * Writes one band into level 0 of the bound 2D texture, from column 0.
 */
#include "banded_upload.h"

void uploadBand(const uint32_t* texels, int width, int textureRow, int rows)
{
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, textureRow, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, texels);
}
