#include "check/runtime_origin.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "bridge/runtime_in_use.h"
#include "check/check_report.h"
#include "platform/system_text.h"
#include "platform/vr_runtime_choice.h"

namespace check {

namespace {

// Set by the first reportRuntimeOrigin, whichever thread makes it, so the watchdog and the main
// thread cannot both write the lines.
std::atomic<bool> originReported{false};

// The table of the runtime the record names; null when none was chosen.
const VrRuntime* runtimeNamed(const RuntimeInUse* inUse)
{
    if (!inUse)
        return nullptr;
    for (const VrRuntime* runtime : vrRuntimes)
        if (std::strcmp(inUse->backend, runtime->backend) == 0)
            return runtime;
    return nullptr;
}

VrRuntimeDescription descriptionOf(const RuntimeInUse* inUse)
{
    VrRuntimeDescription description;
    if (!inUse)
        return description;
    std::memcpy(description.runtimeName, inUse->runtimeName, sizeof description.runtimeName);
    std::memcpy(description.runtimeVersion, inUse->runtimeVersion, sizeof description.runtimeVersion);
    std::memcpy(description.manifestPath, inUse->manifestPath, sizeof description.manifestPath);
    std::memcpy(description.swapchainFormats, inUse->swapchainFormats, sizeof description.swapchainFormats);
    return description;
}

static_assert(sizeof(RuntimeInUse::runtimeName) == sizeof(VrRuntimeDescription::runtimeName) &&
                  sizeof(RuntimeInUse::runtimeVersion) == sizeof(VrRuntimeDescription::runtimeVersion) &&
                  sizeof(RuntimeInUse::manifestPath) == sizeof(VrRuntimeDescription::manifestPath) &&
                  sizeof(RuntimeInUse::swapchainFormats) == sizeof(VrRuntimeDescription::swapchainFormats),
              "the record holds what describe() gives");

} // namespace

void reportRuntimeOrigin(StartUp startUp)
{
    if (originReported.exchange(true))
        return;
    // What the library says it chose, from its own image; before it has chosen one,
    // the natives reach the runtime they reach before any vrInit.
    const RuntimeInUse* inUse = runtimeInUseOf(GetModuleHandleW(L"ZarnikVR.dll"));
    if (!inUse)
        reportLine("backend: not chosen yet");
    else
        reportLine("backend: %s", inUse->backend[0] ? inUse->backend : "none (ZARNIK_VR_RUNTIME names no runtime)");
    const VrRuntime* chosen = runtimeNamed(inUse);
    (chosen ? *chosen : vrRuntimeBeforeInit()).reportInUse(descriptionOf(inUse), reportLine);

    // A runtime that hangs may hold the loader's lock: nothing is loaded then.
    if (startUp == StartUp::hung)
        return;
    // The runtimes vrInit tried, in its order: those after the one that gave a
    // session were never reached.
    const VrRuntimeChoice choice = chooseVrRuntimes();
    for (int index = 0; index < choice.count; ++index) {
        const VrRuntime& runtime = *choice.runtimes[index];
        runtime.reportSearch(startUp == StartUp::noSession, reportLine);
        if (startUp == StartUp::sessionOpened && &runtime == chosen)
            break;
    }
}

// Returns an empty string when the file has no version resource, no translation entry or no
// ProductVersion.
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
    // The strings are filed under language and code page in hex: 0x0409 and 0x04b0 give
    // "\StringFileInfo\040904b0\ProductVersion". The first translation listed is used. The key
    // always has 39 characters, so it fits.
    wsprintfW(key, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translations[0].language, translations[0].codePage);
    wchar_t* value = nullptr;
    if (!VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&value), &length) || !value || length == 0)
        return {};
    // `value` points into `info`, so the text must be copied before the buffer goes.
    return utf8(std::wstring(value));
}

} // namespace check
