// Child process for the OpenXR backend's fatal start-up failures: loads the product
// library, sets up the simulated OpenXR runtime for one failure, and calls vrInit,
// which must show its box and end the process with -1.
//
//   openxr_fatal_child <mode>
//   modes: untouched (the runtime as registered, or none), instance-refused,
//          left-swapchain-refused, no-srgb-format
// Exit status 0 means vrInit returned; 2 means the set-up went wrong.
#include <windows.h>

#include <string>

#include "tests/support/eye_windows.h"
#include "tests/support/import_hooks.h"
#include "jnihost/java_host.h"
#include "tests/support/message_box_probe.h"
#include "simxr/simxr_control.h"

namespace {

// The library ends the process with exit() after its box. Under Wine the DLL
// clean-up of a normal exit can hang, and only the status is looked at.
void __cdecl endWithoutCleanUp(int status) { TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status)); }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string mode = argv[1];
    try {
        if (mode == "instance-refused")
            simxr_FailCall("xrCreateInstance", XR_ERROR_INITIALIZATION_FAILED, -1);
        else if (mode == "left-swapchain-refused")
            simxr_FailCall("xrCreateSwapchain", XR_ERROR_RUNTIME_FAILURE, -1);
        else if (mode == "no-srgb-format") {
            const int64_t linear[] = {0x8058 /* GL_RGBA8 */, 0x881A /* GL_RGBA16F */};
            simxr_SetSwapchainFormats(linear, 2);
        } else if (mode != "untouched")
            return 2;
        jnihost::JavaHost host;
        const std::wstring library = programBesideThisOne(L"ZarnikVR.dll");
        host.loadLibrary(library);
        patchImport(GetModuleHandleW(library.c_str()), "msvcrt.dll", "exit",
                    reinterpret_cast<void*>(&endWithoutCleanUp));
        EyeWindow left(0, 0, 64, 48, leftEyePattern), right(100, 0, 64, 48, rightEyePattern);
        host.setStaticInt("leftHWND", left.hostHandle());
        host.setStaticInt("rightHWND", right.hostHandle());
        host.vrInit(100);
    } catch (const std::exception&) {
        return 2;
    }
    return 0;
}
