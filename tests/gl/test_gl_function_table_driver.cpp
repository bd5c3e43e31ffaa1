/*
 * Replaces the global GlDriver with functions that answer from a script and log each call as text.
 * The constructor saves the old driver and points `active` at the new object, through which the
 * functions reach the script; the destructor undoes both. Entries are resolved through
 * addressOf(), and tests read the log back with lookups() and callsOf().
 */
#include "tests/gl/test_gl_function_table_driver.h"

#include <cstdint>
#include <cstdio>

namespace {

// The driver functions are plain function pointers with no argument for an object, so they find
// the script here. One ScriptedGlDriver can therefore serve at a time.
ScriptedGlDriver* active = nullptr;

std::string hex(std::uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
    return text;
}

const GLubyte* APIENTRY scriptedGetStringi(GLenum name, GLuint index)
{
    // Logged before the range check, so a request past the end is recorded too.
    active->calls.push_back("glGetStringi " + std::to_string(index));
    if (name != GL_EXTENSIONS || index >= active->indexedExtensions.size())
        return nullptr;
    return reinterpret_cast<const GLubyte*>(active->indexedExtensions[index]);
}

const char* WINAPI scriptedGetExtensionsStringArb(HDC dc)
{
    active->calls.push_back("wglGetExtensionsStringARB " + hex(reinterpret_cast<std::uintptr_t>(dc)));
    return active->wglExtensionsArb;
}

const char* WINAPI scriptedGetExtensionsStringExt()
{
    active->calls.push_back("wglGetExtensionsStringEXT");
    return active->wglExtensionsExt;
}

PROC WINAPI scriptedGetProcAddress(LPCSTR name)
{
    active->calls.push_back(std::string("wglGetProcAddress ") + name);
    // The log entry is made here and not in addressOf(), so tests can ask for an address without
    // adding a lookup.
    return active->addressOf(name);
}

HDC WINAPI scriptedGetCurrentDC()
{
    active->calls.push_back("wglGetCurrentDC");
    return active->currentDC;
}

const GLubyte* APIENTRY scriptedGetString(GLenum name)
{
    active->calls.push_back("glGetString " + hex(name));
    const char* text = name == GL_VERSION ? active->version : name == GL_EXTENSIONS ? active->extensions : nullptr;
    return reinterpret_cast<const GLubyte*>(text);
}

void APIENTRY scriptedGetIntegerv(GLenum name, GLint* data)
{
    active->calls.push_back("glGetIntegerv " + hex(name));
    // Like a driver that rejects the query: nothing is written.
    const auto found = active->integers.find(name);
    if (found != active->integers.end())
        *data = found->second;
}

GLenum APIENTRY scriptedGetError()
{
    active->calls.push_back("glGetError");
    return active->errorAfterQueries;
}

} // namespace

// `saved` is initialised before the body runs, so it holds the driver that was there before.
ScriptedGlDriver::ScriptedGlDriver() : saved(glDriver)
{
    active = this;
    glDriver = GlDriver{scriptedGetProcAddress, scriptedGetCurrentDC, scriptedGetString, scriptedGetIntegerv,
                        scriptedGetError};
}

ScriptedGlDriver::~ScriptedGlDriver()
{
    glDriver = saved;
    active = nullptr;
}

PROC ScriptedGlDriver::addressOf(const std::string& name)
{
    // Checked first, so that the three scripted entries can be withheld as well.
    if (missing.count(name) != 0)
        return nullptr;
    if (name == "glGetStringi")
        return asProc(scriptedGetStringi);
    if (name == "wglGetExtensionsStringARB")
        return asProc(scriptedGetExtensionsStringArb);
    if (name == "wglGetExtensionsStringEXT")
        return asProc(scriptedGetExtensionsStringExt);
    auto found = fakeAddresses.find(name);
    if (found == fakeAddresses.end()) {
        // The map only grows, so each new name gets an address of its own: 0x10000, then 0x10010
        // and so on, none of them null.
        const std::uintptr_t address = 0x10000 + 0x10 * fakeAddresses.size();
        found = fakeAddresses.emplace(name, reinterpret_cast<PROC>(address)).first;
    }
    return found->second;
}

std::vector<std::string> ScriptedGlDriver::lookups() const
{
    std::vector<std::string> names;
    const std::string prefix = "wglGetProcAddress ";
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0)
            names.push_back(call.substr(prefix.size()));
    }
    return names;
}

std::vector<std::string> ScriptedGlDriver::callsOf(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    }
    return found;
}

std::set<std::string> setFlags(const GlFunctionTable& table)
{
    std::set<std::string> names;
// Pastes the name into the member and the string alike, so the reported names match the table's
// fields.
#define ZARNIK_COLLECT(extension) \
    if (table.has_##extension) \
        names.insert("has_" #extension);
    ZARNIK_GL_EXTENSION_FLAGS(ZARNIK_COLLECT)
    ZARNIK_WGL_EXTENSION_FLAGS(ZARNIK_COLLECT)
#undef ZARNIK_COLLECT
    return names;
}
