// Child process for the runtime search: runs the search once, from wherever the
// test put this program and with the current directory and environment the test
// chose, and writes the full path of the library it loaded, or "none", to a file,
// and on a second line that of the runtime's helper DLL, or "none".
//
//   loader_search_child <result file>
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "platform/libovr/hmd_runtime_search.h"
#include "instrumentation/import_patch.h"

// Windows stores a REG_SZ value as it was written and leaves the rest of the
// caller's buffer as it was: a value written without its NUL comes back without one.
// Wine adds one where there is room, so the rest is filled here with what a reused
// buffer may hold, to show a search that relies on a terminator it did not write.
decltype(&RegQueryValueExW) realQueryValue;

LONG WINAPI queryValueAsWindowsMay(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD bytes)
{
    const DWORD capacity = bytes ? *bytes : 0;
    const LONG status = realQueryValue(key, name, reserved, type, data, bytes);
    if (status == ERROR_SUCCESS && data && *bytes < capacity)
        memset(data + *bytes, 'x', capacity - *bytes);
    return status;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    FILE* result = _wfopen(argv[1], L"w");
    if (!result)
        return 2;
    if (!hookImport(GetModuleHandleW(nullptr), "advapi32.dll", "RegQueryValueExW", realQueryValue,
                    &queryValueAsWindowsMay))
        return 2;
    HMODULE library = loadHmdRuntimeLibrary();
    wchar_t path[MAX_PATH] = L"none";
    if (library)
        GetModuleFileNameW(library, path, MAX_PATH);
    fputws(path, result);
    wchar_t helper[MAX_PATH] = L"none";
    if (HMODULE module = GetModuleHandleW(L"zarnik_search_helper.dll"))
        GetModuleFileNameW(module, helper, MAX_PATH);
    fputws(L"\n", result);
    fputws(helper, result);
    fclose(result);
    return 0;
}
