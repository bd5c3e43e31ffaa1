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
//          of a million); any of them after "choice=VALUE," runs with
//          ZARNIK_VR_RUNTIME=VALUE, and "choice=VALUE" alone with the headset as it is
// Exit status 0 means vrInit returned; 2 means the set-up went wrong. The library's
// MessageBoxA is watched through its import table, so the log shows the box's
// owner, caption and type before the box itself appears.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "jnihost/java_host.h"
#include "tests/support/import_hooks.h"
#include "simhmd/simhmd_control.h"

namespace {

FILE* logFile = nullptr;
jnihost::JavaHost* host = nullptr;

void logLine(const std::string& line)
{
    std::fprintf(logFile, "%s\n", line.c_str());
    std::fflush(logFile);
}

void SIMHMD_CALL logSimCall(void*, const SimHmdCall* call)
{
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
        javaHost.setHostCallHook([](const jnihost::HostCall& call) { logLine("host " + call.method); });
        if (!prepareHeadset(mode))
            return 2;
        javaHost.vrInit(100);
        logLine("vrInit returned");
    } catch (const std::exception& error) {
        logLine(std::string("set-up failed: ") + error.what());
        return 2;
    }
    return 0;
}
