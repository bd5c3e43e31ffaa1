/*
 * Fills glDriver with the system's own WGL and OpenGL functions.
 */
#include "GlDriver.h"

GlDriver glDriver = {
    ::wglGetProcAddress,
    ::wglGetCurrentDC,
    ::glGetString,
    ::glGetIntegerv,
    ::glGetError,
};
