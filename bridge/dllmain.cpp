// The GL context and its window are released when the library is freed, never while
// the process exits: then the loader lock is held and the other threads are gone.
#include <windows.h>

#include "gl_window.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        glWindow.releaseContext();
        glWindow.releaseWindow();
    }
    return TRUE;
}
