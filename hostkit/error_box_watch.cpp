/*
 * A detached thread looks for a message box of this process every quarter second, reports it to
 * stderr and to the listener, then presses OK. The program name and listener are globals that this
 * thread reads.
 */
#include "hostkit/error_box_watch.h"

#include <windows.h>

#include <cstdio>

#include "hostkit/message_boxes.h"

namespace hostkit {

namespace {

const char* programName = "";
void (*boxListener)(const char*, const char*) = nullptr;

DWORD WINAPI watch(LPVOID)
{
    for (;;) {
        Sleep(250);
        const ShownBox box = findMessageBox(GetCurrentProcessId());
        if (!box.window)
            continue;
        std::fprintf(stderr, "\n%s: error box \"%s\": %s\n", programName, box.caption.c_str(), box.text.c_str());
        // Flushed before OK is pressed, since the process may end right after it.
        std::fflush(stderr);
        if (boxListener)
            boxListener(box.caption.c_str(), box.text.c_str());
        pressOk(box.window);
    }
}

} // namespace

void setErrorBoxListener(void (*listener)(const char* caption, const char* text)) { boxListener = listener; }

void startErrorBoxWatch(const char* program)
{
    programName = program;
    // Closing the handle does not stop the thread, which runs until the process ends.
    if (HANDLE thread = CreateThread(nullptr, 0, watch, nullptr, 0, nullptr))
        CloseHandle(thread);
}

} // namespace hostkit
