#include "message_box_probe.h"

#include "child_environment.h"

#include <vector>

namespace {

struct BoxSearch {
    DWORD processId;
    const std::string* caption;
    HWND found;
};

BOOL CALLBACK matchBox(HWND window, LPARAM parameter)
{
    BoxSearch* search = reinterpret_cast<BoxSearch*>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || !IsWindowVisible(window))
        return TRUE;
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    char caption[256] = {};
    GetWindowTextA(window, caption, sizeof caption);
    if (lstrcmpA(className, "#32770") != 0 || *search->caption != caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

MessageBoxProbeResult runAndAnswerMessageBox(const std::wstring& program, const std::wstring& arguments,
                                             const std::string& caption, DWORD timeoutMs)
{
    MessageBoxProbeResult result;
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    // The box watchdog of a test program used as the child is switched off.
    std::vector<wchar_t> environment = childEnvironment({L"ZARNIK_NO_BOX_WATCHDOG"}, {L"ZARNIK_NO_BOX_WATCHDOG=1"});

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT,
                        environment.data(), nullptr, &startup, &process))
        return result;
    result.started = true;

    const DWORD start = GetTickCount();
    auto remaining = [&]() -> DWORD {
        DWORD elapsed = GetTickCount() - start;
        return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
    };

    BoxSearch search = {process.dwProcessId, &caption, nullptr};
    while (!search.found && remaining() > 0) {
        if (WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0)
            break;
        EnumWindows(matchBox, reinterpret_cast<LPARAM>(&search));
    }
    if (search.found) {
        result.boxFound = true;
        char text[4096] = {};
        GetDlgItemTextA(search.found, 0xFFFF, text, sizeof text);
        result.text = text;
        // Posted, not sent: a child that hangs must not hang the probe.
        PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(search.found, IDOK)));
    }

    if (WaitForSingleObject(process.hProcess, remaining()) == WAIT_OBJECT_0) {
        result.exited = true;
        GetExitCodeProcess(process.hProcess, &result.exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

std::wstring programBesideThisOne(const std::wstring& fileName)
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + fileName;
}
