// Child process for the runtime search: runs the search once, from wherever the
// test put this program and with the current directory and environment the test
// chose, and writes the full path of the library it loaded, or "none", to a file.
//
//   loader_search_child <result file>
#include <windows.h>

#include <stdio.h>

#include "hmd_runtime_search.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 2;
    FILE* result = _wfopen(argv[1], L"w");
    if (!result)
        return 2;
    HMODULE library = loadHmdRuntimeLibrary();
    wchar_t path[MAX_PATH] = L"none";
    if (library)
        GetModuleFileNameW(library, path, MAX_PATH);
    fputws(path, result);
    fclose(result);
    return 0;
}
