/*
 * Sends bands of 32-bit texels to the bound 2D texture in one of two byte orders, and finds out by
 * timing which order to use. The choice lives in one file-level variable that chooseUploadFormat
 * sets and uploadBand reads, so the caller has to ask currentUploadFormat before it prepares a
 * band's bytes. The timing runs share the upload helper with the real bands.
 */
#include "gl/band_upload.h"

#include <windows.h>

#include <GL/glext.h>

#include <stdlib.h>
#include <string.h>

#include "platform/environment.h"

namespace {

UploadFormat uploadFormat = UploadFormat::Rgba;

void upload(UploadFormat format, const uint32_t* texels, int width, int textureRow, int rows)
{
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, textureRow, width, rows, format == UploadFormat::Bgra ? GL_BGRA : GL_RGBA,
                    GL_UNSIGNED_BYTE, texels);
}

double seconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// One band's way from GDI's bytes into the texture, glFinish included: the swap
// counts against GL_RGBA.
double timedBand(UploadFormat format, uint32_t* texels, int width, int rows, void (*swapForTexture)(uint32_t*, size_t))
{
    const double start = seconds();
    if (format == UploadFormat::Rgba)
        swapForTexture(texels, static_cast<size_t>(width) * rows);
    upload(format, texels, width, 0, rows);
    // Waits until GL has carried out the upload; without it the clock could stop while the work is
    // still queued.
    glFinish();
    return seconds() - start;
}

} // namespace

UploadFormat currentUploadFormat() { return uploadFormat; }

void chooseUploadFormat(int width, int rows, void (*swapForTexture)(uint32_t*, size_t))
{
    char forced[8] = {};
    readEnvironmentVariable("ZARNIK_VR_UPLOAD", forced, sizeof forced);
    // Case does not matter here, and any other value falls through to the measurement.
    if (_stricmp(forced, "rgba") == 0 || _stricmp(forced, "bgra") == 0) {
        uploadFormat = _stricmp(forced, "bgra") == 0 ? UploadFormat::Bgra : UploadFormat::Rgba;
        return;
    }
    // Stands when there is nothing to measure or no memory for it, even if an earlier session had
    // chosen Bgra.
    uploadFormat = UploadFormat::Rgba;
    if (width <= 0 || rows <= 0)
        return;
    uint32_t* texels = static_cast<uint32_t*>(malloc(static_cast<size_t>(width) * rows * sizeof(uint32_t)));
    if (!texels)
        return;
    // The multiplier is odd, so the product, cut to 32 bits, differs from texel to texel.
    for (size_t i = 0; i < static_cast<size_t>(width) * rows; ++i)
        texels[i] = static_cast<uint32_t>(i * 2654435761u);

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint scratch = 0;
    glGenTextures(1, &scratch);
    glBindTexture(GL_TEXTURE_2D, scratch);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, rows, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The first upload of each form pays for the driver's set-up: the best of a few
    // after it, taken in turn, so that neither form gets a quieter moment.
    double best[2] = {1e9, 1e9};
    // Round 0 is run but not counted, which leaves three timings per form. The form index is the
    // enum's value: 0 is Rgba, 1 is Bgra.
    for (int round = 0; round < 4; ++round) {
        for (int form = 0; form < 2; ++form) {
            const double taken = timedBand(static_cast<UploadFormat>(form), texels, width, rows, swapForTexture);
            if (round > 0 && taken < best[form])
                best[form] = taken;
        }
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glDeleteTextures(1, &scratch);
    free(texels);
    // A tie stays with Rgba.
    uploadFormat = best[1] < best[0] ? UploadFormat::Bgra : UploadFormat::Rgba;
}

void bindUploadTexture(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }

void uploadBand(const uint32_t* texels, int width, int textureRow, int rows)
{
    upload(uploadFormat, texels, width, textureRow, rows);
}
