// Both simulated runtimes' mirror window, in a process that has not driven them (a
// developer's own host): both eyes of what the library last committed, side by side,
// in a window of the runtime's own thread that goes with the session; none with
// ZARNIK_SIM_MIRROR=0, and none once the process has driven the runtime.
//
// The second test drives each runtime, which ends its mirror for the process: it
// runs after the first, as gtest runs them in the order written.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <wchar.h>

#include <functional>
#include <string>
#include <vector>

#include "jnihost/java_host.h"
#include "tests/support/eye_windows.h"
#include "tests/support/message_box_probe.h"
#include "simhmd/simhmd_control.h"
#include "simxr/simxr_control.h"

namespace {

struct MirrorCase {
    const char* runtime;
    const wchar_t* title;
    std::function<void()> control; // a first control call: a read
};

// The mirror window's client area as the screen shows it.
struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first

    COLORREF at(int x, int y) const
    {
        const uint32_t p = pixels[size_t(y) * width + x];
        return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    }
};

Shot shoot(HWND window)
{
    Shot shot;
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return shot;
    shot.width = client.right, shot.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateDIBSection(memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    BitBlt(memoryDc, 0, 0, shot.width, shot.height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    shot.pixels.assign(p, p + size_t(shot.width) * shot.height);
    SelectObject(memoryDc, previous);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return shot;
}

std::string colourText(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// Where each half of the shot differs from its eye's four quadrants ("" when none).
std::string mismatches(const Shot& shot, const EyePattern& left, const EyePattern& right)
{
    if (shot.width < 8 || shot.height < 8)
        return "no picture";
    std::string found;
    const int half = shot.width / 2;
    for (int eye = 0; eye < 2; ++eye) {
        const EyePattern& p = eye == 0 ? left : right;
        const struct {
            const char* name;
            int x, y;
            COLORREF expected;
        } points[] = {{"top left", half / 4, shot.height / 4, p.topLeft},
                      {"top right", half * 3 / 4, shot.height / 4, p.topRight},
                      {"bottom left", half / 4, shot.height * 3 / 4, p.bottomLeft},
                      {"bottom right", half * 3 / 4, shot.height * 3 / 4, p.bottomRight}};
        for (const auto& point : points) {
            const COLORREF seen = shot.at(eye * half + point.x, point.y);
            if (abs(GetRValue(seen) - GetRValue(point.expected)) > 3 ||
                abs(GetGValue(seen) - GetGValue(point.expected)) > 3 ||
                abs(GetBValue(seen) - GetBValue(point.expected)) > 3)
                found += std::string(eye == 0 ? " left eye " : " right eye ") + point.name + " " + colourText(seen) +
                         " instead of " + colourText(point.expected) + ";";
        }
    }
    return found;
}

// This process's window of that title: other test programs in the bed show theirs.
struct WindowSearch {
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD process = 0;
    wchar_t title[64] = {};
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !GetWindowTextW(window, title, 64) || wcscmp(title, search->title) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND windowOfThisProcess(const wchar_t* title)
{
    WindowSearch search = {title, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class SimulatedMirror : public ::testing::TestWithParam<MirrorCase> {
protected:
    void SetUp() override
    {
        SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", GetParam().runtime);
        host.loadLibrary(programBesideThisOne(L"ZarnikVR.dll"));
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", nullptr);
        SetEnvironmentVariableA("ZARNIK_SIM_MIRROR", nullptr);
    }

    void startSession(const EyeWindow& leftWindow, const EyeWindow& rightWindow)
    {
        publish(leftWindow, rightWindow);
        host.vrInit(100);
        ASSERT_FALSE(host.pendingException()) << host.pendingException()->message;
    }
    void publish(const EyeWindow& leftWindow, const EyeWindow& rightWindow)
    {
        host.setStaticInt("leftHWND", leftWindow.hostHandle());
        host.setStaticInt("rightHWND", rightWindow.hostHandle());
    }
    void frame()
    {
        host.getEyeTransforms();
        host.submitFrame();
        pumpMessages();
        Sleep(10);
    }
    void framesFor(DWORD milliseconds)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < milliseconds)
            frame();
    }
    HWND mirror() const { return windowOfThisProcess(GetParam().title); }
    // Frames until the mirror shows both patterns, within a bound: what it still
    // shows wrong then.
    std::string framesUntilShown(const EyePattern& leftPattern, const EyePattern& rightPattern)
    {
        std::string wrong = "no mirror window";
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 5000) {
            frame();
            if (HWND window = mirror()) {
                wrong = mismatches(shoot(window), leftPattern, rightPattern);
                if (wrong.empty())
                    break;
            }
        }
        return wrong;
    }

    jnihost::JavaHost host;
    EyeWindow left{0, 0, 336, 400, leftEyePattern};
    EyeWindow right{340, 0, 336, 400, rightEyePattern};
};

TEST_P(SimulatedMirror, showsBothEyesOfTheLastCommittedFrameInAWindowThatGoesWithTheSession)
{
    startSession(left, right);
    frame();
    const HWND window = mirror();
    ASSERT_TRUE(window) << "no window titled as the runtime's mirror after the first frame";
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    EXPECT_NE(thread, GetCurrentThreadId()) << "the mirror belongs to a thread of the runtime's own";
    // Checked as soon as it shows: Wine, unlike Windows, may later hand the foreground
    // to it when another program's foreground window goes.
    for (int wait = 0; wait < 200 && !IsWindowVisible(window); ++wait)
        Sleep(10);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_NE(GetForegroundWindow(), window) << "the mirror took the focus as it showed";
    EXPECT_EQ("", framesUntilShown(leftEyePattern, rightEyePattern));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 2 * 336) << "an eye smaller than the mirror's box keeps its size";
    EXPECT_EQ(client.bottom, 400);

    // Eyes larger than the box, the patterns swapped: the mirror follows, scaled down.
    EyeWindow bigLeft{0, 420, 800, 960, rightEyePattern};
    EyeWindow bigRight{810, 420, 800, 960, leftEyePattern};
    publish(bigLeft, bigRight);
    EXPECT_EQ("", framesUntilShown(rightEyePattern, leftEyePattern));
    GetClientRect(window, &client);
    EXPECT_EQ(client.bottom, 480) << "each eye at most 480 high";
    EXPECT_NEAR(client.right, 2 * 400, 2) << "each eye keeps its shape";

    host.vrDestroy();
    EXPECT_FALSE(IsWindow(window)) << "the mirror outlived the session";
    const HANDLE handle = OpenThread(SYNCHRONIZE, FALSE, thread);
    EXPECT_TRUE(!handle || WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) << "the mirror's thread still runs";
    if (handle)
        CloseHandle(handle);
}

TEST_P(SimulatedMirror, isNotShownWithTheVariableOffNorOnceTheProcessDrivesTheRuntime)
{
    SetEnvironmentVariableA("ZARNIK_SIM_MIRROR", "0");
    startSession(left, right);
    framesFor(300);
    EXPECT_FALSE(mirror()) << "a mirror with ZARNIK_SIM_MIRROR=0";
    host.vrDestroy();

    SetEnvironmentVariableA("ZARNIK_SIM_MIRROR", nullptr);
    startSession(left, right);
    framesFor(200);
    EXPECT_TRUE(mirror()) << "no mirror with the variable unset";
    GetParam().control();
    EXPECT_FALSE(mirror()) << "the mirror outlived the process's first control call";
    framesFor(100);
    EXPECT_FALSE(mirror()) << "a mirror after the process's first control call";
    host.vrDestroy();

    startSession(left, right);
    framesFor(300);
    EXPECT_FALSE(mirror()) << "a mirror in a process that drives the runtime";
    host.vrDestroy();
}

INSTANTIATE_TEST_SUITE_P(
    Runtimes, SimulatedMirror,
    ::testing::Values(MirrorCase{"libovr", L"ZarnikVR simulated headset", [] { simhmd_GetTime(); }},
                      MirrorCase{"openxr", L"ZarnikVR simulated OpenXR headset", [] { simxr_GetTime(); }}),
    [](const ::testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.runtime); });

} // namespace
