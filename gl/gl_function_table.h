// The GL and WGL entry points beyond OpenGL 1.1, resolved at run time from the
// current context, with that context's version, profile and extension flags.
//
// The system has one table (inside GlWindow). GlWindow makes its final context
// current, points currentGlFunctionTable at its table and calls load(); every
// later call of an entry goes through currentGlFunctionTable:
//
//     currentGlFunctionTable->glBindFramebuffer(GL_FRAMEBUFFER, name);
//
// An entry the driver does not provide stays null. The table owns nothing:
// the addresses belong to the driver.
#pragma once

#include <cstdint>

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include "gl/gl_entry_lists.h"

struct GlFunctionTable {
    std::int32_t glMajor = 0; // 0 until the GL stage found a version
    std::int32_t glMinor = 0;
    std::int32_t glVersionCode = 0; // glMajor * 100 + glMinor
    bool openGlEs = false;
    bool coreProfile = false;
    std::int32_t wglMajor = 0; // 1 once the WGL stage has run
    std::int32_t wglMinor = 0;
    std::int32_t wglVersionCode = 0;

#define ZARNIK_DECLARE_ENTRY(type, name) type name = nullptr;
    ZARNIK_GL_ENTRIES(ZARNIK_DECLARE_ENTRY)
    ZARNIK_WGL_ENTRIES(ZARNIK_DECLARE_ENTRY)
#undef ZARNIK_DECLARE_ENTRY

#define ZARNIK_DECLARE_FLAG(extension) bool has_##extension = false;
    ZARNIK_GL_EXTENSION_FLAGS(ZARNIK_DECLARE_FLAG)
    ZARNIK_WGL_EXTENSION_FLAGS(ZARNIK_DECLARE_FLAG)
#undef ZARNIK_DECLARE_FLAG

    // Empty; becomes currentGlFunctionTable if no table is current.
    GlFunctionTable();
    // Clears currentGlFunctionTable if it points here, so it never dangles.
    ~GlFunctionTable();

    // Runs the WGL stage unless it has run, then the GL stage unless it found
    // a version. Needs a current context and currentGlFunctionTable == this.
    void load();
    // Back to empty: versions 0, entries null, flags false.
    void reset();
};

extern GlFunctionTable* currentGlFunctionTable;
