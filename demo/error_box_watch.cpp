/*
 * A background thread scans the top-level windows about four times a second. When it finds a
 * visible dialog of this process, it prints the caption and text to stderr, passes them to the
 * listener and answers OK. The listener and program name are globals which that thread reads, so a
 * listener set before the watch starts sees the first box too.
 */
#include "error_box_watch.h"

#include <windows.h>

#include <cstdio>

namespace demo {

namespace {

const char* programName = "";
void (*boxListener)(const char*, const char*) = nullptr;

BOOL CALLBACK answerOwnBox(HWND window, LPARAM)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    // "#32770" is the window class of Windows dialogs, message boxes included. TRUE continues the
    // enumeration; the FALSE below ends it, so one pass answers at most one box.
    if (processId != GetCurrentProcessId() || lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    char caption[128] = {}, text[1024] = {};
    GetWindowTextA(window, caption, sizeof caption);
    GetDlgItemTextA(window, 0xFFFF, text, sizeof text); // a message box's text control
    std::fprintf(stderr, "\n%s: error box \"%s\": %s\n", programName, caption, text);
    std::fflush(stderr);
    if (boxListener)
        boxListener(caption, text);
    PostMessageA(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

DWORD WINAPI watch(LPVOID)
{
    for (;;) {
        Sleep(250);
        EnumWindows(answerOwnBox, 0);
    }
}

} // namespace

void endProgram(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    // TerminateProcess skips the C runtime's cleanup, so output still buffered would be lost
    // without the flushes above.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    for (;;)
        Sleep(INFINITE);
}

void setErrorBoxListener(void (*listener)(const char* caption, const char* text)) { boxListener = listener; }

void startErrorBoxWatch(const char* program)
{
    programName = program;
    if (HANDLE thread = CreateThread(nullptr, 0, watch, nullptr, 0, nullptr))
        CloseHandle(thread);
}

} // namespace demo
