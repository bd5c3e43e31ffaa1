// A scripted OpenGL driver behind GlDriver, for tests of GlFunctionTable that
// need exact control of what the driver answers and a record of every call.
//
// While a ScriptedGlDriver exists it is the driver: wglGetProcAddress offers
// every name except those in `missing`, each under an address of its own that
// addressOf() tells (never to be called), except the three entries that load()
// calls itself, which answer from the script.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gl/gl_driver.h"
#include "gl/gl_function_table.h"

struct ScriptedGlDriver {
    const char* version = "4.6.0 Scripted";
    const char* extensions = nullptr;              // glGetString(GL_EXTENSIONS)
    std::map<GLenum, GLint> integers;              // glGetIntegerv queries that succeed
    GLenum errorAfterQueries = GL_NO_ERROR;        // what glGetError answers
    std::vector<const char*> indexedExtensions;    // glGetStringi; null past the end
    const char* wglExtensionsArb = nullptr;        // wglGetExtensionsStringARB's list
    const char* wglExtensionsExt = nullptr;        // wglGetExtensionsStringEXT's list
    std::set<std::string> missing;                 // names wglGetProcAddress lacks
    HDC currentDC = reinterpret_cast<HDC>(0x5A5A); // wglGetCurrentDC

    // Every call, in order: "wglGetProcAddress glBindFramebuffer",
    // "glGetString 0x1f02", "glGetIntegerv 0x821b", "glGetError",
    // "wglGetCurrentDC", "glGetStringi 2", "wglGetExtensionsStringARB 0x5a5a",
    // "wglGetExtensionsStringEXT".
    std::vector<std::string> calls;

    ScriptedGlDriver();
    ~ScriptedGlDriver();
    ScriptedGlDriver(const ScriptedGlDriver&) = delete;
    ScriptedGlDriver& operator=(const ScriptedGlDriver&) = delete;

    // The address wglGetProcAddress gives for name (null if missing).
    PROC addressOf(const std::string& name);
    // The names looked up with wglGetProcAddress, in order.
    std::vector<std::string> lookups() const;
    // The calls whose text starts with prefix.
    std::vector<std::string> callsOf(const std::string& prefix) const;

private:
    GlDriver saved;
    std::map<std::string, PROC> fakeAddresses;
};

// An entry as the generic address type that wglGetProcAddress returns.
template <typename Function>
PROC asProc(Function function)
{
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(function));
}

// The names of the flags set in table ("has_GL_KHR_debug", ...).
std::set<std::string> setFlags(const GlFunctionTable& table);

// A scripted driver and a table that is current, as GlWindow sets them up.
struct ScriptedTable {
    ScriptedGlDriver driver;
    GlFunctionTable table;
    ScriptedTable() { currentGlFunctionTable = &table; }
};
