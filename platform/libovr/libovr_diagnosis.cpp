/*
 * Explains in text which HMD runtime the process holds and why the search finds one or none. The
 * search from hmd_runtime_search.h is run again with an observer: one observer prints a line per
 * place, the other gathers the reasons into a single string, and both get their wording from the
 * same two functions. Each search that succeeds takes its own library reference, which is released
 * here. Runtime functions are called through pointers fetched from the module itself, so the
 * loader's table is neither used nor changed.
 */
#include "platform/libovr/libovr_diagnosis.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/libovr/hmd_runtime.h"
#include "platform/libovr/hmd_runtime_search.h"
#include "platform/system_text.h"

namespace {

using GetVersionString = const char*(__cdecl*)(void);

// Null when the library lacks the export, so callers test the pointer before use. Entry must match
// the export's real signature, as nothing checks the cast.
template <typename Entry>
Entry entry(HMODULE library, const char* name)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The full path of a loaded module, however long.
std::wstring modulePath(HMODULE module)
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        // A cut name returns the full buffer size, so only a smaller length is complete: with 260
        // characters of room, a 259-character path fits, and a return of 260 leads to a retry with
        // 520. A failed call returns 0 and gives an empty string.
        if (length < path.size())
            return std::wstring(path.data(), length);
        path.resize(path.size() * 2); // a long path: the name was cut
    }
}

const char* placeName(HmdRuntimePlace place)
{
    switch (place) {
    case HmdRuntimePlace::developerFolder:
        return "LIBOVR_DLL_DIR";
    case HmdRuntimePlace::installFolder:
        return "install folder, HKLM\\Software\\Oculus VR, LLC\\Oculus Base, 32-bit view";
    case HmdRuntimePlace::systemFolder:
        return "system folder";
    }
    return "";
}

// Turns one step into a phrase without the place's name, which the observers add. The same verdict
// can read differently depending on systemError, so the search and these cases must agree on what
// 0 means.
std::string why(const HmdRuntimeSearchStep& step)
{
    const std::string location = utf8(step.location);
    switch (step.verdict) {
    case HmdRuntimeVerdict::loaded:
        return location + ": loads";
    case HmdRuntimeVerdict::variableUnset:
        return step.systemError == ERROR_ENVVAR_NOT_FOUND ? "not set" : "set, but empty";
    case HmdRuntimeVerdict::keyAbsent:
        return step.systemError == ERROR_FILE_NOT_FOUND ? "key absent"
                                                        : "key cannot be opened: " + systemErrorText(step.systemError);
    case HmdRuntimeVerdict::valueAbsent:
        return step.systemError == 0 ? "key present, value Base absent"
                                     : "value Base cannot be read: " + systemErrorText(step.systemError);
    case HmdRuntimeVerdict::valueNotString:
        return "value Base is not a string (REG_SZ), so passed over";
    case HmdRuntimeVerdict::tooLong:
        // Only the system folder step sets an error with this verdict, when Windows could not name
        // the folder. Otherwise the location is empty if the folder itself was too long to read,
        // and is quoted if only the full file path did not fit.
        if (step.systemError)
            return "the folder cannot be named: " + systemErrorText(step.systemError);
        return (location.empty() ? std::string() : "\"" + location + "\": ") + "too long a path, so passed over";
    case HmdRuntimeVerdict::notAbsolute:
        return "\"" + location + "\" is not an absolute Windows path (a drive letter or \\\\server), so ignored";
    case HmdRuntimeVerdict::noSuchFile:
        // Plain absence needs no further words; another error, such as access denied, is added
        // because the file may exist after all.
        return location + ": no such file" +
               (step.systemError == ERROR_FILE_NOT_FOUND || step.systemError == ERROR_PATH_NOT_FOUND
                    ? std::string()
                    : " (" + systemErrorText(step.systemError) + ")");
    case HmdRuntimeVerdict::otherBitDepth:
#if defined(_WIN64)
        return location + ": a 32-bit runtime; this process is 64-bit";
#else
        return location + ": a 64-bit runtime; this process is 32-bit";
#endif
    case HmdRuntimeVerdict::isFolder:
        return location + ": a folder, not a file";
    case HmdRuntimeVerdict::didNotLoad:
        return location + ": the file did not load: " + systemErrorText(step.systemError);
    }
    return "";
}

struct SearchSteps {
    VrReportLine line;
    int count = 0;
};

// Prints each place as the search reaches it. The count is raised before printing, so numbering
// starts at 1 and ends as the number of places tried.
void reportStep(const HmdRuntimeSearchStep& step, void* context)
{
    SearchSteps& steps = *static_cast<SearchSteps*>(context);
    steps.line("libOVR search %d (%s): %s", ++steps.count, placeName(step.place), why(step).c_str());
}

struct Reasons {
    std::string text;
    std::string loaded;
};

// Copies the text during the call, because step.location points into a buffer local to the search.
// Failures are joined with "; ", as in "LIBOVR_DLL_DIR: not set; system folder: ...".
void noteReason(const HmdRuntimeSearchStep& step, void* context)
{
    Reasons& reasons = *static_cast<Reasons*>(context);
    if (step.verdict == HmdRuntimeVerdict::loaded) {
        reasons.loaded = utf8(step.location);
        return;
    }
    if (!reasons.text.empty())
        reasons.text += "; ";
    reasons.text += std::string(placeName(step.place)) + ": " + why(step);
}

// The runtime's own answer, with the parameters the library's initialise passes.
void askRuntime(HMODULE library, VrReportLine line)
{
    const auto initialize = entry<decltype(&ovr_Initialize)>(library, "ovr_Initialize");
    const auto lastError = entry<decltype(&ovr_GetLastErrorInfo)>(library, "ovr_GetLastErrorInfo");
    const auto shutdown = entry<decltype(&ovr_Shutdown)>(library, "ovr_Shutdown");
    if (!initialize) {
        line("libOVR runtime: it has no ovr_Initialize, so the library passes it over");
        return;
    }
    ovrInitParams params = {};
    params.Flags = ovrInit_RequestVersion | ovrInit_MixedRendering | ovrInit_FocusAware;
    params.RequestedMinorVersion = 19;
    const ovrResult result = initialize(&params);
    if (OVR_SUCCESS(result)) {
        // A successful start is undone at once, since the check wants only the answer and the
        // caller frees the library next.
        line("libOVR runtime's ovr_Initialize, asked again by the check: %d, success this time", result);
        if (shutdown)
            shutdown();
        return;
    }
    ovrErrorInfo info = {};
    if (lastError)
        lastError(&info);
    // Bounds the length by the array, so text that fills it without a terminator is not read past
    // its end.
    const int length = static_cast<int>(strnlen(info.ErrorString, sizeof info.ErrorString));
    line("libOVR runtime's ovr_Initialize, asked again by the check: %d; its error %d: %.*s", result, info.Result,
         length, length ? info.ErrorString : "(no text)");
}

} // namespace

// The module itself rather than describe()'s copy, which holds a path of a bounded length.
void reportLibOvrInUse(const VrRuntimeDescription&, VrReportLine line)
{
    // Looks the module up by file name without taking a reference, so there is nothing to free
    // here.
    const HMODULE module = GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME);
    if (!module) {
        line("runtime path: none loaded (no " OVR_RUNTIME_LIBRARY_FILE " found, or it refused to start)");
        line("runtime version: none");
        return;
    }
    line("runtime path: %s", utf8(modulePath(module)).c_str());
    const auto getVersion = entry<GetVersionString>(module, "ovr_GetVersionString");
    const char* version = getVersion ? getVersion() : nullptr;
    line("runtime version: %s", version && version[0] ? version : "unknown (the runtime has no ovr_GetVersionString)");
}

// The library is loaded only to prove that it loads and is released before the text is built; the
// path survives in reasons.loaded. snprintf cuts the text to size, terminator included.
bool locateLibOvr(char* text, int size)
{
    Reasons reasons;
    const HMODULE library = loadHmdRuntimeLibrary(noteReason, &reasons);
    if (library)
        FreeLibrary(library);
    snprintf(text, size, "%s",
             (library ? "runtime " + reasons.loaded : "no " OVR_RUNTIME_LIBRARY_FILE ": " + reasons.text).c_str());
    return library != nullptr;
}

// The module must be looked up before the search, which loads the library itself and would make
// the answer always yes when one is found.
void reportLibOvrSearch(bool vrInitGaveNoSession, VrReportLine line)
{
    // Held by the library: initialised, or still in its ovr_Initialize.
    const bool held = GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME) != nullptr;
    SearchSteps steps = {line};
    const HMODULE library = loadHmdRuntimeLibrary(reportStep, &steps);
    if (!library) {
        line("libOVR runtime: none found in %d places", steps.count);
        return;
    }
    // A runtime still held is not asked again: the ovr_Shutdown after a successful answer would
    // act on the same module the library is using.
    if (vrInitGaveNoSession && !held)
        askRuntime(library, line);
    FreeLibrary(library);
}
