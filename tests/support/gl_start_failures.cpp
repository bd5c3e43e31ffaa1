/*
 * Hooks five window and WGL calls in a library's import table so that one chosen step of its GL
 * start-up goes wrong once. hookGlStartSteps puts the hooks in, and failGlStartOnce then arms a
 * failure. The first hook whose condition matches sets armed back to none, then either returns the
 * call's failure value with an error code or gives the new window a pixel format; other calls go
 * on through the saved real pointers. The state has no lock, so arm before the start-up begins.
 */
#include "tests/support/gl_start_failures.h"

#include <cstring>

#include "gl/gl_window.h"
#include "instrumentation/import_patch.h"
#include "tests/support/pixel_format_preset.h"

namespace {

GlStartFailure armed = GlStartFailure::none;
// wglMakeCurrent calls that made a context current since the failure was armed.
int contextsMadeCurrent = 0;

decltype(&CreateWindowExW) realCreateWindow;
decltype(&SetWindowPos) realSetWindowPos;
decltype(&ChoosePixelFormat) realChoosePixelFormat;
decltype(&wglCreateContext) realCreateContext;
decltype(&wglMakeCurrent) realMakeCurrent;

// The class of the library's hidden helper window for its bootstrap context.
const wchar_t bootstrapClassName[] = L"Tarnwick bootstrap";

bool isClass(LPCWSTR className, const wchar_t* name)
{
    // An atom is no name.
    return reinterpret_cast<ULONG_PTR>(className) > 0xFFFF && lstrcmpW(className, name) == 0;
}

// An armed refusal returns before the real call, while the preset failures need a real window and
// so act after it. windowRefused takes the first call of whatever class; the others wait for the
// class they concern.
HWND WINAPI createWindow(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    if (armed == GlStartFailure::windowRefused ||
        (armed == GlStartFailure::bootstrapWindowRefused && isClass(className, bootstrapClassName))) {
        armed = GlStartFailure::none;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const HWND window =
        realCreateWindow(exStyle, className, title, style, x, y, width, height, parent, menu, instance, parameter);
    // The format goes on before the library gets the handle back. Windows lets a window's pixel
    // format be set only once, so the library's own SetPixelFormat comes too late.
    if (window && armed == GlStartFailure::finalFormatPreset && isClass(className, glWindowClassName)) {
        armed = GlStartFailure::none;
        presetPixelFormat();
    } else if (window && armed == GlStartFailure::bootstrapFormatPreset && isClass(className, bootstrapClassName)) {
        armed = GlStartFailure::none;
        presetPixelFormat(window);
    }
    return window;
}

BOOL WINAPI setWindowPos(HWND window, HWND after, int x, int y, int width, int height, UINT flags)
{
    if (armed == GlStartFailure::windowNotShown) {
        armed = GlStartFailure::none;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return realSetWindowPos(window, after, x, y, width, height, flags);
}

int WINAPI choosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    if (armed == GlStartFailure::formatNotChosen) {
        armed = GlStartFailure::none;
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    return realChoosePixelFormat(dc, descriptor);
}

HGLRC WINAPI createContext(HDC dc)
{
    if (armed == GlStartFailure::contextRefused) {
        armed = GlStartFailure::none;
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    return realCreateContext(dc);
}

BOOL WINAPI makeCurrent(HDC dc, HGLRC context)
{
    // A null context only releases the current one, so it is neither counted nor failed. With
    // secondMakeCurrentFails, the first context takes the count to 1 and goes through, a release
    // leaves it at 1, and the next context makes it 2 and fails.
    if (context) {
        ++contextsMadeCurrent;
        if ((armed == GlStartFailure::firstMakeCurrentFails && contextsMadeCurrent == 1) ||
            (armed == GlStartFailure::secondMakeCurrentFails && contextsMadeCurrent == 2)) {
            armed = GlStartFailure::none;
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    return realMakeCurrent(dc, context);
}

} // namespace

bool hookGlStartSteps(HMODULE library)
{
    // The && stops at the first import that is not found, leaving the hooks before it in place.
    return hookImport(library, "user32.dll", "CreateWindowExW", realCreateWindow, &createWindow) &&
           hookImport(library, "user32.dll", "SetWindowPos", realSetWindowPos, &setWindowPos) &&
           hookImport(library, "gdi32.dll", "ChoosePixelFormat", realChoosePixelFormat, &choosePixelFormat) &&
           hookImport(library, "opengl32.dll", "wglCreateContext", realCreateContext, &createContext) &&
           hookImport(library, "opengl32.dll", "wglMakeCurrent", realMakeCurrent, &makeCurrent);
}

// Replaces a failure that was armed but not met. The count restarts so that first and second are
// relative to this call, not to earlier start-ups; none disarms.
void failGlStartOnce(GlStartFailure failure)
{
    armed = failure;
    contextsMadeCurrent = 0;
}

GlStartFailure glStartFailureNamed(const char* mode)
{
    struct Name {
        const char* mode;
        GlStartFailure failure;
    };
    static const Name names[] = {
        {"window-refused", GlStartFailure::windowRefused},
        {"window-not-shown", GlStartFailure::windowNotShown},
        {"bootstrap-window-refused", GlStartFailure::bootstrapWindowRefused},
        {"pixel-format-not-chosen", GlStartFailure::formatNotChosen},
        {"bootstrap-pixel-format-preset", GlStartFailure::bootstrapFormatPreset},
        {"preset-pixel-format", GlStartFailure::finalFormatPreset},
        {"context-refused", GlStartFailure::contextRefused},
        {"first-make-current-fails", GlStartFailure::firstMakeCurrentFails},
        {"second-make-current-fails", GlStartFailure::secondMakeCurrentFails},
    };
    // The match is exact, case included, and mode must not be null.
    for (const Name& name : names)
        if (std::strcmp(mode, name.mode) == 0)
            return name.failure;
    return GlStartFailure::none;
}
