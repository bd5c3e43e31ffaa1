/*
 * Retraces the Khronos loader's search for an OpenXR runtime and reports what each step finds.
 * chosenManifest settles on a manifest path from the environment variable or the registry, and
 * reportManifest follows that path to the runtime library and tries to load it. Both write through
 * the VrReportLine they are given, so the same steps serve the printed report and locateOpenXr,
 * which passes gather to join the lines into one string. An empty path ends the search, its reason
 * already reported. A new instance is made only when vrInit gave no session.
 */
#include "platform/openxr/openxr_diagnosis.h"

#include <windows.h>

#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "platform/environment.h"
#include "platform/openxr/openxr_manifest.h"
#include "platform/openxr/openxr_runtime.h"
#include "platform/system_text.h"

namespace {

const wchar_t activeRuntimeKey[] = L"SOFTWARE\\Khronos\\OpenXR\\1";

// The manifest the loader takes, or "" with the lines that say why there is none.
std::wstring chosenManifest(VrReportLine line)
{
    wchar_t variable[1024];
    const EnvironmentValue value = readEnvironmentVariable(L"XR_RUNTIME_JSON", variable, 1024);
    // A variable that is set but empty counts as not set, and one too long for the buffer is
    // reported but never used; both go on to the registry.
    const bool given = value == EnvironmentValue::set && variable[0];
    const bool heeded = !openxr::processIsElevated();
    if (value == EnvironmentValue::tooLong)
        line("OpenXR XR_RUNTIME_JSON: too long");
    else if (!given)
        line("OpenXR XR_RUNTIME_JSON: not set");
    else
        line("OpenXR XR_RUNTIME_JSON: %s (%s)", utf8(variable).c_str(),
             heeded ? "the loader takes it before the registry" : "ignored by the loader: this process runs elevated");
    if (heeded && given)
        return variable;

    const char* place = "OpenXR ActiveRuntime (HKLM\\SOFTWARE\\Khronos\\OpenXR\\1, this process's view)";
    HKEY key = nullptr;
    // Plain KEY_QUERY_VALUE as the loader opens it: a 32-bit process on 64-bit
    // Windows reads WOW6432Node.
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, activeRuntimeKey, 0, KEY_QUERY_VALUE, &key);
    if (opened != ERROR_SUCCESS) {
        line("%s: %s", place,
             opened == ERROR_FILE_NOT_FOUND ? "key absent"
                                            : ("key cannot be opened: " + systemErrorText(opened)).c_str());
        return {};
    }
    wchar_t registered[1024];
    DWORD type = 0;
    // One wchar_t is held back for the terminator added below: of the 2048 bytes, 2046 are
    // offered, so the highest index written is 1023.
    DWORD bytes = sizeof registered - sizeof(wchar_t);
    const LONG status =
        RegQueryValueExW(key, L"ActiveRuntime", nullptr, &type, reinterpret_cast<BYTE*>(registered), &bytes);
    // Closed before the status is looked at, so none of the returns below leaks the key.
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND) {
        line("%s: key present, value absent", place);
        return {};
    }
    if (status != ERROR_SUCCESS) {
        line("%s: value cannot be read: %s", place, systemErrorText(status).c_str());
        return {};
    }
    if (type != REG_SZ) {
        line("%s: value is not a string (REG_SZ), so passed over", place);
        return {};
    }
    // Registry string data may be stored without its terminator. bytes now holds the size read: 40
    // bytes put the zero at index 20.
    registered[bytes / sizeof(wchar_t)] = L'\0';
    line("%s: %s", place, utf8(registered).c_str());
    return registered;
}

bool endsWith(const std::wstring& text, const wchar_t* ending)
{
    // The size test comes first, because the unsigned subtraction would wrap for a text shorter
    // than the ending. The comparison is case-sensitive.
    const size_t length = wcslen(ending);
    return text.size() >= length && text.compare(text.size() - length, length, ending) == 0;
}

// The library the manifest names, where the loader would take it from; true when it
// loads and speaks to the loader.
bool reportManifest(const std::wstring& manifest, VrReportLine line)
{
    const std::string name = utf8(manifest);
    const DWORD attributes = GetFileAttributesW(manifest.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        line("OpenXR manifest: %s: no such file", name.c_str());
        return false;
    }
    if (!endsWith(manifest, L".json")) {
        line("OpenXR manifest: %s: its name does not end in .json, so the loader passes it over", name.c_str());
        return false;
    }
    const openxr::ManifestReading reading = openxr::readRuntimeManifest(manifest);
    if (!reading.problem.empty()) {
        line("OpenXR manifest: %s: %s", name.c_str(), reading.problem.c_str());
        return false;
    }
    line("OpenXR manifest: %s: runtime \"%s\", library_path \"%s\"", name.c_str(), reading.runtimeName.c_str(),
         reading.libraryPath.c_str());
    std::wstring library = openxr::runtimeLibraryPath(manifest, reading.libraryPath);
    const bool bareName = reading.libraryPath.find_first_of("\\/") == std::string::npos;
    // Worked out before library is replaced by its full path, since "as written" rests on the
    // joined path still equalling the manifest's own text.
    const char* how = bareName                                ? "a bare name: the system's DLL search finds it"
                      : library == widen(reading.libraryPath) ? "as written"
                                                              : "beside the manifest";
    // The same file, named without "." parts or forward slashes.
    wchar_t full[1024];
    // A bare name is left alone: GetFullPathNameW would tie it to the current directory and bypass
    // the DLL search. A result of 0 (failure) or of 1024 and more (buffer too small) keeps the
    // path as it was.
    const DWORD fullLength = bareName ? 0 : GetFullPathNameW(library.c_str(), 1024, full, nullptr);
    if (fullLength > 0 && fullLength < 1024)
        library = full;
    // Loaded as the loader loads it; the module the library holds only gains a reference.
    const HMODULE module = LoadLibraryW(library.c_str());
    if (!module) {
        // Taken before any other call can overwrite it. ERROR_MOD_NOT_FOUND is also what a missing
        // dependency gives, so only a file that is itself absent is reported as "no such file".
        const DWORD error = GetLastError();
        line("OpenXR runtime library (%s): %s: %s", how, utf8(library).c_str(),
             error == ERROR_MOD_NOT_FOUND && GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES
                 ? "no such file"
                 : ("the file did not load: " + systemErrorText(error)).c_str());
        return false;
    }
    // The path and the export are read while the module is still held; after FreeLibrary the
    // handle may no longer be valid.
    wchar_t loaded[1024] = {};
    GetModuleFileNameW(module, loaded, 1024);
    const bool exports = GetProcAddress(module, "xrNegotiateLoaderRuntimeInterface") != nullptr;
    FreeLibrary(module);
    line("OpenXR runtime library (%s): %s: loads%s", how, utf8(loaded).c_str(),
         exports ? "" : ", but it exports no xrNegotiateLoaderRuntimeInterface");
    return exports;
}

// The library's own instance and system steps, made again in the check.
void tryInstance(VrReportLine line)
{
    // A failed createInstance returns at once, while a failed getSystem still reaches
    // destroyInstance, as the instance exists by then.
    OpenXrRuntime xr;
    OpenXrFailure failure;
    if (!openxr::createInstance(xr, failure)) {
        line("OpenXR instance, made again by the check: %s (%d) from %s", openxr::resultName(failure.result),
             static_cast<int>(failure.result), failure.call);
        return;
    }
    line("OpenXR instance, made again by the check: made, runtime \"%s\"", xr.properties.runtimeName);
    if (!openxr::getSystem(xr, failure))
        line("OpenXR headset, asked again by the check: %s (%d) from %s", openxr::resultName(failure.result),
             static_cast<int>(failure.result), failure.call);
    else
        line("OpenXR headset, asked again by the check: found");
    openxr::destroyInstance(xr);
}

} // namespace

void reportOpenXrInUse(const VrRuntimeDescription& inUse, VrReportLine line)
{
    line("runtime name: %s", inUse.runtimeName[0] ? inUse.runtimeName : "none (no OpenXR instance)");
    line("runtime version: %s", inUse.runtimeVersion[0] ? inUse.runtimeVersion : "none");
    line("runtime manifest: %s", inUse.manifestPath[0] ? inUse.manifestPath : "none found");
    // Written when a swap chain could not be made: what the runtime had to offer.
    if (inUse.swapchainFormats[0])
        line("swapchain formats the runtime offered: %s", inUse.swapchainFormats);
}

namespace {

// The probe's lines, gathered into one; the probe runs on one thread.
std::string gathered;

// Takes the form of a VrReportLine, which has no room for a context argument, so the text goes to
// the shared string. Two lines "a" and "b" become "a; b"; a single line is cut at 2047 characters.
void gather(const char* format, ...)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (!gathered.empty())
        gathered += "; ";
    gathered += text;
}

} // namespace

// Clears the shared string first, so no earlier probe's lines show up, and again once the answer
// is copied out. On success the gathered lines are dropped and only the manifest is named; on
// failure they become the reason. snprintf cuts the answer to size.
bool locateOpenXr(char* text, int size)
{
    gathered.clear();
    const std::wstring manifest = chosenManifest(gather);
    const bool found = !manifest.empty() && reportManifest(manifest, gather);
    snprintf(text, size, "%s", (found ? "manifest " + utf8(manifest) : "no runtime: " + gathered).c_str());
    gathered.clear();
    return found;
}

// The manifest's result is not used here, as its lines are the report. The instance attempt does
// not depend on it either, and runs even when no manifest was found.
void reportOpenXrSearch(bool vrInitGaveNoSession, VrReportLine line)
{
    const std::wstring manifest = chosenManifest(line);
    if (!manifest.empty())
        reportManifest(manifest, line);
    if (vrInitGaveNoSession)
        tryInstance(line);
}
