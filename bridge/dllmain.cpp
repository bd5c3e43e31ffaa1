// The GL context, its window and the capture's kept objects are released when the
// library is freed, never while the process exits: then the loader lock is held and
// the other threads are gone.
#include <windows.h>

#include "gl_window.h"
#include "window_capture.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        releaseEyeWindowCaptures();
        glWindow.releaseContext();
        glWindow.releaseWindow();
    }
    return TRUE;
}
