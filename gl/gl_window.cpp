#include "gl/gl_window.h"

#include <GL/gl.h>
#include <GL/wglext.h>

#include "gl/gl_driver.h"
#include "gl/gl_function_table.h"

GlWindow glWindow;

namespace {

const wchar_t windowTitle[] = L"Tarnwick (GL)";

// A window's pixel format can be set only once, and every window of the CS_CLASSDC
// class "Tarnwick" shares one device context. So the classic format and the
// bootstrap context that fetches the ARB entry points live on a hidden helper
// window of a class of its own with its own device context; the "Tarnwick" window
// gets only the final format.
const wchar_t bootstrapClassName[] = L"Tarnwick bootstrap";

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
    case WM_KEYDOWN:
    case WM_KEYUP:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Read before any clean-up, which may set an error code of its own.
GlResult failed(const char* message) { return {message, GetLastError()}; }

// wglGetProcAddress returns a generic PROC; the detour through void (*)() marks the
// cast between function types as deliberate.
template <typename Entry>
Entry entryPoint(const char* name)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(glDriver.wglGetProcAddress(name)));
}

struct Bootstrap {
    HINSTANCE moduleInstance = nullptr;
    HWND window = nullptr;
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
    PFNWGLCHOOSEPIXELFORMATARBPROC wglChoosePixelFormatARB = nullptr;
    PFNWGLCREATECONTEXTATTRIBSARBPROC wglCreateContextAttribsARB = nullptr;
};

// Whatever of the helper exists. Once the final context is current the bootstrap
// context no longer is; on a failure before that, deleting it leaves none current.
void closeBootstrap(Bootstrap& bootstrap)
{
    if (bootstrap.context)
        wglDeleteContext(bootstrap.context);
    if (bootstrap.deviceContext)
        ReleaseDC(bootstrap.window, bootstrap.deviceContext);
    if (bootstrap.window)
        DestroyWindow(bootstrap.window);
    UnregisterClassW(bootstrapClassName, bootstrap.moduleInstance);
    bootstrap = Bootstrap();
}

// The classic pixel format and a throw-away context, made current, on the helper
// window; then the two ARB entry points, which WGL hands out only while a context
// is current.
GlResult openBootstrap(Bootstrap& bootstrap)
{
    WNDCLASSW windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = bootstrap.moduleInstance;
    windowClass.lpszClassName = bootstrapClassName;
    RegisterClassW(&windowClass);

    bootstrap.window = CreateWindowExW(0, bootstrapClassName, windowTitle, WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr,
                                       nullptr, bootstrap.moduleInstance, nullptr);
    if (!bootstrap.window)
        return failed("Failed to create bootstrap window.");
    bootstrap.deviceContext = GetDC(bootstrap.window);

    PIXELFORMATDESCRIPTOR descriptor = {};
    descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cColorBits = 32;
    descriptor.cDepthBits = 16;

    int format = ChoosePixelFormat(bootstrap.deviceContext, &descriptor);
    if (format == 0)
        return failed("Failed to choose pixel format.");
    if (!SetPixelFormat(bootstrap.deviceContext, format, &descriptor))
        return failed("Failed to set pixel format.");

    bootstrap.context = wglCreateContext(bootstrap.deviceContext);
    if (!bootstrap.context)
        return failed("wglCreateContextfailed.");
    if (!wglMakeCurrent(bootstrap.deviceContext, bootstrap.context))
        return failed("wglMakeCurrent failed.");

    // A missing entry would fault when called, so it ends start-up like its neighbours.
    bootstrap.wglChoosePixelFormatARB = entryPoint<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
    bootstrap.wglCreateContextAttribsARB = entryPoint<PFNWGLCREATECONTEXTATTRIBSARBPROC>("wglCreateContextAttribsARB");
    if (!bootstrap.wglChoosePixelFormatARB || !bootstrap.wglCreateContextAttribsARB)
        return failed("wglGetProcAddress failed.");
    return {};
}

// The final format and context on the "Tarnwick" window, made current.
GlResult openFinalContext(const Bootstrap& bootstrap, HDC deviceContext, HGLRC& renderContext)
{
    const int integerAttributes[] = {
        WGL_SUPPORT_OPENGL_ARB,
        1,
        WGL_COLOR_BITS_ARB,
        32,
        WGL_DEPTH_BITS_ARB,
        16,
        WGL_DOUBLE_BUFFER_ARB,
        1,
        WGL_FRAMEBUFFER_SRGB_CAPABLE_ARB,
        1,
        0,
    };
    const FLOAT floatAttributes[] = {0};
    int format = 0;
    UINT formatCount = 0; // not looked at: no match leaves format 0, which SetPixelFormat refuses
    if (!bootstrap.wglChoosePixelFormatARB(deviceContext, integerAttributes, floatAttributes, 1, &format, &formatCount))
        return failed("wglChoosePixelFormatARBFunc failed.");

    PIXELFORMATDESCRIPTOR descriptor = {};
    if (!SetPixelFormat(deviceContext, format, &descriptor))
        return failed("SetPixelFormat failed.");

    // No version, flags or profile: the defaults give a context compatible with
    // OpenGL 1.0, so the fixed-function pixel calls stay available.
    const int contextAttributes[] = {0};
    renderContext = bootstrap.wglCreateContextAttribsARB(deviceContext, nullptr, contextAttributes);
    if (!renderContext)
        return failed("wglCreateContextAttribsARB failed.");
    if (!wglMakeCurrent(deviceContext, renderContext)) {
        const GlResult result = failed("wglMakeCurrent failed.");
        wglDeleteContext(renderContext);
        renderContext = nullptr;
        return result;
    }
    return {};
}

} // namespace

GlWindow::GlWindow() : functionTable(*new GlFunctionTable), ownedTable(&functionTable) { }

GlWindow::~GlWindow() = default;

GlResult GlWindow::createWindow(HINSTANCE instance)
{
    // A vrInit that stopped at the session left its window behind; a second one beside
    // it would share its class DC, and the class could never be unregistered.
    releaseWindow();
    moduleInstance = instance;

    // Registered, and unregistered in releaseWindow, under the handle vrInit passes:
    // the executable's.
    WNDCLASSW windowClass = {};
    windowClass.style = CS_CLASSDC;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = moduleInstance;
    windowClass.lpszClassName = glWindowClassName;
    RegisterClassW(&windowClass); // a class still registered serves as it is

    window = CreateWindowExW(0, glWindowClassName, windowTitle, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                             moduleInstance, nullptr);
    if (!window)
        return failed("Failed to create window.");
    deviceContext = GetDC(window);
    return {};
}

GlResult GlWindow::createContext(int width, int height, bool keepWindow)
{
    RECT rect = {0, 0, width, height};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    if (!SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW))
        return failed("Failed to create OpenGL context.");

    // A later vrInit makes a new context; left alive, the earlier one would leak with
    // every vrInit/vrDestroy cycle. vrInit has already released the targets made in it.
    if (renderContext) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(renderContext);
        renderContext = nullptr;
    }

    Bootstrap bootstrap;
    bootstrap.moduleInstance = moduleInstance;
    GlResult result = openBootstrap(bootstrap);
    if (result)
        result = openFinalContext(bootstrap, deviceContext, renderContext);
    closeBootstrap(bootstrap);
    if (!result)
        return result;

    currentGlFunctionTable = &functionTable;
    functionTable.load();

    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);

    // The context outlives its window: everything later renders into framebuffer
    // objects. A runtime whose session names the device context needs it kept.
    if (keepWindow)
        ShowWindow(window, SW_HIDE);
    else
        releaseWindow();
    return {};
}

void GlWindow::releaseWindow()
{
    if (!window)
        return;
    if (deviceContext) {
        ReleaseDC(window, deviceContext);
        deviceContext = nullptr;
    }
    DestroyWindow(window);
    window = nullptr;
    UnregisterClassW(glWindowClassName, moduleInstance);
}

void GlWindow::releaseContext()
{
    if (renderContext) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(renderContext);
        renderContext = nullptr;
    }
    functionTable.reset();
}

bool GlWindow::contextIsCurrent() const { return renderContext && wglGetCurrentContext() == renderContext; }

void GlWindow::prepareForFrames()
{
    GlFunctionTable& gl = *currentGlFunctionTable;
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // WGL_EXT_swap_control is not guaranteed.
    if (gl.wglSwapIntervalEXT)
        gl.wglSwapIntervalEXT(0);
}
