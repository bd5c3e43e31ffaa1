// Test main for every test program. Under Xvfb a message box blocks for ever, so a
// watchdog thread looks for boxes of this process, reports their text and ends the
// run with a failure. A child program that is meant to show a box is started with
// ZARNIK_NO_BOX_WATCHDOG=1 in its environment.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

BOOL CALLBACK reportOwnMessageBox(HWND window, LPARAM)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (processId != GetCurrentProcessId() || lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    char caption[256] = {};
    char text[1024] = {};
    GetWindowTextA(window, caption, sizeof caption);
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
    std::fprintf(stderr, "\nFAILED: unexpected message box \"%s\": %s\n", caption, text);
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 3);
    return FALSE;
}

DWORD WINAPI watchForMessageBoxes(LPVOID)
{
    for (;;) {
        Sleep(200);
        EnumWindows(reportOwnMessageBox, 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    const char* noWatchdog = std::getenv("ZARNIK_NO_BOX_WATCHDOG");
    if (!noWatchdog || noWatchdog[0] != '1')
        CloseHandle(CreateThread(nullptr, 0, watchForMessageBoxes, nullptr, 0, nullptr));
    return RUN_ALL_TESTS();
}
