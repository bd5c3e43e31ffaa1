/*
 * Draws into swap chain textures through one framebuffer object per target, and keeps for each
 * texture a record of the area that may hold an image. bind attaches the textures and remembers
 * the colour texture; noteWritten and clearAround look up the record by that texture, so both need
 * a bind before them. clearAround also needs the framebuffer still bound with its attachments,
 * because glClear acts on those.
 */
#include "gl/eye_render_targets.h"

#include <GL/glext.h>

#include "gl/gl_function_table.h"

namespace {

// Of the bound texture, once, as it is made: never per frame.
void setSamplingParameters()
{
    // GL's default minifying filter reads mipmaps, and a texture with level 0 alone, such as the
    // depth texture below, would be incomplete under it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

} // namespace

void setEyeTextureSampling(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    setSamplingParameters();
}

EyeDepthBuffer::EyeDepthBuffer(int width, int height)
{
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    setSamplingParameters();

    // The flag comes from the current function table, which must be loaded before the first depth
    // buffer is made.
    const bool floatDepth = currentGlFunctionTable->has_GL_ARB_depth_buffer_float;
    const GLint internalFormat = floatDepth ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24;
    const GLenum pixelType = floatDepth ? GL_FLOAT : GL_UNSIGNED_INT;
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_DEPTH_COMPONENT, pixelType, nullptr);
}

// Name 0 owns nothing: the owner has let the names go with their context.
EyeDepthBuffer::~EyeDepthBuffer()
{
    if (texture)
        glDeleteTextures(1, &texture);
}

EyeColorTarget::EyeColorTarget(VrSession session, VrSwapchain swapChain, int width, int height)
    : session(session), swapChain(swapChain), width(width), height(height)
{
    // Also for a chain that was not made: the caller reports that, not this.
    currentGlFunctionTable->glGenFramebuffers(1, &framebuffer);
}

EyeColorTarget::~EyeColorTarget()
{
    if (framebuffer)
        currentGlFunctionTable->glDeleteFramebuffers(1, &framebuffer);
}

void EyeColorTarget::bind(GLuint texture, const EyeDepthBuffer& depth)
{
    // The attachment calls act on whichever framebuffer is bound, so this comes first.
    currentGlFunctionTable->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    currentGlFunctionTable->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    currentGlFunctionTable->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.texture,
                                                   0);
    glViewport(0, 0, width, height);
    boundTexture = texture;
}

// A record whose texture is 0 is a free slot. Returns null for texture 0 or when all eight slots
// belong to other textures; clearAround then takes the whole target as covered.
EyeColorTarget::CoveredArea* EyeColorTarget::coveredAreaOf(GLuint texture)
{
    if (!texture)
        return nullptr;
    for (CoveredArea& area : coveredAreas)
        if (area.texture == texture)
            return &area;
    // A texture not seen before may hold anything: all of it counts as covered.
    for (CoveredArea& area : coveredAreas)
        if (!area.texture) {
            area = {texture, width, height};
            return &area;
        }
    return nullptr;
}

void EyeColorTarget::clearAround(int w, int h)
{
    // One empty side means no image at all, so the whole covered area is cleared.
    if (w <= 0 || h <= 0)
        w = h = 0;
    CoveredArea* area = coveredAreaOf(boundTexture);
    const int coveredWidth = area ? area->width : width;
    const int coveredHeight = area ? area->height : height;
    // The leftover is cleared as two strips that do not overlap. With 100 x 80 covered and a new
    // image of 60 x 50, the right strip is 40 x 80 from (60, 0) and the upper one 60 x 30 from (0,
    // 50).
    const bool right = coveredWidth > w, above = coveredHeight > h;
    if (right || above) {
        // Nothing sets the clear colour, so GL's initial (0, 0, 0, 0) applies.
        glEnable(GL_SCISSOR_TEST);
        if (right) {
            glScissor(w, 0, coveredWidth - w, coveredHeight);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // At w = 0 the right strip has already taken everything.
        if (above && w > 0) {
            glScissor(0, h, w < coveredWidth ? w : coveredWidth, coveredHeight - h);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Left on, the scissor would also cut off later drawing and clears.
        glDisable(GL_SCISSOR_TEST);
    }
    if (area) {
        area->width = w;
        area->height = h;
    }
}

void EyeColorTarget::noteWritten(int w, int h)
{
    CoveredArea* area = coveredAreaOf(boundTexture);
    if (!area || w <= 0 || h <= 0)
        return;
    // Each side only grows, so the record is a rectangle around all writes: 100 x 20 followed by
    // 40 x 60 gives 100 x 60.
    area->width = w > area->width ? w : area->width;
    area->height = h > area->height ? h : area->height;
}

void EyeColorTarget::unbind()
{
    // The framebuffer stays bound afterwards, with neither texture attached.
    currentGlFunctionTable->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    currentGlFunctionTable->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    currentGlFunctionTable->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
}
