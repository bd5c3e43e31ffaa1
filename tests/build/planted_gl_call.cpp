// A GL call made outside GL support, for the seam check to refuse.
#include <windows.h>

#include <GL/gl.h>

void bindAStrayTexture(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }
