/*
 * Prints, a line per finding, where a libOVR and an OpenXR runtime were looked for and what turned
 * up there. On the libOVR side an outside search routine calls back with each step it reports, a
 * counter travels along as the callback's context, and the module it returns may then be asked to
 * initialise. On the OpenXR side one function settles on a manifest path, the next follows that
 * manifest to its runtime library and loads it, and a last one makes an instance and asks for the
 * headset. The StartUp value gates the calls into a runtime's own functions: they are made for
 * noSession and for no other value.
 */
#include "check/runtime_search.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "check/check_report.h"
#include "platform/libovr/hmd_runtime.h"
#include "platform/libovr/hmd_runtime_search.h"
#include "check/manifest_reading.h"
#include "platform/openxr/openxr_runtime.h"

namespace check {

namespace {

// --- The vendor's runtime

const char* placeName(HmdRuntimePlace place)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a place is added. The return after the switch serves values outside the
    // enumerators.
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

// What systemError means depends on the verdict. For variableUnset it tells a missing variable
// from an empty one, for valueAbsent 0 means the key opened but holds no such value, and for
// tooLong a nonzero code means the folder could not be named at all.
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
        if (step.systemError)
            return "the folder cannot be named: " + systemErrorText(step.systemError);
        // The location may be empty here, and then the quoted prefix is left out instead of
        // printing a bare pair of quotes.
        return (location.empty() ? std::string() : "\"" + location + "\": ") + "too long a path, so passed over";
    case HmdRuntimeVerdict::notAbsolute:
        return "\"" + location + "\" is not an absolute Windows path (a drive letter or \\\\server), so ignored";
    case HmdRuntimeVerdict::noSuchFile:
        // The two ordinary codes for a missing file or folder add nothing to the words. Another
        // code, such as ERROR_ACCESS_DENIED, is spelled out in brackets.
        return location + ": no such file" +
               (step.systemError == ERROR_FILE_NOT_FOUND || step.systemError == ERROR_PATH_NOT_FOUND
                    ? std::string()
                    : " (" + systemErrorText(step.systemError) + ")");
    // The verdict says only that the bit depths differ, so the wording follows from how this
    // program itself was built.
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

// Carries the running number through the search's void* context, and still holds the total once
// the search has returned.
struct SearchSteps {
    int count = 0;
};

void reportStep(const HmdRuntimeSearchStep& step, void* context)
{
    // The context must point to a SearchSteps. Counting up before use numbers the first step 1, so
    // the final count equals the number of steps reported.
    const int number = ++static_cast<SearchSteps*>(context)->count;
    reportLine("libOVR search %d (%s): %s", number, placeName(step.place), why(step).c_str());
}

// Looks a function up in the loaded module and gives null when it is not exported, so a caller
// must test the result before calling it. The detour through void* keeps compilers from warning
// about a cast between unlike function types.
template <typename Entry>
Entry entry(HMODULE library, const char* name)
{
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The runtime's own answer, with the parameters the library's initialise passes.
void askRuntime(HMODULE library)
{
    // Inside decltype the function is only named for its signature, never called, so these three
    // lines need no link-time import of libOVR.
    const auto initialize = entry<decltype(&ovr_Initialize)>(library, "ovr_Initialize");
    const auto lastError = entry<decltype(&ovr_GetLastErrorInfo)>(library, "ovr_GetLastErrorInfo");
    const auto shutdown = entry<decltype(&ovr_Shutdown)>(library, "ovr_Shutdown");
    if (!initialize) {
        reportLine("libOVR runtime: it has no ovr_Initialize, so the library passes it over");
        return;
    }
    ovrInitParams params = {};
    // ovrInit_RequestVersion is what makes the runtime look at RequestedMinorVersion.
    params.Flags = ovrInit_RequestVersion | ovrInit_MixedRendering | ovrInit_FocusAware;
    params.RequestedMinorVersion = 19;
    const ovrResult result = initialize(&params);
    // OVR_SUCCESS accepts any result of zero or above, so the number is printed as well. The
    // shutdown that follows undoes this initialisation, which served only to get an answer.
    if (OVR_SUCCESS(result)) {
        reportLine("libOVR runtime's ovr_Initialize, asked again by the check: %d, success this time", result);
        if (shutdown)
            shutdown();
        return;
    }
    // Zeroed, so that a runtime without ovr_GetLastErrorInfo is reported with error 0 and not with
    // stray memory.
    ovrErrorInfo info = {};
    if (lastError)
        lastError(&info);
    // The count stops at the array's size, so a text that fills it without a terminator is not
    // read past its end.
    const int length = static_cast<int>(strnlen(info.ErrorString, sizeof info.ErrorString));
    reportLine("libOVR runtime's ovr_Initialize, asked again by the check: %d; its error %d: %.*s", result, info.Result,
               length, length ? info.ErrorString : "(no text)");
}

// --- OpenXR

const wchar_t activeRuntimeKey[] = L"SOFTWARE\\Khronos\\OpenXR\\1";

// The manifest the loader takes, or "" with the lines that say why there is none.
std::wstring chosenManifest()
{
    wchar_t variable[1024];
    // When the value fits, the length excludes the terminator; when it does not, the call returns
    // the size needed, terminator included. A value of 1023 characters thus gives 1023 and is
    // usable, while one of 1024 gives 1025 and leaves the buffer unusable.
    const DWORD length = GetEnvironmentVariableW(L"XR_RUNTIME_JSON", variable, 1024);
    const bool heeded = !openxr::processIsElevated();
    if (length == 0)
        reportLine("OpenXR XR_RUNTIME_JSON: not set");
    else if (length >= 1024)
        reportLine("OpenXR XR_RUNTIME_JSON: too long");
    else
        reportLine("OpenXR XR_RUNTIME_JSON: %s (%s)", utf8(variable).c_str(),
                   heeded ? "the loader takes it before the registry"
                          : "ignored by the loader: this process runs elevated");
    // Returning here leaves the registry unread, as the variable wins. In an elevated process the
    // search goes on to the registry even though the variable is set.
    if (heeded && length > 0 && length < 1024)
        return variable;

    const char* place = "OpenXR ActiveRuntime (HKLM\\SOFTWARE\\Khronos\\OpenXR\\1, this process's view)";
    HKEY key = nullptr;
    // Plain KEY_QUERY_VALUE as the loader opens it: a 32-bit process on 64-bit
    // Windows reads WOW6432Node.
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, activeRuntimeKey, 0, KEY_QUERY_VALUE, &key);
    if (opened != ERROR_SUCCESS) {
        reportLine("%s: %s", place,
                   opened == ERROR_FILE_NOT_FOUND ? "key absent"
                                                  : ("key cannot be opened: " + systemErrorText(opened)).c_str());
        return {};
    }
    wchar_t value[1024];
    DWORD type = 0;
    // One character is held back from the registry call, so there is room for the terminator
    // written further down.
    DWORD bytes = sizeof value - sizeof(wchar_t);
    const LONG status = RegQueryValueExW(key, L"ActiveRuntime", nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    // Closed before the status is looked at, so that none of the returns below has to release the
    // key.
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) {
        reportLine("%s: key present, value absent", place);
        return {};
    }
    if (status != ERROR_SUCCESS) {
        reportLine("%s: value cannot be read: %s", place, systemErrorText(status).c_str());
        return {};
    }
    if (type != REG_SZ) {
        reportLine("%s: value is not a string (REG_SZ), so passed over", place);
        return {};
    }
    // Registry strings need not be stored with a terminator, so one is added. Ten characters
    // stored without it give 20 bytes and a terminator at index 10; the largest read, 2046 bytes,
    // puts it at 1023, the last element.
    value[bytes / sizeof(wchar_t)] = L'\0';
    reportLine("%s: %s", place, utf8(value).c_str());
    return value;
}

// The size is compared first because the subtraction would wrap round for a text shorter than the
// ending. Case counts: a name ending in .JSON does not match .json.
bool endsWith(const std::wstring& text, const wchar_t* ending)
{
    const size_t length = wcslen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

// The library the manifest names, where the loader would take it from.
void reportManifest(const std::wstring& manifest)
{
    const std::string name = utf8(manifest);
    const DWORD attributes = GetFileAttributesW(manifest.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reportLine("OpenXR manifest: %s: no such file", name.c_str());
        return;
    }
    if (!endsWith(manifest, L".json")) {
        reportLine("OpenXR manifest: %s: its name does not end in .json, so the loader passes it over", name.c_str());
        return;
    }
    const ManifestReading reading = readRuntimeManifest(manifest);
    if (!reading.problem.empty()) {
        reportLine("OpenXR manifest: %s: %s", name.c_str(), reading.problem.c_str());
        return;
    }
    reportLine("OpenXR manifest: %s: runtime \"%s\", library_path \"%s\"", name.c_str(), reading.runtimeName.c_str(),
               reading.libraryPath.c_str());
    std::wstring library = runtimeLibraryPath(manifest, reading.libraryPath);
    const bool bareName = reading.libraryPath.find_first_of("\\/") == std::string::npos;
    // The bare name is tested first. Otherwise the resolved path is compared with the manifest's
    // own text: if they are equal it was used as it stood, if not it was resolved against the
    // manifest.
    const char* how = bareName                                ? "a bare name: the system's DLL search finds it"
                      : library == widen(reading.libraryPath) ? "as written"
                                                              : "beside the manifest";
    // The same file, named without "." parts or forward slashes.
    wchar_t full[1024];
    // A bare name must not be expanded, since that would tie it to the current directory and
    // bypass the DLL search. A result of 0 or of 1024 and more leaves the path as it was.
    const DWORD fullLength = bareName ? 0 : GetFullPathNameW(library.c_str(), 1024, full, nullptr);
    if (fullLength > 0 && fullLength < 1024)
        library = full;
    // Loaded as the loader loads it; the module the library holds only gains a reference.
    const HMODULE module = LoadLibraryW(library.c_str());
    if (!module) {
        // Read at once, before the calls below can overwrite the thread's last error.
        // ERROR_MOD_NOT_FOUND is also what Windows gives when a DLL that this one depends on is
        // missing, so the file itself is looked up before it is called absent.
        const DWORD error = GetLastError();
        reportLine("OpenXR runtime library (%s): %s: %s", how, utf8(library).c_str(),
                   error == ERROR_MOD_NOT_FOUND && GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES
                       ? "no such file"
                       : ("the file did not load: " + systemErrorText(error)).c_str());
        return;
    }
    // Asks which file was really loaded, which for a bare name is not known until now. This and
    // the export lookup must come before FreeLibrary, after which the handle may no longer be
    // valid.
    wchar_t loaded[1024] = {};
    GetModuleFileNameW(module, loaded, 1024);
    const bool exports = GetProcAddress(module, "xrNegotiateLoaderRuntimeInterface") != nullptr;
    FreeLibrary(module);
    reportLine("OpenXR runtime library (%s): %s: loads%s", how, utf8(loaded).c_str(),
               exports ? "" : ", but it exports no xrNegotiateLoaderRuntimeInterface");
}

// The library's own instance and system steps, made again in the check.
void tryInstance()
{
    OpenXrRuntime xr;
    OpenXrFailure failure;
    if (!openxr::createInstance(xr, failure)) {
        reportLine("OpenXR instance, made again by the check: %s (%d) from %s", openxr::resultName(failure.result),
                   static_cast<int>(failure.result), failure.call);
        return;
    }
    reportLine("OpenXR instance, made again by the check: made, runtime \"%s\"", xr.properties.runtimeName);
    if (!openxr::getSystem(xr, failure))
        reportLine("OpenXR headset, asked again by the check: %s (%d) from %s", openxr::resultName(failure.result),
                   static_cast<int>(failure.result), failure.call);
    else
        reportLine("OpenXR headset, asked again by the check: found");
    // Reached with or without a headset, so an instance that was made is released either way.
    openxr::destroyInstance(xr);
}

} // namespace

RuntimesTried runtimesTried()
{
    RuntimesTried tried;
    char value[16] = {};
    const DWORD length = GetEnvironmentVariableA("ZARNIK_VR_RUNTIME", value, sizeof value);
    // A value of 16 characters or more cannot be one of the three known words, so neither runtime
    // is marked as tried.
    if (length >= sizeof value)
        return tried;
    // Unset counts as auto, and case is ignored: "OpenXR" marks OpenXR alone, while an unknown
    // word marks neither.
    const bool automatic = length == 0 || lstrcmpiA(value, "auto") == 0;
    tried.libovr = automatic || lstrcmpiA(value, "libovr") == 0;
    tried.openxr = automatic || lstrcmpiA(value, "openxr") == 0;
    return tried;
}

void reportLibOvrSearch(StartUp startUp)
{
    // Held by the library: initialised, or still in its ovr_Initialize.
    const bool held = GetModuleHandleW(OVR_RUNTIME_LIBRARY_NAME) != nullptr;
    SearchSteps steps;
    // This loads the module into the process, so whether the library already held it had to be
    // asked first; afterwards the answer would be yes whenever the search succeeds.
    const HMODULE library = loadHmdRuntimeLibrary(reportStep, &steps);
    if (!library) {
        reportLine("libOVR runtime: none found in %d places", steps.count);
        return;
    }
    // A module already held may be initialised or in the middle of a call, and the check's own
    // initialise and shutdown would interfere with that.
    if (startUp == StartUp::noSession && !held)
        askRuntime(library);
    // Gives back the reference taken by the search; a module that was held before stays loaded.
    FreeLibrary(library);
}

void reportOpenXrSearch(StartUp startUp)
{
    const std::wstring manifest = chosenManifest();
    if (!manifest.empty())
        reportManifest(manifest);
    // Does not depend on the manifest, so the instance's result is reported even when no manifest
    // was found.
    if (startUp == StartUp::noSession)
        tryInstance();
}

} // namespace check
