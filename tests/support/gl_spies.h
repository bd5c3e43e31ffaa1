// Spies on the GL entries that the system's own code calls through its
// GlFunctionTable, for test programs that link the natives in. Installed through
// the driver seam before the table is first loaded; each spy reports the call to
// the current listener (if any) and forwards it to the driver.
#pragma once

#include <functional>
#include <string>

#include <windows.h>

#include <GL/gl.h>

// Makes glDriver hand out the spies; call before the first vrInit of the process.
void installGlSpies();

// Receives "glBindFramebuffer(0x8ca8, 0)", "wglSwapIntervalEXT(0)",
// "glDeleteFramebuffers(<name>)" (one per name) as the product makes the calls.
void setGlSpyListener(std::function<void(const std::string&)> listener);
