/*
 * Fills glDriver with system functions, in the field order of GlDriver.
 */
#include "gl/gl_driver.h"

GlDriver glDriver = {
    ::wglGetProcAddress, ::wglGetCurrentDC, ::glGetString, ::glGetIntegerv, ::glGetError,
};
