/*
 * Walks the top-level windows until a callback meets one of this process with the library's class
 * name, and returns it or null.
 */
#include "gl/library_gl_window.h"

#include "gl/gl_window.h"

namespace {

BOOL CALLBACK takeLibraryWindow(HWND window, LPARAM found)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // A longer class name is cut to 15 characters, still unequal to glWindowClassName.
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (processId != GetCurrentProcessId() || lstrcmpW(className, glWindowClassName) != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

} // namespace

HWND findLibraryGlWindow()
{
    HWND window = nullptr;
    EnumWindows(takeLibraryWindow, reinterpret_cast<LPARAM>(&window));
    return window;
}
