// GlFunctionTable on the real driver (Mesa through Wine's opengl32), loaded
// from a plain wglCreateContext context on a window of the test's own.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "gl/gl_driver.h"
#include "gl/gl_function_table.h"

namespace {

// Gives each test a real, current OpenGL context on a window that is not shown, with
// currentGlFunctionTable pointing at the fixture's own empty table. SetUp stops short of loading,
// so each test calls table.load() itself and can look at what that one call did. The tests compare
// the loaded version with the driver's own answers, draw on the resolved entries to make a
// framebuffer, and count driver calls by swapping the functions in glDriver.
class RealContext : public testing::Test {
protected:
    // The order is fixed by WGL: the device context needs a pixel format before wglCreateContext
    // accepts it, and load() needs a current context. When an ASSERT stops this method the test
    // body is skipped but TearDown still runs, which is why it checks the handles for null.
    void SetUp() override
    {
        WNDCLASSW windowClass = {};
        // With CS_OWNDC the window keeps one device context for its whole life, so the pixel
        // format and the GL context stay tied to the same one.
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GlFunctionTableTest";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, L"GlFunctionTableTest", L"GlFunctionTableTest", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        dc = GetDC(window);
        PIXELFORMATDESCRIPTOR pfd = {};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 32;
        pfd.cDepthBits = 16;
        ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd));
        context = wglCreateContext(dc);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(dc, context));
        currentGlFunctionTable = &table;
    }

    void TearDown() override
    {
        // The context is made not current before it is deleted, and deleted before the window it
        // was made for goes away.
        wglMakeCurrent(nullptr, nullptr);
        if (context != nullptr)
            wglDeleteContext(context);
        if (window != nullptr) {
            ReleaseDC(window, dc);
            DestroyWindow(window);
        }
        // A class can be unregistered only once its windows are destroyed. The next test registers
        // the same name again.
        UnregisterClassW(L"GlFunctionTableTest", GetModuleHandleW(nullptr));
    }

    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC context = nullptr;
    GlFunctionTable table;
};

// Counts every call of the driver seam while passing it on to the real driver.
int driverCalls = 0;
// The counting functions forward to this copy, so it must be filled before they are put into
// glDriver.
GlDriver realDriver;
PROC WINAPI countedGetProcAddress(LPCSTR name)
{
    ++driverCalls;
    return realDriver.wglGetProcAddress(name);
}
HDC WINAPI countedGetCurrentDC()
{
    ++driverCalls;
    return realDriver.wglGetCurrentDC();
}
const GLubyte* APIENTRY countedGetString(GLenum name)
{
    ++driverCalls;
    return realDriver.glGetString(name);
}
void APIENTRY countedGetIntegerv(GLenum name, GLint* data)
{
    ++driverCalls;
    realDriver.glGetIntegerv(name, data);
}
GLenum APIENTRY countedGetError()
{
    ++driverCalls;
    return realDriver.glGetError();
}

} // namespace

TEST_F(RealContext, loadParsesTheVersionThatTheDriverReports)
{
    table.load();
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::printf("GL_VERSION \"%s\": glMajor %d, glMinor %d, coreProfile %d\n", version.c_str(), table.glMajor,
                table.glMinor, table.coreProfile);
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // The integer version queries exist from GL 3.0 on. An older context would leave major at 0
    // and fail here first, rather than in the comparisons below.
    EXPECT_GE(major, 3);
    EXPECT_EQ(table.glMajor, major);
    EXPECT_EQ(table.glMinor, minor);
    EXPECT_EQ(table.glVersionCode, major * 100 + minor);
    // The string must begin with the queried numbers: for 4 and 5 the length is 1 + 1 + 1, so its
    // first three characters are compared with "4.5".
    EXPECT_EQ(version.compare(0, std::to_string(major).size() + 1 + std::to_string(minor).size(),
                              std::to_string(major) + "." + std::to_string(minor)),
              0);
    // A context from wglCreateContext is a compatibility context.
    EXPECT_FALSE(table.coreProfile);
    EXPECT_FALSE(table.openGlEs);
    EXPECT_EQ(table.wglVersionCode, 100);
}

TEST_F(RealContext, loadSetsTheFramebufferFlagsAndResolvesEveryFramebufferEntry)
{
    table.load();
    EXPECT_TRUE(table.has_GL_ARB_depth_buffer_float);
    EXPECT_TRUE(table.has_GL_ARB_framebuffer_object);
    EXPECT_TRUE(table.has_WGL_ARB_extensions_string);
    EXPECT_TRUE(table.has_WGL_EXT_swap_control);
// The list macro applies this check to every entry it names, so an entry added to the list is
// checked too. The text after << says which one was null.
#define ZARNIK_CHECK_ENTRY(type, name) EXPECT_NE(table.name, nullptr) << #name;
    ZARNIK_GL_ARB_framebuffer_object(ZARNIK_CHECK_ENTRY)
#undef ZARNIK_CHECK_ENTRY
        EXPECT_NE(table.glGetStringi, nullptr);
    EXPECT_NE(table.wglSwapIntervalEXT, nullptr);

    // The entries are the driver's own: a framebuffer made through them works.
    GLuint framebuffer = 0, texture = 0;
    currentGlFunctionTable->glGenFramebuffers(1, &framebuffer);
    EXPECT_NE(framebuffer, 0u);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Null pixels reserve storage without filling it, which is enough for the completeness check
    // below.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    currentGlFunctionTable->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    currentGlFunctionTable->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(currentGlFunctionTable->glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    currentGlFunctionTable->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    currentGlFunctionTable->glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RealContext, secondLoadMakesNoDriverCall)
{
    realDriver = glDriver;
    // The functions are given by position, so their order must follow the order of the members in
    // GlDriver.
    glDriver =
        GlDriver{countedGetProcAddress, countedGetCurrentDC, countedGetString, countedGetIntegerv, countedGetError};
    driverCalls = 0;
    table.load();
    const int firstLoadCalls = driverCalls;
    driverCalls = 0;
    table.load();
    // The real functions go back before the checks, so later tests load through the driver itself.
    glDriver = realDriver;

    // The lower bound proves that the counters were really in the path. Without it, the 0 for the
    // second load would also pass if nothing had been counted.
    EXPECT_GE(firstLoadCalls, 415);
    EXPECT_EQ(driverCalls, 0);
}
