// The few driver calls that GlFunctionTable makes itself, gathered in one
// record so that a test can script the driver. In the product glDriver holds
// the system OpenGL library's own functions and nothing ever changes it.
#pragma once

#include <windows.h>
#include <GL/gl.h>

struct GlDriver {
    PROC(WINAPI* wglGetProcAddress)(LPCSTR name);
    HDC(WINAPI* wglGetCurrentDC)();
    const GLubyte*(APIENTRY* glGetString)(GLenum name);
    void(APIENTRY* glGetIntegerv)(GLenum name, GLint* data);
    GLenum(APIENTRY* glGetError)();
};

extern GlDriver glDriver;
