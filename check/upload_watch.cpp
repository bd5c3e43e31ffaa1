/*
 * Redirects a library's import of glTexSubImage2D through a hook that notes the pixel format and
 * passes the call on, so uploadFormatSeen can put the latest format into words. watchUploads has
 * to come before the uploads it is to see.
 */
#include "check/upload_watch.h"

#include <GL/gl.h>

#include <atomic>

#include "instrumentation/import_patch.h"

namespace check {

namespace {

constexpr GLenum bgra = 0x80E1; // GL_BGRA

decltype(&glTexSubImage2D) realTexSubImage2D = nullptr;
// Zero stands for no upload yet. It is atomic so that the uploads and the question may come from
// different threads.
std::atomic<GLenum> lastFormat{0};

void APIENTRY watchedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                                   GLenum type, const void* pixels)
{
    lastFormat = format;
    realTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
}

} // namespace

bool watchUploads(HMODULE library)
{
    return hookImport(library, "opengl32.dll", "glTexSubImage2D", realTexSubImage2D, &watchedTexSubImage2D);
}

std::string uploadFormatSeen()
{
    switch (lastFormat.load()) {
    case GL_RGBA:
        return "GL_RGBA (bytes swapped on the processor)";
    case bgra:
        return "GL_BGRA (GDI's own order)";
    case 0:
        return "none seen";
    default:
        return "another form";
    }
}

} // namespace check
