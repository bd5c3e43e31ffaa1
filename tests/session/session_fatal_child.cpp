// Child process for the fatal start-up failures: loads the product library, sets up
// the simulated headset for one failure, and calls vrInit, which must show its
// error box and end the process with -1. Everything the host and the runtime saw
// is written to the log file as it happens, since the process never returns.
//
//   session_fatal_child <mode> <log file>
//   modes: no-runtime (run without LIBOVR_DLL_DIR; touches no simulated headset),
//          runtime-refuses, other-adapter-low, other-adapter-high (the session's
//          LUID differs from DXGI's in that half only), left-texture-fails,
//          right-texture-fails, huge-chain-length (every chain reports a length
//          of a million), preset-pixel-format (ovr_Create gives the library's GL
//          window a single-buffered pixel format, so that its own SetPixelFormat
//          fails), window-refused (the library's first CreateWindowExW fails, as
//          the system's would when out of resources); any of them after "choice=VALUE," runs with
//          ZARNIK_VR_RUNTIME=VALUE, and "choice=VALUE" alone with the headset as it
//          is; "failure=VALUE," before all that runs with ZARNIK_VR_STARTUP_FAILURE=VALUE.
// Exit status 0 means vrInit returned or threw; 2 means the set-up went wrong. A
// vrInit that threw is logged with its exception, then the failure is taken away
// (the headset reset, LIBOVR_DLL_DIR back from ZARNIK_TEST_LIBOVR_DLL_DIR,
// ZARNIK_VR_RUNTIME unset) and vrDestroy, vrInit, a frame and vrDestroy follow. The library's
// MessageBoxA is watched through its import table, so the log shows the box's
// owner, caption and type before the box itself appears.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "gl/library_gl_window.h"
#include "jnihost/java_host.h"
#include "tests/support/eye_windows.h"
#include "tests/support/import_hooks.h"
#include "tests/support/sim_view.h"
#include "simhmd/simhmd_control.h"

namespace {

FILE* logFile = nullptr;
jnihost::JavaHost* host = nullptr;

void logLine(const std::string& line)
{
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
}

bool presetPixelFormatAtCreate = false;

// The class's windows share one DC: a pixel format set here is the one the
// library's own SetPixelFormat meets.
void presetPixelFormat()
{
    const HWND window = findLibraryGlWindow();
    if (!window)
        return;
    const HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR descriptor = {};
    const int count = DescribePixelFormat(dc, 1, sizeof descriptor, &descriptor);
    for (int format = 1; format <= count; ++format) {
        DescribePixelFormat(dc, format, sizeof descriptor, &descriptor);
        const DWORD wanted = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
        if ((descriptor.dwFlags & wanted) == wanted && !(descriptor.dwFlags & PFD_DOUBLEBUFFER) &&
            descriptor.iPixelType == PFD_TYPE_RGBA) {
            SetPixelFormat(dc, format, &descriptor);
            break;
        }
    }
    ReleaseDC(window, dc);
}

void SIMHMD_CALL logSimCall(void*, const SimHmdCall* call)
{
    if (call->id == SIMHMD_ovr_Create && presetPixelFormatAtCreate) {
        presetPixelFormatAtCreate = false;
        presetPixelFormat();
    }
    if (call->id == SIMHMD_ovr_GetTextureSwapChainLength || call->id == SIMHMD_ovr_GetTextureSwapChainBufferGL)
        return;
    std::string line = std::string("sim ") + call->name;
    if (call->id == SIMHMD_ovr_GetFovTextureSize)
        line += " eye=" + std::to_string(call->eye);
    if (call->result < 0)
        line += " failed";
    logLine(line);
}

decltype(&MessageBoxA) realMessageBox;
decltype(&CreateWindowExW) realCreateWindow;
bool refuseNextWindow = false;

HWND WINAPI createWindowOrRefuse(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                                 int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    if (refuseNextWindow) {
        refuseNextWindow = false;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return realCreateWindow(exStyle, className, title, style, x, y, width, height, parent, menu, instance, parameter);
}

int WINAPI logMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    char line[128];
    const std::string violations = host->violationReport();
    logLine("jni violations: " + (violations.empty() ? std::string("none") : violations));
    std::snprintf(line, sizeof line, "box owner=%s caption=%s type=0x%x", owner ? "set" : "none", caption, type);
    logLine(line);
    return realMessageBox(owner, text, caption, type);
}

// The library ends the process with exit() after its box. Under Wine the DLL
// clean-up of a normal exit can hang in a process that has used DXGI, and only the
// status is looked at, so the process ends with that status at once.
void __cdecl endWithoutCleanUp(int status)
{
    std::fflush(logFile);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
}

// ZarnikVR.dll sits beside this program.
std::wstring productLibrary()
{
    wchar_t path[MAX_PATH] = {};
    std::wstring folder(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"ZarnikVR.dll";
}

// DXGI adapter 0's LUID with one half changed, read and written as a Windows LUID
// whatever the runtime's declaration of the record.
void reportAdapterWithOneHalfChanged(bool highHalf)
{
    ovrGraphicsLuid luid;
    simhmd_GetDxgiAdapterLuid(&luid);
    LUID windowsLuid;
    static_assert(sizeof windowsLuid == sizeof luid, "a LUID is 8 bytes");
    std::memcpy(&windowsLuid, &luid, sizeof windowsLuid);
    if (highHalf)
        windowsLuid.HighPart += 1;
    else
        windowsLuid.LowPart += 1;
    std::memcpy(&luid, &windowsLuid, sizeof luid);
    simhmd_SetAdapterLuid(&luid);
}

bool prepareHeadset(std::string mode)
{
    if (mode.compare(0, 8, "failure=") == 0) {
        const size_t comma = mode.find(',');
        SetEnvironmentVariableA("ZARNIK_VR_STARTUP_FAILURE", mode.substr(8, comma - 8).c_str());
        mode = comma == std::string::npos ? "" : mode.substr(comma + 1);
    }
    if (mode.compare(0, 7, "choice=") == 0) {
        const size_t comma = mode.find(',');
        SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", mode.substr(7, comma - 7).c_str());
        mode = comma == std::string::npos ? "" : mode.substr(comma + 1);
    }
    if (mode == "no-runtime")
        return true;
    simhmd_Reset();
    simhmd_SetCallObserver(&logSimCall, nullptr);
    if (mode == "runtime-refuses") {
        simhmd_FailNextInitialize(ovrError_ServiceError, "The service is not running.");
    } else if (mode == "other-adapter-low" || mode == "other-adapter-high") {
        reportAdapterWithOneHalfChanged(mode == "other-adapter-high");
    } else if (mode == "left-texture-fails") {
        simhmd_FailSwapChainCreation(1, ovrError_MemoryAllocationFailure);
    } else if (mode == "right-texture-fails") {
        simhmd_FailSwapChainCreation(2, ovrError_MemoryAllocationFailure);
    } else if (mode == "huge-chain-length") {
        simhmd_SetReportedSwapChainLength(1000000);
    } else if (mode == "preset-pixel-format") {
        presetPixelFormatAtCreate = true;
    } else if (mode == "window-refused") {
        refuseNextWindow = true;
    } else if (!mode.empty()) {
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || !(logFile = std::fopen(argv[2], "w")))
        return 2;
    const std::string mode = argv[1];
    try {
        jnihost::JavaHost javaHost;
        host = &javaHost;
        const std::wstring library = productLibrary();
        javaHost.loadLibrary(library);
        realMessageBox = reinterpret_cast<decltype(realMessageBox)>(patchImport(
            GetModuleHandleW(library.c_str()), "user32.dll", "MessageBoxA", reinterpret_cast<void*>(&logMessageBox)));
        if (!realMessageBox)
            return 2;
        patchImport(GetModuleHandleW(library.c_str()), "msvcrt.dll", "exit",
                    reinterpret_cast<void*>(&endWithoutCleanUp));
        realCreateWindow = reinterpret_cast<decltype(realCreateWindow)>(
            patchImport(GetModuleHandleW(library.c_str()), "user32.dll", "CreateWindowExW",
                        reinterpret_cast<void*>(&createWindowOrRefuse)));
        if (!realCreateWindow)
            return 2;
        javaHost.setHostCallHook([](const jnihost::HostCall& call) { logLine("host " + call.method); });
        if (!prepareHeadset(mode))
            return 2;
        EyeWindow left(0, 0, 64, 48, leftEyePattern), right(100, 0, 64, 48, rightEyePattern);
        javaHost.setStaticInt("leftHWND", left.hostHandle());
        javaHost.setStaticInt("rightHWND", right.hostHandle());
        javaHost.vrInit(100);
        const std::optional<jnihost::JavaException> thrown = javaHost.pendingException();
        if (!thrown) {
            logLine("vrInit returned");
            return 0;
        }
        logLine("vrInit threw " + thrown->className + ": " + thrown->message);
        javaHost.clearPendingException();
        javaHost.setHostCallHook([](const jnihost::HostCall&) {});
        // The state a vrInit that threw leaves: frames that reach no runtime, then
        // an end and a new start that work.
        javaHost.getEyeTransforms();
        javaHost.submitFrame();
        char runtimeFolder[MAX_PATH] = {};
        if (GetEnvironmentVariableA("ZARNIK_TEST_LIBOVR_DLL_DIR", runtimeFolder, MAX_PATH))
            SetEnvironmentVariableA("LIBOVR_DLL_DIR", runtimeFolder);
        simhmd_Reset();
        SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", nullptr);
        javaHost.vrDestroy();
        javaHost.vrInit(100);
        const std::optional<jnihost::JavaException> again = javaHost.pendingException();
        logLine(again ? "vrInit again threw: " + again->message : "vrInit again started");
        javaHost.getEyeTransforms();
        javaHost.submitFrame();
        const bool frameEnded = !simFrames().empty();
        javaHost.vrDestroy();
        logLine(std::string("a frame ") + (frameEnded ? "reached the headset" : "did not reach the headset"));
        const std::string violations = javaHost.violationReport();
        logLine("jni violations: " + (violations.empty() ? std::string("none") : violations));
    } catch (const std::exception& error) {
        logLine(std::string("set-up failed: ") + error.what());
        return 2;
    }
    return 0;
}
