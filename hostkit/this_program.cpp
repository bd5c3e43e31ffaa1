/*
 * Helpers around the running process: a path beside its executable, an immediate end, and the
 * runtime choice passed on through the environment.
 */
#include "hostkit/this_program.h"

#include <windows.h>

#include <cstdio>

namespace hostkit {

std::wstring besideThisProgram(const std::wstring& fileName)
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program(path, length);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, leaving just fileName.
    return program.substr(0, program.find_last_of(L"\\/") + 1) + fileName;
}

void endProgram(int status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    // Keeps the noreturn promise should TerminateProcess come back.
    for (;;)
        Sleep(INFINITE);
}

bool chooseRuntime(const std::string& runtime)
{
    if (runtime != "libovr" && runtime != "openxr" && runtime != "auto")
        return false;
    return SetEnvironmentVariableA("ZARNIK_VR_RUNTIME", runtime.c_str()) != 0;
}

} // namespace hostkit
