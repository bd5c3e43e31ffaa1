// Test main for every test program. Under Xvfb a message box blocks for ever, so a
// watchdog thread looks for boxes of this process, reports their text and ends the
// run with a failure. A child program that is meant to show a box is started with
// ZARNIK_NO_BOX_WATCHDOG=1 in its environment.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "hostkit/message_boxes.h"

namespace {

// The watchdog must be gone before the process exits: Wine's user32 calls of a
// thread still running then can block the exit's own clean-up for ever.
HANDLE stopWatching = nullptr;

DWORD WINAPI watchForMessageBoxes(LPVOID)
{
    while (WaitForSingleObject(stopWatching, 200) == WAIT_TIMEOUT) {
        const hostkit::ShownBox box = hostkit::findMessageBox(GetCurrentProcessId());
        if (!box.window)
            continue;
        std::fprintf(stderr, "\nFAILED: unexpected message box \"%s\": %s\n", box.caption.c_str(), box.text.c_str());
        std::fflush(stderr);
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    ::testing::InitGoogleTest(&argc, argv);
    const char* noWatchdog = std::getenv("ZARNIK_NO_BOX_WATCHDOG");
    HANDLE watchdog = nullptr;
    if (!noWatchdog || noWatchdog[0] != '1') {
        stopWatching = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        watchdog = CreateThread(nullptr, 0, watchForMessageBoxes, nullptr, 0, nullptr);
    }
    const int result = RUN_ALL_TESTS();
    if (watchdog) {
        SetEvent(stopWatching);
        WaitForSingleObject(watchdog, INFINITE);
        CloseHandle(watchdog);
        CloseHandle(stopWatching);
    }
    // Under Wine a process that has used DXGI can hang for ever in the exit's DLL
    // clean-up (wined3d's detach waits inside win32u). Nothing is left to check
    // there, so the run ends without it, with gtest's result.
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
    return result;
}
