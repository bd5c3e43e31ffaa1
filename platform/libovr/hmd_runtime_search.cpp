// The runtime is loaded by full path with LOAD_WITH_ALTERED_SEARCH_PATH, so that the
// DLLs it needs come from its own folder, and a bare file name is never handed to
// the standard search, which would look in the program's folder and, with the
// default settings, the current directory: anyone who can write there would choose
// the code that runs in the host.
#include "platform/libovr/hmd_runtime_search.h"

#include <wchar.h>

#include <initializer_list>

#include "platform/environment.h"
#include "platform/libovr/hmd_runtime.h"

namespace {

// Long enough for any folder the vendor's installer or a developer picks; a longer
// one is passed over rather than cut.
constexpr DWORD pathCapacity = 1024;

bool isAbsolute(const wchar_t* path)
{
    const bool drive = ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool unc = path[0] == L'\\' && path[1] == L'\\';
    return drive || unc;
}

// folder + separator + subfolder + name; false when it does not fit.
bool libraryPath(wchar_t* out, const wchar_t* folder, const wchar_t* subfolder,
                 const wchar_t* name = OVR_RUNTIME_LIBRARY_NAME)
{
    size_t length = wcslen(folder);
    if (length == 0 || length >= pathCapacity)
        return false;
    wmemcpy(out, folder, length);
    if (out[length - 1] != L'\\' && out[length - 1] != L'/')
        out[length++] = L'\\';
    for (const wchar_t* part : {subfolder, name}) {
        const size_t partLength = wcslen(part);
        if (length + partLength >= pathCapacity)
            return false;
        wmemcpy(out + length, part, partLength);
        length += partLength;
    }
    out[length] = L'\0';
    return true;
}

// Tells the observer, if any, and passes the result on.
struct Report {
    HmdRuntimeSearchObserver observer;
    void* context;
    HmdRuntimePlace place;

    HMODULE operator()(HmdRuntimeVerdict verdict, const wchar_t* location, DWORD systemError = 0,
                       HMODULE library = nullptr) const
    {
        if (observer)
            observer({place, verdict, location, systemError}, context);
        return library;
    }
};

HMODULE loadFrom(const Report& report, const wchar_t* folder, const wchar_t* subfolder)
{
    wchar_t path[pathCapacity];
    if (!isAbsolute(folder))
        return report(HmdRuntimeVerdict::notAbsolute, folder);
    if (!libraryPath(path, folder, subfolder))
        return report(HmdRuntimeVerdict::tooLong, folder);
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD missing = GetLastError();
        // A process cannot load a runtime of the other bit depth: told apart from
        // none at all for whoever must say why nothing was found.
        wchar_t other[pathCapacity];
        if (libraryPath(other, folder, subfolder, OVR_OTHER_RUNTIME_LIBRARY_NAME)) {
            const DWORD found = GetFileAttributesW(other);
            if (found != INVALID_FILE_ATTRIBUTES && !(found & FILE_ATTRIBUTE_DIRECTORY))
                return report(HmdRuntimeVerdict::otherBitDepth, other);
        }
        return report(HmdRuntimeVerdict::noSuchFile, path, missing);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return report(HmdRuntimeVerdict::isFolder, path);
    const HMODULE library = LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    return library ? report(HmdRuntimeVerdict::loaded, path, 0, library)
                   : report(HmdRuntimeVerdict::didNotLoad, path, GetLastError());
}

// Taken only as an absolute folder: a relative one would name a folder below the
// current directory, the very place the search must never load from.
HMODULE loadFromDeveloperFolder(const Report& report)
{
    wchar_t folder[pathCapacity];
    const EnvironmentValue value = readEnvironmentVariable(L"LIBOVR_DLL_DIR", folder, pathCapacity);
    if (value == EnvironmentValue::tooLong)
        return report(HmdRuntimeVerdict::tooLong, L"");
    if (folder[0] == L'\0')
        return report(HmdRuntimeVerdict::variableUnset, L"",
                      value == EnvironmentValue::unset ? ERROR_ENVVAR_NOT_FOUND : ERROR_SUCCESS);
    return loadFrom(report, folder, L"");
}

HMODULE loadFromInstallFolder(const Report& report)
{
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Oculus VR, LLC\\Oculus", 0,
                                      KEY_QUERY_VALUE | KEY_WOW64_32KEY, &key);
    if (opened != ERROR_SUCCESS)
        return report(HmdRuntimeVerdict::keyAbsent, L"", static_cast<DWORD>(opened));
    wchar_t folder[pathCapacity];
    DWORD type = 0;
    DWORD bytes = sizeof folder - sizeof(wchar_t); // room for a terminator the value may lack
    const LONG status = RegQueryValueExW(key, L"Base", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes);
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND)
        return report(HmdRuntimeVerdict::valueAbsent, L"");
    if (status == ERROR_MORE_DATA)
        return report(HmdRuntimeVerdict::tooLong, L"");
    if (status != ERROR_SUCCESS)
        return report(HmdRuntimeVerdict::valueAbsent, L"", static_cast<DWORD>(status));
    if (type != REG_SZ)
        return report(HmdRuntimeVerdict::valueNotString, L"");
    folder[bytes / sizeof(wchar_t)] = L'\0';
    return loadFrom(report, folder, L"Support\\oculus-runtime\\");
}

HMODULE loadFromSystemFolder(const Report& report)
{
    wchar_t folder[pathCapacity];
    const UINT length = GetSystemDirectoryW(folder, pathCapacity);
    if (length == 0 || length >= pathCapacity)
        return report(HmdRuntimeVerdict::tooLong, L"", length == 0 ? GetLastError() : 0);
    return loadFrom(report, folder, L"");
}

} // namespace

HMODULE loadHmdRuntimeLibrary(HmdRuntimeSearchObserver observer, void* context)
{
    if (HMODULE library = loadFromDeveloperFolder({observer, context, HmdRuntimePlace::developerFolder}))
        return library;
    if (HMODULE library = loadFromInstallFolder({observer, context, HmdRuntimePlace::installFolder}))
        return library;
    return loadFromSystemFolder({observer, context, HmdRuntimePlace::systemFolder});
}
