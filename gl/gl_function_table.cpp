// Loading runs in two stages, WGL then GL, each only until it has succeeded:
// the WGL stage always counts as done, the GL stage only once it found a
// version. So a second load() on a loaded table calls nothing at all.
#include "gl/gl_function_table.h"

#include "gl/gl_driver.h"
#include "gl/gl_strings.h"

GlFunctionTable* currentGlFunctionTable = nullptr;

namespace {

// wglGetProcAddress returns a generic PROC; going through void (*)() is the
// cast that the compiler accepts as deliberate between function types.
template <typename Entry>
void resolve(Entry& entry, const char* name)
{
    const PROC address = glDriver.wglGetProcAddress(name);
    entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(address));
}

void resolveWglEntries(GlFunctionTable& t)
{
#define ZARNIK_RESOLVE(type, name) resolve(t.name, #name);
    ZARNIK_WGL_ENTRIES(ZARNIK_RESOLVE)
#undef ZARNIK_RESOLVE
}

void resolveGlEntries(GlFunctionTable& t)
{
#define ZARNIK_RESOLVE(type, name) resolve(t.name, #name);
    ZARNIK_GL_ENTRIES(ZARNIK_RESOLVE)
#undef ZARNIK_RESOLVE

    // Drivers that predate ARB_framebuffer_object offer the EXT names only.
    // Each EXT result replaces the core one, null or not.
    if (t.glBindFramebuffer == nullptr) {
#define ZARNIK_RESOLVE_EXT(type, name) resolve(t.name, #name "EXT");
        ZARNIK_GL_EXT_framebuffer_object_FALLBACK(ZARNIK_RESOLVE_EXT)
#undef ZARNIK_RESOLVE_EXT
    }
}

void scanWglExtensions(GlFunctionTable& t)
{
    const char* list = nullptr;
    if (t.wglGetExtensionsStringARB != nullptr)
        list = t.wglGetExtensionsStringARB(glDriver.wglGetCurrentDC());
    else if (t.wglGetExtensionsStringEXT != nullptr)
        list = t.wglGetExtensionsStringEXT();
    if (list == nullptr || list[0] == '\0')
        return;

    const ExtensionRow rows[] = {
#define ZARNIK_ROW(name, extension) {name, &t.has_##extension},
        ZARNIK_WGL_EXTENSION_ROWS(ZARNIK_ROW)
#undef ZARNIK_ROW
    };
    markExtensions(rows, sizeof rows / sizeof rows[0], list);
}

void detectVersion(GlFunctionTable& t)
{
    GLint major = 0;
    GLint minor = 0;
    bool openGlEs = false;
    int converted = 0;
    const char* version = reinterpret_cast<const char*>(glDriver.glGetString(GL_VERSION));
    if (version != nullptr)
        converted = parseGlVersionString(version, major, minor, openGlEs);
    if (converted != 2) {
        // A failed query writes nothing, so a number parsed above survives.
        glDriver.glGetIntegerv(GL_MAJOR_VERSION, &major);
        glDriver.glGetIntegerv(GL_MINOR_VERSION, &minor);
    }
    t.glMajor = major;
    t.glMinor = minor;
    t.glVersionCode = major * 100 + minor;
    if (t.glVersionCode >= 302) {
        GLint profileMask = 0;
        glDriver.glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profileMask);
        t.coreProfile = profileMask == GL_CONTEXT_CORE_PROFILE_BIT;
    }
    t.openGlEs = openGlEs;
}

void scanGlExtensions(GlFunctionTable& t)
{
    const ExtensionRow rows[] = {
#define ZARNIK_ROW(name, extension) {name, &t.has_##extension},
        ZARNIK_GL_EXTENSION_ROWS(ZARNIK_ROW)
#undef ZARNIK_ROW
    };
    const int rowCount = sizeof rows / sizeof rows[0];

    if (t.glMajor < 3) {
        const char* list = reinterpret_cast<const char*>(glDriver.glGetString(GL_EXTENSIONS));
        if (list != nullptr && list[0] != '\0')
            markExtensions(rows, rowCount, list);
        return;
    }

    // From GL 3.0 on the list is read one name at a time; a core profile
    // has no GL_EXTENSIONS string at all.
    GLint count = 0;
    glDriver.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    if (glDriver.glGetError() != GL_NO_ERROR)
        return;
    for (GLint index = 0; index < count; ++index) {
        const PFNGLGETSTRINGIPROC getStringi = currentGlFunctionTable->glGetStringi;
        if (getStringi == nullptr)
            return;
        const GLubyte* name = getStringi(GL_EXTENSIONS, static_cast<GLuint>(index));
        if (name == nullptr)
            return;
        markExtension(rows, rowCount, reinterpret_cast<const char*>(name));
    }
}

} // namespace

GlFunctionTable::GlFunctionTable()
{
    if (currentGlFunctionTable == nullptr)
        currentGlFunctionTable = this;
}

GlFunctionTable::~GlFunctionTable()
{
    if (currentGlFunctionTable == this)
        currentGlFunctionTable = nullptr;
}

void GlFunctionTable::load()
{
    if (wglMajor == 0) {
        resolveWglEntries(*this);
        scanWglExtensions(*this);
        wglMajor = 1;
        wglMinor = 0;
        wglVersionCode = 100;
    }
    if (glMajor == 0) {
        detectVersion(*this);
        resolveGlEntries(*this);
        scanGlExtensions(*this);
    }
}

void GlFunctionTable::reset()
{
    glMajor = 0;
    glMinor = 0;
    glVersionCode = 0;
    openGlEs = false;
    coreProfile = false;
    wglMajor = 0;
    wglMinor = 0;
    wglVersionCode = 0;
#define ZARNIK_CLEAR_ENTRY(type, name) name = nullptr;
    ZARNIK_GL_ENTRIES(ZARNIK_CLEAR_ENTRY)
    ZARNIK_WGL_ENTRIES(ZARNIK_CLEAR_ENTRY)
#undef ZARNIK_CLEAR_ENTRY
#define ZARNIK_CLEAR_FLAG(extension) has_##extension = false;
    ZARNIK_GL_EXTENSION_FLAGS(ZARNIK_CLEAR_FLAG)
    ZARNIK_WGL_EXTENSION_FLAGS(ZARNIK_CLEAR_FLAG)
#undef ZARNIK_CLEAR_FLAG
}
