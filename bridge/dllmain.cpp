// The GL context, its window and the capture's kept objects are released when the
// library is freed, never while the process exits: then the loader lock is held and
// the other threads are gone.
#include <windows.h>

#include "gl/gl_window.h"
#include "bridge/vr_bridge_state.h"
#include "capture/window_capture.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        releaseEyeCapturesAtUnload(vrBridgeState.eyeCaptures);
        // A host that freed the library without vrDestroy while capture workers
        // ran unloads it on the last worker's thread. The host's thread keeps the
        // context current and owns the window: only it could release them, so the
        // window's procedure, which goes with this library, becomes the system's.
        if (glWindow.window && GetWindowThreadProcessId(glWindow.window, nullptr) != GetCurrentThreadId()) {
            SetWindowLongPtrW(glWindow.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcW));
            return TRUE;
        }
        glWindow.releaseContext();
        glWindow.releaseWindow();
    }
    return TRUE;
}
