/*
 * Puts spies between the GL driver and its caller. installGlSpies swaps the driver's
 * wglGetProcAddress for one that looks up the real entry, keeps it, and hands out a spy for three
 * names. A spy then reports its call as text to the listener and forwards it with the same
 * arguments. Entries looked up before the swap are not spied on.
 */
#include "tests/support/gl_spies.h"

#include <GL/glext.h>
#include <GL/wglext.h>

#include <cstdio>
#include <cstring>

#include "gl/gl_driver.h"

namespace {

std::function<void(const std::string&)> listener;
PROC(WINAPI* realGetProcAddress)(LPCSTR);
PFNGLBINDFRAMEBUFFERPROC realBindFramebuffer;
PFNGLDELETEFRAMEBUFFERSPROC realDeleteFramebuffers;
PFNWGLSWAPINTERVALEXTPROC realSwapInterval;

void report(const std::string& event)
{
    if (listener)
        listener(event);
}

void APIENTRY spyBindFramebuffer(GLenum target, GLuint framebuffer)
{
    char text[64];
    std::snprintf(text, sizeof text, "glBindFramebuffer(0x%x, %u)", target, framebuffer);
    report(text);
    realBindFramebuffer(target, framebuffer);
}

void APIENTRY spyDeleteFramebuffers(GLsizei count, const GLuint* names)
{
    // One event per name, and all of them before the driver deletes anything.
    for (GLsizei i = 0; i < count; ++i)
        report("glDeleteFramebuffers(" + std::to_string(names[i]) + ")");
    realDeleteFramebuffers(count, names);
}

BOOL WINAPI spySwapInterval(int interval)
{
    report("wglSwapIntervalEXT(" + std::to_string(interval) + ")");
    return realSwapInterval(interval);
}

// Stores the real entry in `keep` before the spy is handed out, so a spy cannot be called through
// this lookup without something to forward to.
template <typename Entry>
PROC spyFor(PROC real, Entry& keep, Entry spy)
{
    if (!real)
        return nullptr; // a missing entry stays missing
    keep = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(real));
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(spy));
}

PROC WINAPI spyGetProcAddress(LPCSTR name)
{
    PROC real = realGetProcAddress(name);
    if (std::strcmp(name, "glBindFramebuffer") == 0)
        return spyFor(real, realBindFramebuffer, &spyBindFramebuffer);
    if (std::strcmp(name, "glDeleteFramebuffers") == 0)
        return spyFor(real, realDeleteFramebuffers, &spyDeleteFramebuffers);
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
        return spyFor(real, realSwapInterval, &spySwapInterval);
    return real;
}

} // namespace

void installGlSpies()
{
    // A second install would save the spy as the real function, and each lookup would then call
    // itself without end.
    if (glDriver.wglGetProcAddress == &spyGetProcAddress)
        return;
    realGetProcAddress = glDriver.wglGetProcAddress;
    glDriver.wglGetProcAddress = &spyGetProcAddress;
}

void setGlSpyListener(std::function<void(const std::string&)> newListener) { listener = std::move(newListener); }
