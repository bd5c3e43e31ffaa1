// GlWindow on Wine's user32, gdi32 and opengl32 with Mesa behind them.
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <gtest/gtest.h>

#include <vector>

#include "gl/gl_driver.h"
#include "gl/gl_function_table.h"
#include "gl/gl_window.h"
#include "tests/support/message_box_probe.h"

namespace {

// Both numbers are even, so the test that halves them for its second context asks for exactly 540
// by 300.
const int contextWidth = 1080;
const int contextHeight = 600;

// What the library load left behind, read before any test changes it.
struct AtLoad : ::testing::Environment {
    // Stays null until googletest runs SetUp, so it may be read only from inside a test.
    static inline GlFunctionTable* currentTable = nullptr;
    void SetUp() override { currentTable = currentGlFunctionTable; }
};
// The registration has to happen during static initialisation, before the tests are run.
// Googletest takes ownership of the environment and deletes it, so nothing here may. The pointer
// exists only to give the call a place at namespace scope.
[[maybe_unused]] ::testing::Environment* const atLoad = ::testing::AddGlobalTestEnvironment(new AtLoad);

HINSTANCE executable() { return GetModuleHandleW(nullptr); }

// A class is looked up by name together with the module it was registered under. This asks under
// the executable's handle only, so a test that registers under another handle has to query that
// one itself.
bool tarnwickClassRegistered()
{
    WNDCLASSW windowClass = {};
    return GetClassInfoW(executable(), L"Tarnwick", &windowClass) != 0;
}

BOOL CALLBACK countWindow(HWND, LPARAM count)
{
    // The LPARAM carries the address of the caller's int, which lives on the caller's stack; that
    // works because the enumeration finishes before the caller returns.
    ++*reinterpret_cast<int*>(count);
    // FALSE would end the enumeration after the first window, and the count could never exceed
    // one.
    return TRUE;
}

// Other test programs share the display, so only this process's windows count.
BOOL CALLBACK countTarnwickWindow(HWND window, LPARAM count)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // Fifteen characters and the terminator are enough for an exact comparison: a longer name is
    // cut off but still differs. "Tarnwick bootstrap", for example, arrives as "Tarnwick bootst"
    // and is not counted.
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (processId == GetCurrentProcessId() && lstrcmpW(className, L"Tarnwick") == 0)
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// EnumWindows visits hidden top-level windows too, so a window that was created but never shown is
// counted as well.
int tarnwickWindowsOfThisProcess()
{
    int count = 0;
    EnumWindows(countTarnwickWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Counts this thread's top-level windows whatever their class or visibility, which also catches a
// helper window that tarnwickWindowsOfThisProcess would pass over.
int windowsOfThisThread()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// A GlWindow with a live context, released again at the end. The system has one
// GlWindow; a test-local one runs the same code and leaves the module's alone.
struct LiveGlWindow {
    // The && keeps createContext from running when there is no window. A constructor cannot use
    // ASSERT, so the outcome is kept in created and the fixtures assert it in SetUp.
    LiveGlWindow() { created = window.createWindow(executable()) && window.createContext(contextWidth, contextHeight); }
    ~LiveGlWindow()
    {
        window.releaseContext();
        window.releaseWindow();
        // releaseContext leaves currentGlFunctionTable pointing at this object's table, which is
        // about to be destroyed. Pointing it back at the module's table keeps later tests from
        // reading through a dangling pointer.
        currentGlFunctionTable = &glWindow.functionTable;
    }

    GlWindow window;
    bool created = false;
};

// One context for the checks that leave it as it was (on this test bed each shown
// window costs seconds to destroy).
class GlWindowAfterCreateContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() { live = new LiveGlWindow; }
    static void TearDownTestSuite() { delete live; }
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on a
    // live context.
    void SetUp() override { ASSERT_TRUE(live->created); }

    static inline LiveGlWindow* live = nullptr;
    // Bound anew for each test object. Googletest runs SetUpTestSuite before it constructs the
    // first of them, so live is already set here.
    GlWindow& window = live->window;
};

// A context of its own for each test that changes it.
class GlWindowLifecycle : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(live.created); }

    // Must stay declared before the reference below, since members are initialised in declaration
    // order. Each test object builds its own context here, before SetUp checks it.
    LiveGlWindow live;
    GlWindow& window = live.window;
};

// A framebuffer with one RGBA8 colour texture, drawn with the fixed-function
// pipeline in normalised device coordinates.
class Canvas {
public:
    // Needs a current context and a loaded currentGlFunctionTable: the texture calls go straight
    // to opengl32, while the framebuffer calls exist only as table entries.
    Canvas(int width, int height) : width(width), height(height)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        currentGlFunctionTable->glGenFramebuffers(1, &framebuffer);
        currentGlFunctionTable->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Only colour is attached. Without a depth buffer the depth test that createContext
        // enables lets every fragment pass, so culling alone decides whether a triangle shows up.
        currentGlFunctionTable->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glViewport(0, 0, width, height);
        // The texture was allocated without data, so its contents are undefined until this clear.
        // With GL's initial clear colour, untouched pixels then read as 0, which the tests compare
        // against.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    ~Canvas()
    {
        // Goes back to the default framebuffer first, so that a context shared between tests is
        // not left bound to an object that is being deleted.
        currentGlFunctionTable->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        currentGlFunctionTable->glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    // RGBA bytes packed as 0xAABBGGRR.
    unsigned pixel(int x, int y) const
    {
        // GL writes the bytes in the order R, G, B, A, and on a little-endian machine R ends up
        // lowest: opaque red reads as 0xFF0000FF. A failed read leaves 0, the same as an undrawn
        // pixel, which is why the drawing tests also look at glGetError.
        unsigned value = 0;
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &value);
        return value;
    }

    const int width, height;

private:
    GLuint texture = 0;
    GLuint framebuffer = 0;
};

// Both windings cover the same half of the canvas, below the diagonal from the top left to the
// bottom right corner, so a difference in the result can come only from culling. A point is inside
// when x + y < 0 in device coordinates.
void drawTriangle(bool clockwise)
{
    glColor3ub(255, 0, 0);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1.0f, -1.0f);
    if (clockwise) {
        glVertex2f(-1.0f, 1.0f);
        glVertex2f(1.0f, -1.0f);
    } else {
        glVertex2f(1.0f, -1.0f);
        glVertex2f(-1.0f, 1.0f);
    }
    glEnd();
}

TEST(GlWindowAtLoad, holdsNoHandlesAndItsEmptyTableIsTheCurrentTable)
{
    // Compares the pointer saved before the first test, because other tests move
    // currentGlFunctionTable while they run.
    EXPECT_EQ(AtLoad::currentTable, &glWindow.functionTable);
    EXPECT_EQ(glWindow.window, nullptr);
    EXPECT_EQ(glWindow.deviceContext, nullptr);
    EXPECT_EQ(glWindow.renderContext, nullptr);
    EXPECT_EQ(glWindow.moduleInstance, nullptr);
}

TEST(GlWindowRelease, withoutWindowOrContextOnlyResetsTheTable)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = executable();
    windowClass.lpszClassName = L"Tarnwick";
    // The test registers the class itself, under the same handle it gives the GlWindow below. The
    // absence of a window is then the only thing that can keep the release from unregistering it.
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    const HGLRC contextBefore = wglGetCurrentContext();

    GlWindow window;
    window.moduleInstance = executable();
    // Values an empty table does not have, so that the reset can be seen.
    window.functionTable.glMajor = 4;
    window.functionTable.has_GL_ARB_depth_buffer_float = true;
    window.releaseContext();
    window.releaseWindow();

    EXPECT_EQ(window.functionTable.glMajor, 0);
    EXPECT_FALSE(window.functionTable.has_GL_ARB_depth_buffer_float);
    EXPECT_EQ(wglGetCurrentContext(), contextBefore);
    EXPECT_TRUE(tarnwickClassRegistered()) << "a release without a window unregistered the class";
    // A class left behind would be used by the next createWindow in place of its own, with the
    // wrong window procedure and style.
    UnregisterClassW(L"Tarnwick", executable());
}

TEST(GlWindowCreateWindow, opensAHiddenWindowOfClassTarnwickWithItsDeviceContext)
{
    GlWindow window;
    ASSERT_TRUE(window.createWindow(executable()));

    EXPECT_EQ(window.moduleInstance, executable());
    ASSERT_NE(window.window, nullptr);
    EXPECT_NE(window.deviceContext, nullptr);
    EXPECT_EQ(WindowFromDC(window.deviceContext), window.window);
    EXPECT_FALSE(IsWindowVisible(window.window));
    wchar_t text[64] = {};
    GetClassNameW(window.window, text, 64);
    EXPECT_STREQ(text, L"Tarnwick");
    GetWindowTextW(window.window, text, 64);
    EXPECT_STREQ(text, L"Tarnwick (GL)");
    // Windows adds WS_CLIPSIBLINGS to a top-level window by itself, and WS_EX_WINDOWEDGE to one
    // with a sizing frame. Both are masked out so that the comparisons cover only what
    // createWindow asked for.
    EXPECT_EQ(GetWindowLongW(window.window, GWL_STYLE) & ~WS_CLIPSIBLINGS, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowLongW(window.window, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
    EXPECT_EQ(GetClassLongW(window.window, GCL_STYLE), static_cast<DWORD>(CS_CLASSDC));
    EXPECT_EQ(window.renderContext, nullptr);

    // As at unload after a start-up that stopped before the context was made.
    const HWND hidden = window.window;
    window.releaseWindow();
    EXPECT_EQ(window.window, nullptr);
    EXPECT_EQ(window.deviceContext, nullptr);
    EXPECT_FALSE(IsWindow(hidden));
    EXPECT_FALSE(tarnwickClassRegistered());
}

// As in a vrInit after one whose session creation failed, which left its window.
TEST(GlWindowCreateWindow, aSecondCallReplacesTheFirstWindowSoTheContextLeavesNone)
{
    GlWindow window;
    ASSERT_TRUE(window.createWindow(executable()));
    const HWND first = window.window;
    ASSERT_TRUE(window.createWindow(executable()));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(tarnwickWindowsOfThisProcess(), 1);

    const bool created = static_cast<bool>(window.createContext(contextWidth, contextHeight));
    // Cleanup comes before the assertion, because a failing ASSERT leaves the function at once and
    // would leave currentGlFunctionTable pointing into this local object.
    window.releaseContext();
    currentGlFunctionTable = &glWindow.functionTable;
    ASSERT_TRUE(created);
    EXPECT_EQ(tarnwickWindowsOfThisProcess(), 0);
    EXPECT_FALSE(tarnwickClassRegistered());
}

// Answering WM_NCCREATE with FALSE makes CreateWindowEx destroy the half-made window and return
// null, which gives a dependable creation failure.
LRESULT CALLBACK refuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return message == WM_NCCREATE ? FALSE : DefWindowProcW(window, message, wParam, lParam);
}

TEST(GlWindowCreateWindow, returnsFalseWhenTheWindowCannotBeCreated)
{
    // A class of that name that is still registered serves instead of a new one.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = refuseCreation;
    windowClass.hInstance = executable();
    windowClass.lpszClassName = L"Tarnwick";
    ASSERT_NE(RegisterClassW(&windowClass), 0);

    GlWindow window;
    const GlResult result = window.createWindow(executable());
    EXPECT_FALSE(result);
    EXPECT_STREQ(result.failure, "Failed to create window.");
    EXPECT_EQ(window.window, nullptr);
    UnregisterClassW(L"Tarnwick", executable());
}

// vrInit passes the executable's handle; whatever handle it is, the class goes
// with the window, so a later createWindow registers it afresh.
TEST(GlWindowCreateWindow, releaseUnregistersTheClassUnderTheHandleItWasRegisteredWith)
{
    const HINSTANCE other = GetModuleHandleW(L"opengl32.dll");
    // With equal handles the test would prove nothing, since the executable's handle is what the
    // other tests already use.
    ASSERT_NE(other, executable());
    GlWindow window;
    ASSERT_TRUE(window.createWindow(other));
    window.releaseWindow();

    WNDCLASSW windowClass = {};
    EXPECT_FALSE(GetClassInfoW(other, L"Tarnwick", &windowClass));
    EXPECT_FALSE(tarnwickClassRegistered());
}

TEST(GlWindowCreateContext, returnsFalseWithoutGlWorkWhenThereIsNoWindowToShow)
{
    const HGLRC contextBefore = wglGetCurrentContext();
    GlWindow window;
    const GlResult result = window.createContext(contextWidth, contextHeight);
    EXPECT_FALSE(result);
    EXPECT_STREQ(result.failure, "Failed to create OpenGL context.");
    EXPECT_EQ(result.systemError, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)) << "the system's reason is lost";
    EXPECT_EQ(window.renderContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), contextBefore);
    EXPECT_EQ(window.functionTable.glMajor, 0);
    // An absolute zero, so it also relies on earlier tests having left no window on this thread.
    EXPECT_EQ(windowsOfThisThread(), 0);
}

// The driver's extension entries as a driver may give them: one missing, or one
// that refuses.
BOOL WINAPI refusingChoosePixelFormat(HDC, const int*, const FLOAT*, UINT, int*, UINT*) { return FALSE; }
HGLRC WINAPI refusingCreateContextAttribs(HDC, HGLRC, const int*) { return nullptr; }

// The replacements hand all other names to the real wglGetProcAddress, so only one step of
// createContext fails. They must not go through glDriver, whose entry points back at them during
// the test and would recurse without end.
PROC WINAPI withoutCreateContextAttribs(LPCSTR name)
{
    return lstrcmpA(name, "wglCreateContextAttribsARB") == 0 ? nullptr : wglGetProcAddress(name);
}
PROC WINAPI withARefusingChoosePixelFormat(LPCSTR name)
{
    // Here the entry is found but its call fails, so createContext gets past the lookup and
    // reports the later step.
    return lstrcmpA(name, "wglChoosePixelFormatARB") == 0 ? reinterpret_cast<PROC>(refusingChoosePixelFormat)
                                                          : wglGetProcAddress(name);
}
PROC WINAPI withARefusingCreateContextAttribs(LPCSTR name)
{
    return lstrcmpA(name, "wglCreateContextAttribsARB") == 0 ? reinterpret_cast<PROC>(refusingCreateContextAttribs)
                                                             : wglGetProcAddress(name);
}

struct DriverEntryFailure {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    PROC(WINAPI* wglGetProcAddress)(LPCSTR);
    const char* failure;
};

class GlWindowDriverEntries : public ::testing::TestWithParam<DriverEntryFailure> { };

INSTANTIATE_TEST_SUITE_P(CreateContext, GlWindowDriverEntries,
                         ::testing::Values(DriverEntryFailure{"missingEntry", withoutCreateContextAttribs,
                                                              "wglGetProcAddress failed."},
                                           DriverEntryFailure{"pixelFormatRefused", withARefusingChoosePixelFormat,
                                                              "wglChoosePixelFormatARBFunc failed."},
                                           DriverEntryFailure{"contextRefused", withARefusingCreateContextAttribs,
                                                              "wglCreateContextAttribsARB failed."}),
                         [](const ::testing::TestParamInfo<DriverEntryFailure>& info) { return info.param.name; });

TEST_P(GlWindowDriverEntries, failingIsReportedAndLeavesNeitherContextNorHelperWindow)
{
    const int windowsBefore = windowsOfThisThread();
    GlWindow window;
    ASSERT_TRUE(window.createWindow(executable()));
    const GlDriver realDriver = glDriver;
    glDriver.wglGetProcAddress = GetParam().wglGetProcAddress;
    const GlResult result = window.createContext(contextWidth, contextHeight);
    // Restored before any check, so that neither the release below nor a later test meets the
    // failing entry.
    glDriver = realDriver;

    EXPECT_FALSE(result);
    EXPECT_STREQ(result.failure, GetParam().failure);
    EXPECT_EQ(window.renderContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    WNDCLASSW helperClass = {};
    EXPECT_FALSE(GetClassInfoW(executable(), L"Tarnwick bootstrap", &helperClass)) << "the helper window is left";
    window.releaseWindow();
    // Counted after releaseWindow, so the window from createWindow is out of the picture and any
    // surplus would be a leftover of createContext.
    EXPECT_EQ(windowsOfThisThread(), windowsBefore);
}

// Records the client size each "Tarnwick" window had while it was visible.
struct ShownSizes {
    // Static because a hook procedure receives no user pointer; a test that uses it has to clear
    // the list first.
    static inline std::vector<SIZE> sizes;
    // A WH_CALLWNDPROCRET hook runs after the window procedure has handled the message, so the
    // size read here is the one already in effect.
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const CWPRETSTRUCT* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        wchar_t className[16] = {};
        GetClassNameW(call->hwnd, className, 16);
        if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGED && lstrcmpW(className, L"Tarnwick") == 0 &&
            IsWindowVisible(call->hwnd)) {
            RECT client = {};
            GetClientRect(call->hwnd, &client);
            // A client rectangle starts at 0,0, so right and bottom are its width and height.
            sizes.push_back({client.right, client.bottom});
        }
        // CallNextHookEx ignores its first argument, so the hook handle need not be stored.
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

TEST(GlWindowCreateContext, showsTheWindowWithAClientAreaOfTheRequestedSize)
{
    ShownSizes::sizes.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, ShownSizes::hook, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    GlWindow window;
    ASSERT_TRUE(window.createWindow(executable()));
    const bool created = static_cast<bool>(window.createContext(contextWidth, contextHeight));
    // The window is gone once createContext returns, so its size can be observed only while the
    // hook is in place. Unhooking and releasing come before the assertions, which may leave the
    // function early.
    UnhookWindowsHookEx(hook);
    window.releaseContext();
    currentGlFunctionTable = &glWindow.functionTable;

    ASSERT_TRUE(created);
    ASSERT_FALSE(ShownSizes::sizes.empty()) << "the window was never shown";
    // The window may pass through several sizes while visible; the last one counts. Borders and
    // caption are not part of it.
    EXPECT_EQ(ShownSizes::sizes.back().cx, contextWidth);
    EXPECT_EQ(ShownSizes::sizes.back().cy, contextHeight);
}

TEST_F(GlWindowAfterCreateContext, leavesNoWindowAndNoClassYetItsContextIsCurrent)
{
    EXPECT_EQ(window.window, nullptr);
    EXPECT_EQ(window.deviceContext, nullptr);
    EXPECT_EQ(tarnwickWindowsOfThisProcess(), 0);
    EXPECT_FALSE(tarnwickClassRegistered());
    EXPECT_EQ(windowsOfThisThread(), 0) << "the bootstrap's helper window is left over";
    WNDCLASSW helperClass = {};
    EXPECT_FALSE(GetClassInfoW(executable(), L"Tarnwick bootstrap", &helperClass)) << "helper class left registered";

    ASSERT_NE(window.renderContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), window.renderContext);
    // glGetString returns null without a usable current context, so this checks more than the
    // handle.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
}

TEST_F(GlWindowAfterCreateContext, loadsItsTableFromTheContextAndMakesItCurrent)
{
    EXPECT_EQ(currentGlFunctionTable, &window.functionTable);
    EXPECT_GT(window.functionTable.glMajor, 0);
    EXPECT_EQ(window.functionTable.wglMajor, 1);
    EXPECT_TRUE(window.functionTable.has_GL_ARB_framebuffer_object);
    EXPECT_NE(window.functionTable.glGenFramebuffers, nullptr);
    EXPECT_NE(window.functionTable.glBindFramebuffer, nullptr);
    EXPECT_NE(window.functionTable.glFramebufferTexture2D, nullptr);
}

TEST_F(GlWindowAfterCreateContext, enablesDepthTestAndCullsCounterClockwiseFaces)
{
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint frontFace = 0;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    // GL starts with counter-clockwise faces in front. With clockwise ones in front, culling
    // GL_BACK removes the counter-clockwise ones.
    EXPECT_EQ(frontFace, GL_CW);
    GLint culled = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &culled);
    EXPECT_EQ(culled, GL_BACK);
}

TEST_F(GlWindowAfterCreateContext, rendersWithoutAWindowBehindIt)
{
    Canvas canvas(64, 64);
    // The culled triangle has to come first: on a canvas already painted red, a failure to cull
    // would not show.
    drawTriangle(false);
    EXPECT_EQ(canvas.pixel(8, 8), 0u) << "a counter-clockwise triangle was not culled";
    drawTriangle(true);
    // The centre of pixel 8 lies at 8.5 / 32 - 1 = -0.73 on both axes, inside the triangle; that
    // of pixel 56 lies at 0.77, in the half left empty.
    EXPECT_EQ(canvas.pixel(8, 8), 0xFF0000FFu);
    EXPECT_EQ(canvas.pixel(56, 56), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlWindowAfterCreateContext, keepsTheFixedFunctionPixelTransfers)
{
    Canvas canvas(16, 16);
    const unsigned block[4 * 4] = {0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u,
                                   0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u,
                                   0xFF336699u, 0xFF336699u, 0xFF336699u, 0xFF336699u};
    // Device coordinate 0 maps to pixel (0 + 1) * 8 = 8 on this canvas, so the 4 by 4 block fills
    // pixels 8 to 11 on both axes. Pixel 9,9 is inside it and 2,2 is not.
    glRasterPos2f(0.0f, 0.0f);
    glDrawPixels(4, 4, GL_RGBA, GL_UNSIGNED_BYTE, block);
    EXPECT_EQ(canvas.pixel(9, 9), 0xFF336699u);
    EXPECT_EQ(canvas.pixel(2, 2), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GlWindowAfterCreateContext, createWindowAgainRegistersTheClassAfresh)
{
    ASSERT_TRUE(window.createWindow(executable()));
    EXPECT_TRUE(tarnwickClassRegistered());
    EXPECT_NE(window.window, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), window.renderContext) << "opening a window changed the current context";
    // Puts the shared fixture back to having no window and no class, as the suite's other tests
    // expect to find it.
    window.releaseWindow();
    EXPECT_FALSE(tarnwickClassRegistered());
}

TEST_F(GlWindowLifecycle, aSecondContextReplacesAndDeletesTheFirstAndTheTableKeepsWhatItLoaded)
{
    const HGLRC first = window.renderContext;
    const int glMajor = window.functionTable.glMajor;
    const auto bindFramebuffer = window.functionTable.glBindFramebuffer;

    // createContext has already closed the first window, so a second context needs a new one.
    ASSERT_TRUE(window.createWindow(executable()));
    ASSERT_TRUE(window.createContext(contextWidth / 2, contextHeight / 2));

    EXPECT_NE(window.renderContext, first);
    EXPECT_EQ(wglGetCurrentContext(), window.renderContext);
    EXPECT_EQ(window.functionTable.glMajor, glMajor);
    EXPECT_EQ(window.functionTable.glBindFramebuffer, bindFramebuffer);
    EXPECT_EQ(window.window, nullptr);
    EXPECT_FALSE(tarnwickClassRegistered());
    // Drawing through the retained table shows that its entries work in the new context too.
    Canvas canvas(8, 8);
    drawTriangle(true);
    EXPECT_EQ(canvas.pixel(1, 1), 0xFF0000FFu);
    // Deleting a handle that is already gone fails, whereas a context still alive would be deleted
    // and give TRUE.
    EXPECT_FALSE(wglDeleteContext(first)) << "the earlier context was left alive";
}

TEST_F(GlWindowLifecycle, releaseContextLeavesNoContextAndAnEmptyCurrentTable)
{
    window.releaseContext();
    EXPECT_EQ(window.renderContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    // The pointer stays on this window's table, now emptied, so callers find null entries and
    // cleared flags. The fixture's destructor calls releaseContext once more after this.
    EXPECT_EQ(currentGlFunctionTable, &window.functionTable);
    EXPECT_EQ(window.functionTable.glMajor, 0);
    EXPECT_EQ(window.functionTable.wglMajor, 0);
    EXPECT_EQ(window.functionTable.glBindFramebuffer, nullptr);
    EXPECT_FALSE(window.functionTable.has_GL_ARB_framebuffer_object);
}

// A fatal error shows a message box and ends its process, so it is provoked in a separate program
// whose box and exit code can be observed from here.
std::wstring child() { return programBesideThisOne(L"test_gl_window_child.exe"); }

TEST(GlWindowFatalError, showsTheMessageUnderTarnwickAndExitsWithMinusOne)
{
    const MessageBoxProbeResult run =
        runAndAnswerMessageBox(child(), L"fatal-error \"Failed to choose pixel format.\"", "Tarnwick");
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.boxFound);
    EXPECT_EQ(run.text, "Failed to choose pixel format.");
    ASSERT_TRUE(run.exited);
    // An exit code is read back as an unsigned 32-bit value, in which -1 is 0xFFFFFFFF.
    EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
}

// Windows lets a window's pixel format be set only once, so a format set beforehand makes the
// later SetPixelFormat fail.
TEST(GlWindowFatalError, aWindowWhosePixelFormatIsAlreadySetEndsWithSetPixelFormatFailed)
{
    const MessageBoxProbeResult run = runAndAnswerMessageBox(child(), L"preset-pixel-format", "Tarnwick");
    ASSERT_TRUE(run.started);
    EXPECT_TRUE(run.boxFound);
    EXPECT_EQ(run.text, "SetPixelFormat failed.");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0xFFFFFFFFu);
}

} // namespace
