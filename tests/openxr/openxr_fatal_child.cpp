// Child process for the OpenXR backend's fatal start-up failures: loads the product
// library, sets up the simulated OpenXR runtime for one failure, and calls vrInit,
// which must show its box and end the process with -1, or, with
// ZARNIK_VR_STARTUP_FAILURE=exception, throw.
//
//   openxr_fatal_child <mode>
//   modes: untouched (the runtime as registered, or none), instance-refused,
//          left-swapchain-refused, no-srgb-format
// Exit status 0 means vrInit returned or threw; 2 means the set-up went wrong. A
// vrInit that threw is written to standard error ("child: vrInit threw CLASS:
// TEXT"), then a frame, vrDestroy, the simulated runtime reset and vrInit again
// ("child: vrInit again started", or "... threw: TEXT"), a frame and vrDestroy.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <optional>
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
    // Lines end in LF alone, as the test reads them.
    _setmode(_fileno(stderr), _O_BINARY);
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
        const std::optional<jnihost::JavaException> thrown = host.pendingException();
        if (!thrown)
            return 0;
        std::fprintf(stderr, "child: vrInit threw %s: %s\n", thrown->className.c_str(), thrown->message.c_str());
        host.clearPendingException();
        host.getEyeTransforms();
        host.submitFrame();
        host.vrDestroy();
        simxr_Reset();
        host.vrInit(100);
        const std::optional<jnihost::JavaException> again = host.pendingException();
        std::fprintf(stderr, "child: vrInit again %s\n", again ? ("threw: " + again->message).c_str() : "started");
        host.clearPendingException();
        host.getEyeTransforms();
        host.submitFrame();
        host.vrDestroy();
        const std::string violations = host.violationReport();
        std::fprintf(stderr, "child: jni violations: %s\n", violations.empty() ? "none" : violations.c_str());
    } catch (const std::exception&) {
        return 2;
    }
    return 0;
}
