#include "check/runtime_origin.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "check/check_report.h"
#include "bridge/runtime_in_use.h"
#include "platform/libovr/hmd_runtime.h"

namespace check {

namespace {

// The file name the HMD loader loads; a real runtime and the simulated one alike.
const wchar_t runtimeFileName[] = OVR_RUNTIME_LIBRARY_NAME;

using GetVersionString = const char*(__cdecl*)(void);

std::atomic<bool> originReported{false};

} // namespace

RuntimeOrigin loadedRuntime()
{
    RuntimeOrigin origin;
    const HMODULE module = GetModuleHandleW(runtimeFileName);
    if (!module)
        return origin;
    origin.loaded = true;
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            origin.path.assign(path.data(), length);
            break;
        }
        path.resize(path.size() * 2); // a long path: the name was cut
    }
    if (const auto getVersion =
            reinterpret_cast<GetVersionString>(reinterpret_cast<void*>(GetProcAddress(module, "ovr_GetVersionString"))))
        if (const char* version = getVersion())
            origin.version = version;
    return origin;
}

namespace {

// What the library says it chose, from its own image, and the vendor's runtime it
// holds.
void reportBackendInUse()
{
    const RuntimeInUse* inUse = runtimeInUseOf(GetModuleHandleW(L"ZarnikVR.dll"));
    if (!inUse)
        reportLine("backend: not chosen yet");
    else
        reportLine("backend: %s", inUse->backend[0] ? inUse->backend : "none (ZARNIK_VR_RUNTIME names no runtime)");
    if (inUse && strcmp(inUse->backend, "OpenXR") == 0) {
        reportLine("runtime name: %s", inUse->runtimeName[0] ? inUse->runtimeName : "none (no OpenXR instance)");
        reportLine("runtime version: %s", inUse->runtimeVersion[0] ? inUse->runtimeVersion : "none");
        reportLine("runtime manifest: %s", inUse->manifestPath[0] ? inUse->manifestPath : "none found");
        return;
    }
    const RuntimeOrigin origin = loadedRuntime();
    if (!origin.loaded) {
        reportLine("runtime path: none loaded (no " OVR_RUNTIME_LIBRARY_FILE " found, or it refused to start)");
        reportLine("runtime version: none");
        return;
    }
    reportLine("runtime path: %s", utf8(origin.path).c_str());
    reportLine("runtime version: %s",
               origin.version.empty() ? "unknown (the runtime has no ovr_GetVersionString)" : origin.version.c_str());
}

} // namespace

void reportRuntimeOrigin(StartUp startUp)
{
    if (originReported.exchange(true))
        return;
    reportBackendInUse();
    // A runtime that hangs may hold the loader's lock: nothing is loaded then.
    if (startUp == StartUp::hung)
        return;
    const RuntimesTried tried = runtimesTried();
    const RuntimeInUse* inUse = runtimeInUseOf(GetModuleHandleW(L"ZarnikVR.dll"));
    // In auto choice OpenXR is tried only when the vendor's runtime gave no session.
    const bool libovrOpened = startUp == StartUp::sessionOpened && inUse && strcmp(inUse->backend, "libovr") == 0;
    if (tried.libovr)
        reportLibOvrSearch(startUp);
    if (tried.openxr && !(tried.libovr && libovrOpened))
        reportOpenXrSearch(startUp);
}

std::string productVersionOf(const std::wstring& path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return {};
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, info.data()))
        return {};
    struct Translation {
        WORD language, codePage;
    }* translations = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
        length < sizeof(Translation))
        return {};
    wchar_t key[64];
    wsprintfW(key, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translations[0].language, translations[0].codePage);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&value), &length) || !value || length == 0)
        return {};
    return utf8(std::wstring(value));
}

} // namespace check
