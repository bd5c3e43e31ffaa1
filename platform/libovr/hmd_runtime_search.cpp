// The runtime is loaded by full path with LOAD_WITH_ALTERED_SEARCH_PATH, so that the
// DLLs it needs come from its own folder, and a bare file name is never handed to
// the standard search, which would look in the program's folder and, with the
// default settings, the current directory: anyone who can write there would choose
// the code that runs in the host.
#include "hmd_runtime_search.h"

#include <wchar.h>

#include <initializer_list>

#include "hmd_runtime.h"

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

// folder + separator + subfolder + the library's name; false when it does not fit.
bool libraryPath(wchar_t* out, const wchar_t* folder, const wchar_t* subfolder)
{
    size_t length = wcslen(folder);
    if (length == 0 || length >= pathCapacity)
        return false;
    wmemcpy(out, folder, length);
    if (out[length - 1] != L'\\' && out[length - 1] != L'/')
        out[length++] = L'\\';
    for (const wchar_t* part : {subfolder, OVR_RUNTIME_LIBRARY_NAME}) {
        const size_t partLength = wcslen(part);
        if (length + partLength >= pathCapacity)
            return false;
        wmemcpy(out + length, part, partLength);
        length += partLength;
    }
    out[length] = L'\0';
    return true;
}

HMODULE loadFrom(const wchar_t* folder, const wchar_t* subfolder)
{
    wchar_t path[pathCapacity];
    if (!isAbsolute(folder) || !libraryPath(path, folder, subfolder))
        return nullptr;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Taken only as an absolute folder: a relative one would name a folder below the
// current directory, the very place the search must never load from.
HMODULE loadFromDeveloperFolder()
{
    wchar_t folder[pathCapacity];
    const DWORD length = GetEnvironmentVariableW(L"LIBOVR_DLL_DIR", folder, pathCapacity);
    if (length == 0 || length >= pathCapacity)
        return nullptr;
    return loadFrom(folder, L"");
}

HMODULE loadFromInstallFolder()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Oculus VR, LLC\\Oculus", 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                      &key) != ERROR_SUCCESS)
        return nullptr;
    wchar_t folder[pathCapacity];
    DWORD type = 0;
    DWORD bytes = sizeof folder - sizeof(wchar_t); // room for a terminator the value may lack
    const LONG status = RegQueryValueExW(key, L"Base", nullptr, &type, reinterpret_cast<BYTE*>(folder), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return nullptr;
    folder[bytes / sizeof(wchar_t)] = L'\0';
    return loadFrom(folder, L"Support\\oculus-runtime\\");
}

HMODULE loadFromSystemFolder()
{
    wchar_t folder[pathCapacity];
    const UINT length = GetSystemDirectoryW(folder, pathCapacity);
    if (length == 0 || length >= pathCapacity)
        return nullptr;
    return loadFrom(folder, L"");
}

} // namespace

HMODULE loadHmdRuntimeLibrary()
{
    if (HMODULE library = loadFromDeveloperFolder())
        return library;
    if (HMODULE library = loadFromInstallFolder())
        return library;
    return loadFromSystemFolder();
}
