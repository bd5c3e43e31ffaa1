// A call through the GL function table made outside GL support, for the seam check
// to refuse.
#include "gl/gl_function_table.h"

void bindAStrayFramebuffer(GLuint framebuffer)
{
    currentGlFunctionTable->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
